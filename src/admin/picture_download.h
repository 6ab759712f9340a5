#pragma once
#include <QString>
#include <cstdint>
#include <functional>

namespace kiosk {

// The settings window's wait panel, shown during each picture check.
struct WaitPanel {
  std::function<void()> show;  // bring to front, show, let window events run
  std::function<void()> hide;
};

// A file name taken from a name the web service sends: only a plain name,
// without "/", "\\", ":", NUL or control characters and not starting with ".".
bool IsSafePictureName(const QString& name);

// The logo / menu picture checks: true when the reply holds "있음".
bool LogoExistCheck(int32_t logonum, const WaitPanel& wait = {});
bool MenuExistCheck(int32_t menunum, const WaitPanel& wait = {});

// Fetches url with a GET and writes the body as the whole file ("logo.png"
// for the logo, else the url's last "/" part without "?") in the picture
// folder; true once the file is written. A reply other than 200, or one
// whose body is no picture, is not written; the file is written whole or not
// at all.
bool LoadURLMenuImage(const QString& url, bool isLogo);

// The whole run: the logo, then every row of the menu table in order.
void DownloadServerPictures(const WaitPanel& wait = {});

}  // namespace kiosk
