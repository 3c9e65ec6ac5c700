#include "LocalHttpServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads "<length>\n<bytes>\n" from text at offset.
std::string TakeChunk(const std::string& text, size_t& offset)
{
    const size_t newline = text.find('\n', offset);
    if (newline == std::string::npos)
        return std::string();
    const size_t length = std::strtoul(text.substr(offset, newline - offset).c_str(), nullptr, 10);
    std::string chunk = text.substr(newline + 1, length);
    offset = newline + 1 + length + 1;
    return chunk;
}

int BoundLoopbackSocket(int* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Requests to the loopback address go to these servers directly, whatever
// proxy the machine that runs the tests sets: libcurl sends them to a proxy
// of the environment unless no_proxy names them.
void ReachLoopbackDirectly()
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
}

} // namespace

std::string ReceivedRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name))
            return value;
    }
    return std::string();
}

bool ReceivedRequest::HasHeader(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return EqualsNoCase(header.first, name); });
}

LocalHttpServer::LocalHttpServer()
{
    ReachLoopbackDirectly();
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "http_test_server.py").string();
    // Debian's own interpreter starts fastest; a version-manager shim on PATH
    // can take seconds on a loaded machine.
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // The first line of its output is the port; give it thirty seconds.
    std::string line;
    if (m_server.Start({python, script, m_logDir.Path().string()}) && m_server.ReadLine(line, 30000))
        m_port = std::atoi(line.c_str());
}

LocalHttpServer::~LocalHttpServer() = default;

std::string LocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<ReceivedRequest> LocalHttpServer::Requests() const
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_logDir.Path())) {
        if (entry.path().extension() != ".tmp")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::vector<ReceivedRequest> requests;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t offset = 0;
        ReceivedRequest request;
        request.requestLine = TakeChunk(text, offset);
        while (!request.requestLine.empty() &&
               (request.requestLine.back() == '\n' || request.requestLine.back() == '\r'))
            request.requestLine.pop_back();
        const std::string headerText = TakeChunk(text, offset);
        request.body = TakeChunk(text, offset);
        size_t start = 0;
        while (start < headerText.size()) {
            size_t end = headerText.find("\r\n", start);
            if (end == std::string::npos)
                end = headerText.size();
            const std::string header = headerText.substr(start, end - start);
            const size_t colon = header.find(": ");
            if (colon != std::string::npos)
                request.headers.emplace_back(header.substr(0, colon), header.substr(colon + 2));
            start = end + 2;
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

SilentServer::SilentServer()
{
    ReachLoopbackDirectly();
    m_socket = BoundLoopbackSocket(&m_port);
    if (m_socket >= 0 && listen(m_socket, 8) != 0) {
        close(m_socket);
        m_socket = -1;
        m_port = 0;
    }
}

SilentServer::~SilentServer()
{
    if (m_socket >= 0)
        close(m_socket);
}

int ClosedPort()
{
    ReachLoopbackDirectly();
    int port = 0;
    BoundLoopbackSocket(&port); // never closed: the port stays taken
    return port;
}
