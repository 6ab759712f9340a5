#pragma once
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>

#include "common/pictures/decode.h"

class QComboBox;
class QFile;
class QWidget;

namespace kiosk {

class ImageBox;
class PictureBox;

namespace eno {
inline constexpr int InvalidPicture = 481;
inline constexpr int GdipLoad = 999;
}  // namespace eno

// A picture file as it is (GIF, PNG, JPEG or BMP, told by its first bytes
// whatever its name; see DecodePicture). A file that is no readable picture,
// of another format, over a cap, or whose decoded picture would take more
// than 128 MB (or whose memory cannot be had), raises 481 "Invalid
// picture". Callers test that the file exists.
QPixmap LoadPicture(const QString& path);
// The same, as decoded: RGB32, or ARGB32_Premultiplied where it is not opaque.
QImage LoadPictureImage(const QString& path);

// The picture as a pixmap; a null one (logged) when its memory cannot be had.
QPixmap CheckedPixmap(const QImage& image);

// The file drawn on a background of width x height (-1: the picture's own
// size), stretched or, with fit, aspect-fitted and centred. A picture larger
// than that is decoded at the size it is drawn, so a large photo holds little
// more than what is drawn. A file that cannot be decoded, or drawn for want
// of memory, raises 999 "Error loading picture " + path.
QPixmap LoadPictureGdip(const QString& path, int width, int height, const QColor& background, bool fit);

// Where an aspect-fitted picture lies in a box: drawn width and height first,
// then the margins from them, each rounded halves to even.
QRect FitRect(const QSize& picture, const QSize& box);

// The picture file drawn into the control on white at the control's size,
// stretched or fitted. Errors of LoadPictureGdip reach the caller; the
// control then keeps its picture.
void LoadImageStretch(const QString& path, ImageBox& control);
void LoadImageFit(const QString& path, ImageBox& control);
// The same for a file that may be missing or no picture at all: false, and
// the control keeps its picture, when the file cannot be decoded; the caller
// then shows what it shows for a missing picture.
bool LoadImageStretchIfPicture(const QString& path, ImageBox& control);
bool LoadImageFitIfPicture(const QString& path, ImageBox& control);

// The picture in an open file drawn into a box of that size on white, as
// LoadImageStretchIfPicture and LoadImageFitIfPicture draw it; a null image
// when it is no picture. Plain code over the file: safe on any thread.
QImage DrawnOnWhite(QFile& file, QSize box, bool fit);

// The bytes decode as a picture (GIF, PNG, JPEG or BMP) with the reader that
// draws the pictures, at most at the size of the larger screen layout (as
// they can be drawn); an empty text or a web page does not.
bool IsPicture(const QByteArray& bytes);

// Fills the box with a darkened copy of what our own window shows beneath
// it: hides the box, copies the window's pixels under it into the box's
// picture at (x, y), ANDs every pixel with the colour (0: grey 128, 128, 128)
// and shows the box. Taken from our own window only, never from the screen,
// so another program's window in front is never copied; drawn from its
// widgets, so no window event is processed meanwhile. Failing steps are
// skipped silently; a copy that its memory cannot be had for is logged, and
// the box is shown undimmed (without its picture).
void DimBackground(PictureBox& box, QRgb colour, int x, int y);

// The rounded-rectangle region of FormRound: (0, 0)-(w, h) with corner
// ellipses `ellipse` pixels wide and high.
QRegion RoundedRegion(int w, int h, int ellipse);

// Rounds a borderless window's corners: region (0, 0)-(w + 1, h + 1) of the
// window's size with corner ellipses radius x radius. Failures are logged
// (lib_misc, FormRound); the window then stays rectangular.
void FormRound(QWidget& window, double radius, bool unused = false);

// The drop-down list opens with room for n entries. Each failing step is
// logged and the next one runs.
void ComboDisplayNo2(QWidget& window, QComboBox& list, int16_t n);

}  // namespace kiosk
