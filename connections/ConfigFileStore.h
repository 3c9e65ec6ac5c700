#pragma once
// The connection configuration file on the disk: reading it whole with a
// size limit, and replacing it (or its backup) so that a crash at any moment
// leaves the old file or the new one whole. A replacement goes through a
// temporary file beside the target, named after it with "." and six
// characters (mkstemp), mode 0600, flushed to the disk before it is renamed
// over the target. A temporary file that a killed save left behind holds a
// whole copy of the file, passwords included: each replacement first
// removes the regular files of its own target's pattern in the same folder
// (links and other kinds of file of such names stay, and none is followed).
//
// Threads: plain functions; the caller runs them on one thread. They wait
// for the disk (fsync).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class FileReadOutcome { Read, Missing, Failed, TooLarge };

// Reads a whole regular file of at most limit bytes into text; reason says
// why not. A FIFO or device is not waited on.
FileReadOutcome ReadWholeRegularFile(const std::string& path, std::uintmax_t limit, std::string& text,
                                     std::string& reason);

// Replaces the file at target with the bytes through a temporary file in its
// folder. beforeRename, when given, runs after the temporary file is flushed
// and before the rename. The reason of a failure, or empty.
std::string ReplaceFileWith(const std::string& target, std::string_view bytes,
                            const std::function<void()>& beforeRename = {});

// Copies the regular file at source to copy, replacing copy as above. The
// reason of a failure, or empty.
std::string CopyFileAtomically(const std::string& source, const std::string& copy);

// Where a file at path is written: the target of a symbolic link at path, so
// that the link stays; path itself otherwise.
std::string WriteTargetOf(const std::string& path);
