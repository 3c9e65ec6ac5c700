/*
 * Builds the configuration document with tinyxml2: an XML declaration, the root element, and for
 * each connection, in the given order, an element named after it that holds the 16 layout children
 * in their order. WrittenValues turns one record into one text per child, writing fixed
 * placeholders where the kind leaves a field without meaning. ComposeConfigDocument checks each
 * connection's name and kind before making its element, and at the first failure sets reason and
 * returns an empty string. The printed document is returned without tinyxml2's terminating null.
 */
#include "ConfigCompose.h"

#include <array>
#include <cmath>
#include <tinyxml2.h>

#include "ConfigLayout.h"
#include "ConfigText.h"
#include "Connection.h"
#include "TextFormat.h"

namespace {

std::string StopBitsText(double stopBits)
{
    // The value 1.5 is written as is. A non-finite value is written as "0". Any other value is cut
    // to a whole number, so 2.7 gives "2". Adding 0.0 turns a truncated -0.0 (from -0.4, say) into
    // 0.0, so the output is "0" and not "-0".
    if (stopBits == 1.5)
        return "1.5";
    if (!std::isfinite(stopBits))
        return "0";
    return StringFormat("%.0f", std::trunc(stopBits) + 0.0);
}

std::array<std::string, CHILD_COUNT> WrittenValues(const CConnection& connection)
{
    const ConnectionType kind = connection.m_nType;
    std::array<std::string, CHILD_COUNT> values;
    values[CHILD_CAPTION] = connection.m_sCaption;
    // Every kind but Android writes "NA"; Android writes YES or NO.
    values[CHILD_MARVOSK] = kind != CONN_ANDROID ? "NA" : connection.m_bMarvosk ? "YES" : "NO";
    values[CHILD_BLUETOOTH_UUID] = kind == CONN_ANDROID ? connection.GetBluetoothUuid() : "";
    values[CHILD_ANDROID_DATA_FORMAT] = connection.m_bAndroidNmea ? "NMEA" : "LatLonAlt";
    // The kind indexes the table directly, so the caller must check its range first.
    values[CHILD_CONNECTION_TYPE] = kConnectionTypeNames[kind];
    values[CHILD_BAUD_RATE] = StringFormat("%u", connection.m_nBaudRate);
    values[CHILD_DATA_BITS] = StringFormat("%u", connection.m_nDataBits);
    values[CHILD_STOP_BITS] = StopBitsText(connection.m_dStopBits);
    values[CHILD_PARITY] = std::string(1, connection.m_cParity);
    // Serial and Android kinds always write the loopback address, whatever m_sServerIp holds.
    values[CHILD_SERVER_IP] = kind == CONN_SERIAL || kind == CONN_ANDROID ? "127.0.0.1" : connection.m_sServerIp;
    // Serial writes its COM port number, Android writes "NA", and every other kind writes the
    // stored port text.
    values[CHILD_PORT] = kind == CONN_SERIAL    ? StringFormat("%u", connection.m_nComPort)
                         : kind == CONN_ANDROID ? "NA"
                                                : connection.m_sPort;
    values[CHILD_HTTP_SERVER_ADDRESS] = connection.GetHttpServer();
    values[CHILD_HTTP_SERVER_PAGE] = connection.GetHttpPage();
    values[CHILD_HTTP_METHOD] = connection.m_bHttpPost ? "POST" : "GET";
    values[CHILD_HTTP_NMEA_OR_URL] = connection.m_bHttpNmea ? "NMEA" : "URL";
    values[CHILD_CONNECTION_STATE] = connection.m_bConnected ? "Connected" : "Disconnected";
    return values;
}

} // namespace

std::string ComposeConfigDocument(const std::vector<const CConnection*>& connections, std::string& reason)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" "));
    tinyxml2::XMLElement* root = document.NewElement(kConfigRootName);
    document.InsertEndChild(root);
    for (const CConnection* connection : connections) {
        const int kind = connection->m_nType;
        // Connections already placed in the document are dropped with it when this returns early.
        if (!IsValidElementName(connection->m_sName)) {
            reason = StringFormat("the connection name \"%s\" is not a valid XML element name",
                                  ShownConfigText(connection->m_sName).c_str());
            return {};
        }
        // This must come before WrittenValues, which uses kind as an index into
        // kConnectionTypeNames.
        if (kind < 0 || kind >= static_cast<int>(kConnectionTypeNames.size())) {
            reason = StringFormat("the connection \"%s\" is of an unknown kind", connection->m_sName.c_str());
            return {};
        }
        tinyxml2::XMLElement* element = document.NewElement(connection->m_sName.c_str());
        root->InsertEndChild(element);
        const std::array<std::string, CHILD_COUNT> values = WrittenValues(*connection);
        for (int index = 0; index < CHILD_COUNT; ++index) {
            tinyxml2::XMLElement* child = document.NewElement(kConfigChildren[index].name);
            child->InsertEndChild(document.NewText(values[index].c_str()));
            element->InsertEndChild(child);
        }
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating null, hence the minus one.
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}
