#pragma once
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <functional>

#include "common/pictures/picture_cache.h"

namespace kiosk {

class ImageBox;

// Menu pictures and the logo, drawn from pictures decoded once for each size
// they are drawn at, per version of their file (see PictureCache), on a
// worker thread of their own: the window never waits for a decode.

// The most the decoded pictures hold: 48 menus' tiles and item dialog
// pictures take some 9.5 MB.
inline constexpr int64_t kDecodedPicturesCap = int64_t(32) << 20;

// Draws the picture file into the box at the box's size on white (fit:
// aspect-fitted, else stretched) at once when it has been decoded.
// Otherwise the box shows the placeholder (when given; else it keeps its
// picture) and the picture follows when its decode is done, unless the box
// has been given another picture since. The pictures that boxes wait for
// are decoded first, the one asked for last first; one that no box waits
// for any more goes behind them. A missing file, or one that is no
// picture, shows the placeholder (or keeps the picture).
void ShowPicture(ImageBox& box, const QString& path, bool fit, const QPixmap* placeholder);

// Decodes a picture ahead of its first draw, after every picture that a box
// waits for; nothing when it is decoded already.
void PrefetchPicture(const PictureUse& use);

// A skin picture file as LoadPictureImage reads it, decoded once per version
// of the file (a window built afresh for every guest draws the same skin).
// Raises as LoadPictureImage does.
QImage SkinImage(const QString& path);

// Runs a decode (of a picture about to be written, say) on the pictures'
// worker thread, before any decode queued there, and waits for it: no two
// pictures are ever decoded at once. Where that thread cannot start, it
// runs on the calling thread. What the decode raises reaches the caller.
void DecodeOnWorker(const std::function<void()>& decode);

// Decodes queued or running.
int PendingPictures();

// The decoded pictures, and how many decodes were made (for tests and the
// benchmarks).
PictureCache& DecodedPictures();
int64_t PictureDecodes();

}  // namespace kiosk
