#include <algorithm>
#include <vector>

#include "common/pictures/box_filter.h"
#include "common/pictures/decoders.h"

namespace kiosk::decoders {
namespace {

// BMP has no size limit of its own; the other formats' is 65535 a side.
constexpr int kBmpSideCap = 65535;

uint32_t Le32(const uchar* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
int Le16(const uchar* p) { return p[0] | (p[1] << 8); }

// A colour mask of a bit-field BMP: where its bits are and how many.
struct Mask {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Mask(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  int Of(uint32_t v, int none) const {
    if (!mask) return none;
    const uint32_t x = (v & mask) >> shift;
    const uint32_t most = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return int((uint64_t(x) * 255 + most / 2) / most);
  }
};

bool ReadExactly(QIODevice& in, uchar* data, qint64 count) {
  return in.read(reinterpret_cast<char*>(data), count) == count;
}

// A run-length stream, read a piece at a time (a read of the device for
// every 2 bytes of it cost more than its pixels) and never past `budget`
// bytes in all.
class RleStream {
 public:
  RleStream(QIODevice& in, int64_t budget) : in_(in), budget_(budget) {}

  // The next `count` bytes (at most 256) in a row; null when the stream, or
  // its budget, ends before them.
  const uchar* Next(int count) {
    if (size_ - at_ < count && !Refill(count)) return nullptr;
    const uchar* bytes = piece_ + at_;
    at_ += count;
    return bytes;
  }

  // Passes the runs (pairs whose count is not 0) that follow in the piece
  // already read, and gives how many pixels they run: a tight loop for runs
  // wholly past a row's end.
  int64_t PassRuns() {
    int64_t pixels = 0;
    while (size_ - at_ >= 2 && piece_[at_] > 0) {
      pixels += piece_[at_];
      at_ += 2;
    }
    return pixels;
  }

 private:
  bool Refill(int count) {
    std::copy(piece_ + at_, piece_ + size_, piece_);
    size_ -= at_;
    at_ = 0;
    while (size_ < count) {
      const qint64 got =
          in_.read(reinterpret_cast<char*>(piece_ + size_), std::min<int64_t>(qint64(sizeof piece_) - size_, budget_));
      if (got <= 0) return false;
      budget_ -= got;
      size_ += int(got);
    }
    return true;
  }

  QIODevice& in_;
  int64_t budget_;
  uchar piece_[1 << 14];
  int at_ = 0, size_ = 0;
};

}  // namespace

QImage DecodeBmp(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work) {
  uchar file[14], head[124] = {};
  if (!ReadExactly(in, file, 14) || !ReadExactly(in, head, 4)) return QImage();
  const uint32_t offset = Le32(file + 10), headSize = Le32(head);
  if (headSize != 12 && (headSize < 40 || headSize > 124)) return QImage();
  if (!ReadExactly(in, head + 4, headSize - 4)) return QImage();
  int64_t width, height;
  int depth;
  uint32_t compression = 0, colours = 0;
  if (headSize == 12) {
    width = Le16(head + 4);
    height = Le16(head + 6);
    depth = Le16(head + 10);
  } else {
    width = int32_t(Le32(head + 4));
    height = int32_t(Le32(head + 8));
    depth = Le16(head + 14);
    compression = Le32(head + 16);
    colours = Le32(head + 32);
  }
  const bool topDown = height < 0;
  height = topDown ? -height : height;
  if (width <= 0 || height <= 0 || width > kBmpSideCap || height > kBmpSideCap || !WithinPixelCap(width, height))
    return QImage();
  const bool rle = compression == 1 || compression == 2;
  if (compression > 3 || (rle && (topDown || depth != (compression == 1 ? 8 : 4))) ||
      (compression == 3 && depth != 16 && depth != 32))
    return QImage();
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return QImage();

  Mask red(0x7C00), green(0x3E0), blue(0x1F), alpha;  // 16 bits without fields: 5 each
  if (depth == 32) red = Mask(0xFF0000), green = Mask(0xFF00), blue = Mask(0xFF);
  if (compression == 3) {
    uchar fields[12];
    const uchar* f = head + 40;
    if (headSize == 40) {
      if (!ReadExactly(in, fields, 12)) return QImage();
      f = fields;
    }
    red = Mask(Le32(f));
    green = Mask(Le32(f + 4));
    blue = Mask(Le32(f + 8));
    if (headSize >= 56) alpha = Mask(Le32(head + 52));
  }
  QRgb palette[256];
  std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
  if (depth <= 8) {
    const int entries = colours == 0 || colours > (1u << depth) ? 1 << depth : int(colours);
    const int each = headSize == 12 ? 3 : 4;
    for (int i = 0; i < entries; ++i) {
      uchar c[4];
      if (!ReadExactly(in, c, each)) return QImage();
      palette[i] = qRgb(c[2], c[1], c[0]);
    }
  }
  if (in.isSequential() ? in.pos() > offset : offset > in.size() || !in.seek(offset)) return QImage();
  while (in.isSequential() && in.pos() < offset) {
    uchar scrap;
    if (!ReadExactly(in, &scrap, 1)) return QImage();
  }

  const QSize own(static_cast<int>(width), static_cast<int>(height));
  *source = own;
  BoxFilter canvas;
  if (!canvas.Begin(own, TargetFor(own, drawnFor), true, work)) return QImage();
  std::vector<QRgb> line(static_cast<size_t>(width));
  const auto rowAt = [&](int64_t row) { return int(topDown ? row : height - 1 - row); };

  if (rle) {
    // Rows bottom-up; a pixel no run reaches has the first colour. A stream
    // needs at most 2 bytes a pixel (runs of one) of each row's stored width
    // (encoders code the padding of a row's bytes to 32 bits as pixels), an
    // end of line a row and the end of the bitmap: one that goes on past
    // that is refused there, as a file cut short is, unread.
    const int64_t stored = (width * depth + 31) / 32 * 32 / depth;
    RleStream stream(in, 2 * stored * height + 2 * height + 2);
    std::vector<uchar> indexes(static_cast<size_t>(width), 0);
    int64_t row = 0, x = 0;
    const auto endRow = [&] {
      for (int64_t i = 0; i < width; ++i) line[size_t(i)] = palette[indexes[size_t(i)]];
      canvas.Put(rowAt(row), line.data(), 0, 1, int(width));
      std::fill(indexes.begin(), indexes.end(), 0);
      ++row;
      x = 0;
    };
    // Of a run, only the pixels inside the row are stepped: a run past the
    // row's end costs nothing per pixel.
    const auto inside = [&](int count) { return int(std::clamp<int64_t>(width - x, 0, count)); };
    while (row < height) {
      const uchar* pair = stream.Next(2);
      if (!pair) return QImage();
      const int count = pair[0], value = pair[1];
      if (count > 0) {
        // One index, or two by turns.
        const int n = inside(count);
        if (depth == 8) {
          std::fill_n(indexes.data() + std::min(x, width), n, uchar(value));
        } else {
          for (int i = 0; i < n; ++i) indexes[size_t(x + i)] = uchar(i % 2 == 0 ? value >> 4 : value & 15);
        }
        work.pixels += n;
        x += count;
        if (x >= width) x += stream.PassRuns();
      } else if (value == 0) {
        endRow();
      } else if (value == 1) {
        while (row < height) endRow();
      } else if (value == 2) {
        const uchar* delta = stream.Next(2);
        if (!delta) return QImage();
        for (int i = 0; i < delta[1] && row < height; ++i) {
          const int64_t keep = x;
          endRow();
          x = keep;
        }
        x += delta[0];
      } else {
        // `value` pixels given one by one, padded to a whole 16 bits.
        const int bytes = depth == 8 ? value : (value + 1) / 2;
        const uchar* given = stream.Next(bytes + (bytes & 1));
        if (!given) return QImage();
        const int n = inside(value);
        for (int i = 0; i < n; ++i)
          indexes[size_t(x + i)] = depth == 8 ? given[i] : uchar(i % 2 == 0 ? given[i / 2] >> 4 : given[i / 2] & 15);
        work.pixels += n;
        x += value;
      }
    }
    return canvas.Finish();
  }

  const int64_t stride = (width * depth + 31) / 32 * 4;
  std::vector<uchar> bytes(static_cast<size_t>(stride));
  for (int64_t row = 0; row < height; ++row) {
    if (!ReadExactly(in, bytes.data(), stride)) return QImage();
    const uchar* p = bytes.data();
    for (int64_t x = 0; x < width; ++x) {
      QRgb& out = line[size_t(x)];
      switch (depth) {
        case 1: out = palette[(p[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: out = palette[(p[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: out = palette[p[x]]; break;
        case 24: out = qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]); break;
        default: {
          const uint32_t v = depth == 16 ? uint32_t(Le16(p + 2 * x)) : Le32(p + 4 * x);
          out = qRgba(red.Of(v, 0), green.Of(v, 0), blue.Of(v, 0), alpha.Of(v, 255));
        }
      }
    }
    canvas.Put(rowAt(row), line.data(), 0, 1, int(width));
  }
  return canvas.Finish();
}

}  // namespace kiosk::decoders
