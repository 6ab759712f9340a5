#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

// Photos of dishes drawn by our own code, for the demo store's menus and the
// picture benchmarks: a table, the dish in its bowl or on its plate seen from
// above at an angle (a drink from the side), soft light and shadows, and a
// camera's noise over it all. No picture of anyone else's is used.
namespace dish {

enum class Kind {
  KimchiStew, SoybeanStew, SpicyPork, Bibimbap, BulgogiSet, ColdNoodles, RibSoup, SoftTofuStew,
  RolledOmelette, KimchiPancake, RiceCakes, Rice, Dumplings, Cola, Cider, Beer, Soju, RiceDrink, Coffee,
  Water,
};

// Every kind, in the order above.
const std::vector<Kind>& AllKinds();
// The kind a menu's title names ("김치찌개", "콜라", ...); a title that names
// none gets a kind chosen by its text, the same for the same title.
Kind KindForTitle(const QString& title);

// The dish drawn over the whole image (any size and format QPainter draws
// on: RGB32, or RGBX64 for 16-bit photos), the same for the same seed.
void Draw(QImage& image, Kind kind, uint32_t seed);

// A camera's noise: every sample moved by up to about `amount` levels of
// 255 (luminance and a little colour), the same for the same seed; in a
// 16-bit image at 16-bit precision.
void AddSensorNoise(QImage& image, double amount, uint32_t seed);

// The store's logo: an emblem and the store's name on white.
QImage DrawLogo(const QString& storeName, QSize size);

}  // namespace dish
