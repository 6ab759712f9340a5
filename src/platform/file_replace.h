#pragma once
#include <QByteArray>
#include <QString>

namespace kiosk {

// Replaces the whole file at path with bytes. They go to a temporary file
// beside it first; only once every byte is written and synced to the disk
// does that file take the name, in one rename. On any failure (full disk,
// read-only folder) the old file stays byte for byte and the temporary file
// is removed. A file that exists keeps its mode; a new one gets `mode`
// (less the umask). Returns 0, or the errno of the step that failed.
int ReplaceFileContents(const QString& path, const QByteArray& bytes, unsigned mode = 0666);

}  // namespace kiosk
