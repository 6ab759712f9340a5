#pragma once
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

namespace kiosk::skins {

// One picture of the main window's skin: file name in the skin folder, its
// size (the size of the control that shows it) and how it is painted.
struct SkinPicture {
  QString file;
  int width = 0, height = 0;
  std::function<void(QPainter&)> paint;
};

// Every picture the main window loads, in both layouts: the 11 button
// pictures (with the 1024 x 768 key pictures b003a to b006a) and the screen
// skins.
std::vector<SkinPicture> MainWindowPictures();

// The picture painted on an opaque canvas of its size.
QImage Render(const SkinPicture& picture);

}  // namespace kiosk::skins
