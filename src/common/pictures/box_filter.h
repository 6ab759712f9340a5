#pragma once
#include <QImage>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <vector>

#include "common/pictures/decode.h"

namespace kiosk::decoders {

// The pixels of a picture's rows, summed into the size it is drawn at, each
// target pixel the mean of the source pixels it covers (premultiplied, so
// that a transparent pixel gives no colour to its neighbours). At its own
// size the rows are written straight into the picture. A pixel never put is
// transparent.
class BoxFilter {
 public:
  // A picture decoded at its own size (a skin, or one no larger than it is
  // drawn) may take what Qt's own readers allowed a decoded image.
  static constexpr int64_t kOwnSizeBytesCap = int64_t(128) << 20;

  static bool Fits(QSize own, QSize target);

  // `ordered`: the rows of each target row come one after another (top-down
  // or bottom-up), so one row of sums is held; else all of them. Every pixel
  // put is counted in `work`.
  bool Begin(QSize own, QSize target, bool ordered, DecodeWork& work);

  // Pixels x0, x0 + dx, ... of row y (ARGB, not premultiplied), each put
  // once at most.
  void Put(int y, const QRgb* pixels, int x0, int dx, int count);

  // The picture, once its rows have been put.
  QImage Finish();

 private:
  static int Scale(int at, int from, int to) { return int(int64_t(at) * to / from); }
  QRgb Premultiplied(QRgb p);
  void Flush(int ty, size_t at);

  QSize own_, target_;
  bool direct_ = true, ordered_ = true, opaque_ = true;
  QImage image_;
  std::vector<int> xmap_;
  std::vector<uint32_t> columns_, rows_;  // source pixels each target column, row covers
  std::vector<uint64_t> sums_;            // alpha, red, green, blue of each target pixel held
  int held_ = -1;                         // the target row of the sums held (ordered)
  DecodeWork* work_ = nullptr;
  int64_t put_ = 0;                       // pixels put
};

}  // namespace kiosk::decoders
