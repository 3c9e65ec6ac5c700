#pragma once
// What a transport (COM port, socket, Bluetooth server, HTTP client) reports
// to the window that owns it: the main frame, or a legacy simulation view.
//
// OnSerialData, OnSerialByte and OnSocketData are called on the transport's
// own thread; an owner that touches windows must hand the data over to the
// GUI thread by value. The Post* calls may come from any thread and must not
// block.

#include <cstdint>
#include <string>
#include <string_view>

class ITransportOwner {
public:
    virtual ~ITransportOwner() = default;

    // One byte received by a COM port; portName is the port's name, the
    // caption of its connection.
    virtual void OnSerialByte(char byte, const std::string& portName) = 0;

    // The bytes of one read of a COM port, in order. The default hands them
    // to OnSerialByte one by one; an owner that passes data to another
    // thread overrides it to pass a whole read at once.
    virtual void OnSerialData(std::string_view data, const std::string& portName)
    {
        for (char byte : data)
            OnSerialByte(byte, portName);
    }

    // A block of text received by a socket; server tells whether the socket
    // is one of a server's, socketName is the caption of its connection.
    virtual void OnSocketData(const std::string& text, bool server, const std::string& socketName) = 0;

    // A socket's state change (ID_SOCKET_EVENT): its text, its SocketEvent
    // code, the caption of its connection, its slot among the connection's
    // server sockets (-1 for a client socket) and the generation of the
    // socket in that slot when it reported (CNetSocket::Generation), by
    // which the receiver tells an event of the socket's earlier life.
    virtual void PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                                 std::uint64_t generation) = 0;

    // A line for the main window's status bar (ID_STATUS_TEXT).
    virtual void PostStatusText(const std::string& text) = 0;

    // An error that a transport's worker thread met, for the GUI thread to
    // show in a box with this caption. The default puts the text in the
    // status bar so that nothing is lost.
    virtual void PostErrorText(const std::string& text, const std::string& caption)
    {
        (void)caption;
        PostStatusText(text);
    }

    // Whether the owner window is closing (the main frame's m_bClosing);
    // polled by worker threads, so it must read an atomic flag.
    virtual bool IsClosing() const { return false; }
};
