#pragma once
#include <QString>

namespace kiosk {

// The kiosk's per-user folder: <XDG config home>/fsPelvo (~/.config/fsPelvo).
// It holds the per-user settings and the data-protection key, so it is kept
// closed to other users (mode 0700).
QString UserConfigFolder();
// Tests point it at a temporary folder; an empty text restores the default.
void SetUserConfigFolder(const QString& folder);
// Creates the folder when missing and closes it to others; false when it is
// not a folder of ours or cannot be made, with the errno in *error (EPERM:
// another user's folder).
bool EnsureUserConfigFolder(int* error = nullptr);

// The per-user settings store: one value per section and key in
// <folder>/settings.ini (mode 0600). A missing value reads as "".
QString UserSettingsFile();
QString ReadUserSetting(const QString& section, const QString& key);
// Written to disk before it returns, because the program may end right after.
// False when the value did not reach the disk, with an errno in *error (EIO
// when the new file did not read back as written). Old content that cannot
// all be parsed is no failure: what can be read is kept. Stale temporary
// files of earlier writes are removed first.
bool WriteUserSetting(const QString& section, const QString& key, const QString& value, int* error = nullptr);

}  // namespace kiosk
