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
// CHostsFile keeps an index of the file, not the file: for each name, a
// part of its hash and where its line begins, eight bytes a name and a few
// more a bucket of names, far fewer than the file's (and the file is kept
// open, one descriptor, to read its lines again when asked for). The file is
// read once, in pieces, into the index, and the question that read it takes
// its name's lines as they go by; a later question looks at the file's
// version, finds the lines of the name's hash in the index and reads those
// lines again from the file. So the first question costs one pass over the
// file, and a later one a look at its version and a small read or two,
// whatever the file's size. The index is never larger than the file: one
// whose names are too short for theirs to fit (a character or two each) is
// kept by nobody, and each question reads that file through, as a plain
// scan of it would.
//
// The file's version is its device, inode, size, modification time and
// change time (which a write, a chmod or a time put back all move on). The
// index answers only while the version is the one it was read at; a read,
// or a question reading its lines again, that sees the version change
// meanwhile reads the file again. Two things the version cannot show:
// a file system's clock may be coarse (a tick of the kernel's, whole
// seconds), so that a change within the same tick as the one before leaves
// the version as it was; and a write moves the times on before it changes
// the bytes, so that a read begun while a write goes on sees the new
// version with bytes of the old. So a read that began within
// kHostsFileClockGrain of the file's last change (either side of it: a
// file system's clock, a network one's, may run a little ahead of ours) is
// read once more and counts only when both reads gave the same bytes,
// answers only the question that made it, and the next question reads the
// file again. A change further ahead of the clock than that (the clock set
// back since the file changed) is no change within the grain: a read then
// answers later questions as any other does, until the clock comes within
// the grain of the change, from when a change in the same tick could again
// leave the version as it was.
//
// A question reads the file at most kMaxHostsFileReads times (a read that
// saw a change, or had to be read once more, counts as one): when every one
// of them saw the file change, the question gets no answer from the file,
// as when the file cannot be read (the name is then left to the name
// servers), and the next question begins afresh.
//
// CHostsFile is written in one file per job: HostsFileRead.cpp reads the
// file in pieces into the index, reads it once more to see that it gave the
// same bytes, and reads a name's lines again; HostsFileIndex.cpp hashes the
// names and keeps where their lines are; HostsFileVersion.cpp holds the
// file's version and decides when the file is read again; HostsFile.cpp
// asks the questions and takes what a line says of a name. What they share
// is in HostsFileParts.h.
//
// Threads: any thread. A question waits for nobody but another question's
// reading of the file; it reads a local file and asks nobody.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "HostLookup.h"

inline constexpr std::size_t kMaxHostsFileBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxHostsLineBytes = 64 * 1024;
inline constexpr int kMaxHostsFileReads = 3;
inline constexpr std::chrono::seconds kHostsFileClockGrain{2};

class CHostsFile {
public:
    // path: the hosts file; "" for none, which lists nothing. clock: the
    // wall clock (none: the system's).
    explicit CHostsFile(std::string path, HostsFileClock clock = nullptr);
    ~CHostsFile();
    CHostsFile(const CHostsFile&) = delete;
    CHostsFile& operator=(const CHostsFile&) = delete;

    // What the file says of name: the addresses of every line that lists
    // it, in the file's order (Found with its IPv4 addresses, or
    // NoIPv4Address when it has only IPv6 ones), and the official name of
    // the first such line. None when no line lists the name or the file
    // cannot be read (or kept changing).
    std::optional<HostAnswer> Answer(const std::string& name);

    // How many times the file has been read so far.
    std::size_t Reads() const;

private:
    // Where the names of one version of the file are, with the file open.
    struct Index;
    // A question of a name and what the lines read for it say.
    struct Question;

    // The index of the file as it is now, read again (as many times as the
    // question may still read) when it has changed or its read had not
    // settled; a read takes the question's lines as it goes. Null when the
    // file cannot be read or kept changing. Under m_lock.
    std::shared_ptr<const Index> Current(Question& question);

    const std::string m_path;
    const HostsFileClock m_clock;
    mutable std::mutex m_lock;
    // Under m_lock: the index of the last read, and the reads.
    std::shared_ptr<const Index> m_pIndex;
    std::size_t m_nReads = 0;
};
