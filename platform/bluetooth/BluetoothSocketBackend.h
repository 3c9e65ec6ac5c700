#pragma once
// The part of the Bluetooth stack that the RFCOMM server needs to open its
// listening socket and to publish it as a service. The accepted phones'
// sockets are ordinary stream sockets and are used with the plain socket
// calls, so a backend that opens a local stream socket instead can stand in
// for the stack.
//
// Every call returns 0 or an error number (errno).
//
// Threads: one backend is used by one thread at a time; it may be handed
// from thread to thread.

#include <memory>
#include <string>

// What a phone finds when it looks for the service.
struct BluetoothServiceRecord {
    std::string uuid; // service class, lower-case "xxxxxxxx-xxxx-..." form
    std::string instanceName; // the service's name: the computer's name
    std::string comment; // the service's description
    int channel = 0; // the RFCOMM channel the service listens on
};

class IBluetoothSocketBackend {
public:
    virtual ~IBluetoothSocketBackend() = default;

    // A new listening stream socket (close-on-exec) in `fd`.
    virtual int CreateSocket(int& fd) = 0;
    // Binds it to any local adapter with a channel that the system chooses.
    // ENETDOWN when no adapter is up.
    virtual int Bind(int fd) = 0;
    virtual int Listen(int fd, int backlog) = 0;
    // The channel the socket got (known once it listens).
    virtual int ReadBoundChannel(int fd, int& channel) = 0;
    // Publishes the service; it stays published until UnregisterService.
    // May wait for the system's Bluetooth service; gives up at once, with
    // ECANCELED, when cancelFd (unless -1) becomes readable.
    virtual int RegisterService(const BluetoothServiceRecord& record, int cancelFd) = 0;
    // Withdraws the service without waiting.
    virtual void UnregisterService() = 0;

    // Another backend over the same stack, with nothing open.
    virtual std::unique_ptr<IBluetoothSocketBackend> MakeAnother() const = 0;
};

// The backend over the kernel's RFCOMM sockets and the BlueZ daemon.
std::unique_ptr<IBluetoothSocketBackend> CreateBluezSocketBackend();

// The computer's name, read whole; false when it cannot be read.
bool ReadComputerName(std::string& name);
