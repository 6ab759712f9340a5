#pragma once
#include <sys/types.h>

#include <QByteArray>
#include <QString>

class QFile;

namespace kiosk {

// Replaces the whole file at path with bytes. They go to a temporary file
// beside it first; only once every byte is written and synced to the disk
// does that file take the name, in one rename. On any failure (full disk,
// read-only folder) the old file stays byte for byte and the temporary file
// is removed. A file that exists keeps its mode; a new one gets `mode`
// less the umask, its owner keeping read and write (KeepOwnerAccess).
// Stale temporary files of earlier writes of the same file are removed
// first (RemoveStaleTemporaries). Returns 0, or the errno of the step that
// failed.
int ReplaceFileContents(const QString& path, const QByteArray& bytes, unsigned mode = 0666);

// open(2) of path with flags (and O_NONBLOCK, O_NOCTTY, O_CLOEXEC): never
// waits, as opening a FIFO does for its other end. Only a regular file is
// kept: anything else is closed again, -1 is returned with errno EISDIR or
// EINVAL, and *otherType (when given) gets its file type (S_IFIFO...).
int OpenRegularFile(const QByteArray& path, int flags, mode_t mode = 0, mode_t* otherType = nullptr);
// The same to read, into file, which then owns the descriptor: 0, or the
// errno (ENOENT, EACCES, EISDIR or EINVAL for what is no regular file...).
int OpenRegularFileToRead(const QString& path, QFile& file, mode_t* otherType = nullptr);

// OpenRegularFile with O_CREAT, the file made with exactly `mode`, whatever
// the umask (a folder's default ACL aside): the open runs on a thread of
// its own whose umask is 0 and no other thread's. -1 with errno when it
// failed (no file was made then).
int OpenRegularFileOfMode(const QByteArray& path, int flags, mode_t mode);

// For what we have just made (a file through fd, opened with O_CREAT and
// O_EXCL; a folder at path): whatever the umask took of the group's and
// others' bits, its owner keeps read and write, and search on a folder, so
// that the kiosk can open it again.
void KeepOwnerAccess(int fd);
// mkdir(2) of path with mode, and then so: 0, or the errno.
int MakeFolder(const QByteArray& path, mode_t mode);

// A new name for a temporary file beside target:
// "<target>.<our pid>-<random>.kiosk-tmp". Files made from it by appending
// ".lock", six letters or digits (QSaveFile, QLockFile) or another such
// name count as part of it.
QString TemporaryName(const QString& target);

// Removes the temporary files beside target that no live writer can be
// using: names of TemporaryName, matched to the end of the name, whose pid
// is not running or is ours (the kiosk writes from one thread, so a file of
// ours found before a write of target is left from an earlier failed one).
// Only regular files go; anything else beside the target (an operator's
// backup copy, a link, a FIFO) stays. Failures are ignored.
void RemoveStaleTemporaries(const QString& target);

}  // namespace kiosk
