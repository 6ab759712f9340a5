#pragma once
#include <QImage>
#include <QString>

namespace skin {

// Writes the image as a GIF file (one frame, 256 colours by median cut).
// false with a message in error when it could not be written.
bool WriteGif(const QImage& image, const QString& path, QString* error);

}  // namespace skin
