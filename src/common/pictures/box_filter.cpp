/*
 * Shrinks decoded rows to the drawn size by averaging them, or copies them straight in at the
 * picture's own size. Begin counts the source columns and rows that each target column and row
 * covers. Put adds premultiplied channels to 64-bit sums. Flush turns one target row of sums into
 * rounded means, and Finish flushes what is left and returns the image.
 */
#include "common/pictures/box_filter.h"

#include <algorithm>

#include "common/pictures/decode.h"

namespace kiosk::decoders {

bool BoxFilter::Fits(QSize own, QSize target) {
  // The byte cap applies only at the picture's own size: 8000 x 6000 at 4 bytes is 192,000,000
  // bytes, which is over 134,217,728, so it is refused.
  return target != own || int64_t(own.width()) * own.height() * 4 <= kOwnSizeBytesCap;
}

bool BoxFilter::Begin(QSize own, QSize target, bool ordered, DecodeWork& work) {
  work_ = &work;
  own_ = own;
  target_ = target;
  direct_ = target == own;
  ordered_ = ordered;
  if (!Fits(own, target)) return false;
  image_ = QImage(target, QImage::Format_ARGB32_Premultiplied);
  if (image_.isNull()) {
    LogPictureMemoryShort(QStringLiteral("decode"), target);
    return false;
  }
  image_.fill(Qt::transparent);
  if (direct_) return true;
  xmap_.resize(size_t(own.width()));
  columns_.assign(size_t(target.width()), 0);
  // For an own width of 10 and a target width of 4, x maps to 0,0,0,1,1,2,2,2,3,3. The columns
  // then cover 3,2,3,2 pixels, the divisors Flush uses.
  for (int x = 0; x < own.width(); ++x) ++columns_[size_t(xmap_[size_t(x)] = Scale(x, own.width(), target.width()))];
  rows_.assign(size_t(target.height()), 0);
  for (int y = 0; y < own.height(); ++y) ++rows_[size_t(Scale(y, own.height(), target.height()))];
  const size_t held = size_t(target.width()) * 4 * (ordered ? 1 : size_t(target.height()));
  sums_.assign(held, 0);
  return true;
}

void BoxFilter::Put(int y, const QRgb* pixels, int x0, int dx, int count) {
  put_ += count;
  work_->pixels += count;
  if (direct_) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (int i = 0, x = x0; i < count; ++i, x += dx) line[x] = Premultiplied(pixels[i]);
    return;
  }
  const int ty = Scale(y, own_.height(), target_.height());
  // This relies on a target row's source rows arriving together; the first row of a new target row
  // flushes the held sums first.
  if (ordered_ && ty != held_) {
    if (held_ >= 0) Flush(held_, 0);
    held_ = ty;
  }
  uint64_t* row = sums_.data() + (ordered_ ? 0 : size_t(ty) * size_t(target_.width()) * 4);
  for (int i = 0, x = x0; i < count; ++i, x += dx) {
    const QRgb p = Premultiplied(pixels[i]);
    uint64_t* s = row + size_t(xmap_[size_t(x)]) * 4;
    s[0] += qAlpha(p);
    s[1] += qRed(p);
    s[2] += qGreen(p);
    s[3] += qBlue(p);
  }
}

QImage BoxFilter::Finish() {
  if (!direct_) {
    if (ordered_ && held_ >= 0) Flush(held_, 0);
    if (!ordered_)
      for (int ty = 0; ty < target_.height(); ++ty) Flush(ty, size_t(ty) * size_t(target_.width()) * 4);
  }
  // The result is RGB32 only when no pixel was translucent and every source pixel was put, since
  // pixels never put stay transparent.
  if (opaque_ && put_ == int64_t(own_.width()) * own_.height()) image_.reinterpretAsFormat(QImage::Format_RGB32);
  return image_;
}

QRgb BoxFilter::Premultiplied(QRgb p) {
  if (qAlpha(p) == 255) return p;
  opaque_ = false;
  return qPremultiply(p);
}

void BoxFilter::Flush(int ty, size_t at) {
  auto* line = reinterpret_cast<QRgb*>(image_.scanLine(ty));
  uint64_t* s = sums_.data() + at;
  for (int tx = 0; tx < target_.width(); ++tx, s += 4) {
    const uint64_t n = uint64_t(columns_[size_t(tx)]) * uint64_t(rows_[size_t(ty)]);
    if (n == 0) continue;
    // Rounds to the nearest value: a sum of 10 over n = 4 gives 12 / 4 = 3.
    const auto mean = [&](int c) { return int((s[c] + n / 2) / n); };
    line[tx] = qRgba(mean(1), mean(2), mean(3), mean(0));
    // Zeroed so that the single held row can collect the next target row.
    std::fill(s, s + 4, 0);
  }
}

}  // namespace kiosk::decoders
