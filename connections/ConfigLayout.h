#pragma once
// The layout of the connection configuration file (ConnectionConfig.h shows
// a whole document): the root element's name, the 16 children of a
// connection element in their order, and the connection_type texts. The
// reader, the admission and the composer of the file share these tables.
//
// Threads: constants only.

#include <array>

inline constexpr char kConfigRootName[] = "connections";

// The 16 children of a connection element, in their order.
enum ConfigChild : int {
    CHILD_CAPTION,
    CHILD_MARVOSK,
    CHILD_BLUETOOTH_UUID,
    CHILD_ANDROID_DATA_FORMAT,
    CHILD_CONNECTION_TYPE,
    CHILD_BAUD_RATE,
    CHILD_DATA_BITS,
    CHILD_STOP_BITS,
    CHILD_PARITY,
    CHILD_SERVER_IP,
    CHILD_PORT,
    CHILD_HTTP_SERVER_ADDRESS,
    CHILD_HTTP_SERVER_PAGE,
    CHILD_HTTP_METHOD,
    CHILD_HTTP_NMEA_OR_URL,
    CHILD_CONNECTION_STATE,
    CHILD_COUNT
};

struct ConfigChildRule {
    const char* name;
    // A misnamed child here is passed over; anywhere else it refuses the
    // connection.
    bool optional;
};

inline constexpr std::array<ConfigChildRule, CHILD_COUNT> kConfigChildren{{
    {"caption", false},
    {"marvosk", true},
    {"bluetooth_uuid", true},
    {"android_data_format", true},
    {"connection_type", false},
    {"baud_rate", true},
    {"data_bits", true},
    {"stop_bits", true},
    {"parity", true},
    {"server_ip", true},
    {"port", false},
    {"http_server_address", false},
    {"http_server_page", false},
    {"http_method", false},
    {"http_nmea_or_url", false},
    {"connection_state", false},
}};

// The connection_type texts of the kinds 0 to 6 (ConnectionType).
inline constexpr std::array<const char*, 7> kConnectionTypeNames{
    "Serial", "TCPIPClient", "UDPClient", "TCPIPServer", "UDPServer", "Android", "Http",
};
