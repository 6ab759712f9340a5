#pragma once
#include <QString>

namespace kiosk {

// A file (not a folder) exists at path. Any failure gives false.
bool FileExists(const QString& path);
// A folder exists at path; a trailing "/" is accepted. Any failure gives false.
bool FolderExists(const QString& path);

// Raises the runtime error of a failed file-system call's errno: 70
// "Permission denied" (also a read-only filesystem), 76 "Path not found",
// 61 "Disk full", else 75 "Path/File access error".
[[noreturn]] void RaiseFileError(int err);
// The same with ": " and the file's path after the description.
[[noreturn]] void RaiseFileError(int err, const QString& path);

// Creates the missing folders of a path one level at a time from the root
// down, at most 12 in one call, waiting 500 ms (WaitMs) after each of the
// first 11. Always returns "". The first level that cannot be made is logged
// and ends the call; with "-progtest" the walk goes on to the next level, and
// it always ends at the end of the path.
QString MakeDirectory(const QString& strPathName);

}  // namespace kiosk
