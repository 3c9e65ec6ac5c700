#pragma once
// The hosts file: the names the machine answers itself, without a name
// server. Bounded: at most kMaxHostsFileBytes are read, a line that the
// bound cuts is not read, and a line longer than kMaxHostsLineBytes is
// passed over.
//
// A line holds an address and the names that have it, the first of them the
// official name; "#" begins a comment. Names match whatever their case (of
// the letters A to Z).
//
// CHostsFile keeps the file read: it reads it again only when it has
// changed (another file under its name, another size or another
// modification time), so that an edit counts at the next question, and a
// question meanwhile costs a look at the file's identity and a search,
// whatever the file's size.
//
// Threads: any thread. A question waits for nobody but another question's
// reading of the file; it reads a local file and asks nobody.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "HostLookup.h"

inline constexpr std::size_t kMaxHostsFileBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxHostsLineBytes = 64 * 1024;

class CHostsFile {
public:
    // path: the hosts file; "" for none, which lists nothing.
    explicit CHostsFile(std::string path);
    ~CHostsFile();
    CHostsFile(const CHostsFile&) = delete;
    CHostsFile& operator=(const CHostsFile&) = delete;

    // What the file says of name: the addresses of every line that lists
    // it, in the file's order (Found with its IPv4 addresses, or
    // NoIPv4Address when it has only IPv6 ones), and the official name of
    // the first such line. None when no line lists the name or the file
    // cannot be read.
    std::optional<HostAnswer> Answer(const std::string& name);

    // How many times the file has been read so far.
    std::size_t Reads() const;

private:
    // The lines read and where each of their names is, in the order of the
    // names.
    struct Table;
    // What tells one version of the file from another.
    struct Version {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = -1;
        long long modifiedSeconds = 0;
        long long modifiedNanoseconds = 0;
        bool operator==(const Version&) const = default;
    };

    // The table of the file as it is now, read again when it has changed;
    // null when the file cannot be read. Under m_lock.
    std::shared_ptr<const Table> Current();

    const std::string m_path;
    mutable std::mutex m_lock;
    // Under m_lock: the version read, whether it may be used again, its
    // table, and the reads.
    Version m_read;
    bool m_bReadValid = false;
    std::shared_ptr<const Table> m_pTable;
    std::size_t m_nReads = 0;
};
