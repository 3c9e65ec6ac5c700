#pragma once
// The connection configuration file on the disk: reading it whole with a
// size limit, replacing it so that a crash at any moment leaves the old file
// or the new one whole, and keeping a copy of it under a name of its own.
//
// A replacement goes through a temporary file beside the target, named
// after it with kTemporaryMarker and six characters (mkstemp), mode 0600,
// flushed to the disk before it is renamed over the target, and locked
// (flock) from its making until then; a copy kept beside a name
// (KeepCopyUnderNewName) goes through a temporary file of that name's, of
// the same form. A temporary file that a killed save left behind holds a copy of
// the file, passwords included: each replacement first removes the regular
// files of exactly that form for its own target in the target's folder that
// no save holds locked, and so does each copy for its own name. Nothing
// else is removed: not the temporary file of a save under way in another
// instance of the program, nor the user's own copies beside the file
// (".bak", ".backup", ".202412", the six-character names of earlier
// versions), nor links or folders of the temporary files' form, and no link
// is followed. A save that fails removes the temporary file it made, on
// every way out.
//
// Where the file system keeps no locks (flock fails with ENOLCK or
// EOPNOTSUPP, as on some network and FUSE file systems) every file counts
// as unlocked: saves work, and the clean-up removes every temporary file of
// the target's form, so two instances saving the same file there at the
// same moment may cost one of them its save (which then says so).
//
// Threads: plain functions; the caller runs them on one thread. They wait
// for the disk (fsync).

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

// What a temporary file adds to its target's name before mkstemp's six
// letters or digits: a marker no person gives a copy of their own.
inline constexpr char kTemporaryMarker[] = ".quarn-save-";

// What a kept copy adds to the name of the file it copies, before its time
// ("%Y%m%d-%H%M%S", local time).
inline constexpr char kBackupMarker[] = ".bak-";
// Names a kept copy tries, its time alone and then with "-2", "-3", ...
inline constexpr int kBackupNameAttempts = 100;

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

// Copies the regular file at source to a new file beside path, named path,
// kBackupMarker and the time `when`; when that name is taken (by anything,
// a link included, which is not followed), with "-2", "-3" and so on after
// it. A file that is there already is never replaced. The copy has mode
// 0600; its path goes to written. The reason of a failure (nothing is left
// behind then), or empty.
//
// The copy is written to a temporary file (see above), flushed to the disk,
// and only then given its name (renameat2 with RENAME_NOREPLACE, or a
// second link where the file system cannot rename so), so that the name of
// a copy never shows a partial one, even when the program is killed. What
// a kill leaves is a temporary file, which the next save of the file
// removes (or, where path is a symbolic link, the next copy kept beside
// it).
//
// Where the file system can do neither (some FUSE and network file systems:
// the calls fail with EINVAL, ENOSYS, EOPNOTSUPP, EPERM or EXDEV), the copy
// is written again, from the temporary file, straight under its name, which
// an exclusive create (O_CREAT | O_EXCL) makes: nothing that is there is
// replaced and no link is followed, as above, and the copy is whole and
// flushed to the disk before this returns, so the file it copies is never
// saved over before a whole copy of it is kept. What that way cannot give
// is a name that only ever shows a whole copy: a kill or a power loss
// during the write leaves a partial copy under a copy's name (beside the
// temporary file, which the next save removes). A partial copy is never
// removed, by this or any later save, as no save can tell it from a copy
// of the user's; the file it copies is still as it was, so the next save
// of it keeps a new, whole copy under the next free name. Any other failure
// of the calls (ENOSPC, EDQUOT, EIO, EACCES, EROFS, ...) fails the copy.
std::string KeepCopyUnderNewName(const std::string& source, const std::string& path, std::time_t when,
                                 std::string& written);

// Where a file at path is written: the target of a symbolic link at path, so
// that the link stays; path itself otherwise.
std::string WriteTargetOf(const std::string& path);
