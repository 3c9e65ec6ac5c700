#pragma once
// Opening regular files without ever blocking. A path taken from a user or a
// file may name a FIFO without a writer, a device or a folder; opening such a
// thing could hold the caller for ever or write where nothing should go. The
// open here is non-blocking, the type is checked before anything is read or
// written, and only a regular file is handed back, as an owned descriptor or
// stream.
//
// Threads: the functions may be called from any thread.

#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>

// A file descriptor closed with its owner.
class CUniqueFd {
public:
    CUniqueFd() = default;
    explicit CUniqueFd(int fd) : m_nFd(fd) {}
    ~CUniqueFd() { Reset(); }
    CUniqueFd(CUniqueFd&& other) noexcept : m_nFd(other.Release()) {}
    CUniqueFd& operator=(CUniqueFd&& other) noexcept;
    CUniqueFd(const CUniqueFd&) = delete;
    CUniqueFd& operator=(const CUniqueFd&) = delete;

    int Get() const { return m_nFd; }
    bool IsOpen() const { return m_nFd >= 0; }
    explicit operator bool() const { return IsOpen(); }
    // Gives up ownership: the caller closes the descriptor.
    int Release();
    void Reset(int fd = -1);

private:
    int m_nFd = -1;
};

// A stream closed with its owner.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum RegularFileResult {
    REGULAR_FILE_OK,
    REGULAR_FILE_NOT_REGULAR, // opened, but a FIFO, device or folder: closed again
    REGULAR_FILE_OPEN_FAILED, // the path cannot be opened (errno tells why)
};

// Opens the path with the given open(2) flags (O_RDONLY, or O_WRONLY / O_RDWR
// with O_CREAT, O_APPEND...; O_CLOEXEC and O_NOCTTY are added) and the
// creation mode, without blocking, and keeps it only when it is a regular
// file. The descriptor handed back blocks as usual. result, when given, tells
// why nothing came back.
CUniqueFd OpenRegularFileFd(const std::string& path, int flags, mode_t mode = 0666,
                            RegularFileResult* result = nullptr);

// As OpenRegularFileFd, as a stream opened with the fdopen(3) mode.
FilePtr OpenRegularFileStream(const std::string& path, int flags, const char* streamMode, mode_t mode = 0666,
                              RegularFileResult* result = nullptr);

// A regular file opened for reading bytes; null for anything else (a missing
// file, a folder, a pipe or device).
FilePtr OpenRegularFile(const std::string& path);
