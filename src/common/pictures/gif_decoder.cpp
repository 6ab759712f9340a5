#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "common/pictures/box_filter.h"
#include "common/pictures/decoders.h"

namespace kiosk::decoders {
namespace {

// What giflib reads through: the device and, once set, how many more
// bytes giflib may take (-1: no limit).
struct GifSource {
  QIODevice* in = nullptr;
  int64_t left = -1;
};

int GifRead(GifFileType* gif, GifByteType* bytes, int length) {
  auto& source = *static_cast<GifSource*>(gif->UserData);
  if (source.left >= 0) length = int(std::min<int64_t>(length, source.left));
  if (length <= 0) return 0;
  const qint64 got = source.in->read(reinterpret_cast<char*>(bytes), length);
  if (got <= 0) return 0;
  if (source.left >= 0) source.left -= got;
  return int(got);
}

// The most a frame of `pixels` pixels may take after its image descriptor:
// a code of at most 12 bits a pixel and a clear code before them (an
// encoder's codes are narrower than 12 bits while its table grows, which
// pays for the clear codes it sends when the table is full); giflib reads
// the data a sub-block at a time, a length byte and up to 255 bytes, so the
// rest of the last one too.
int64_t FrameBytesCap(int64_t pixels) {
  const int64_t data = (12 * (pixels + 1) + 7) / 8 + 254;
  return data + (data + 254) / 255;
}

// A frame's pixels from its LZW data, which giflib reads a sub-block at a
// time (DGifGetCode, DGifGetCodeNext). The codes are unpacked and the string
// table kept here: giflib's line reader resets all 4,096 entries of its table
// at every clear code, and its code reader takes a call a code and a byte,
// so that data of clear codes alone took seconds; here a clear code only
// starts the table over, its entries written again as codes add them.
class LzwPixels {
 public:
  explicit LzwPixels(GifFileType* gif) : gif_(gif) {}

  // Reads the code size and the first sub-block; false when there is none.
  bool Start() {
    if (DGifGetCode(gif_, &codeSize_, &block_) != GIF_OK || !block_ || codeSize_ < 1 || codeSize_ > 8) return false;
    clear_ = 1 << codeSize_;
    StartTable();
    for (int c = 0; c < clear_; ++c) {
      first_[c] = GifPixelType(c);
      length_[c] = 1;
    }
    return true;
  }

  // The frame's next `count` pixels. False when its data has an error or
  // ends before them (a code beyond the next entry is one, as for giflib).
  bool Next(GifPixelType* out, int count) {
    int i = 0;
    while (pendingAt_ < pendingEnd_ && i < count) out[i++] = stack_[pendingAt_++];
    while (i < count) {
      int code = 0;
      if (!Code(&code) || code == clear_ + 1) return false;  // the end code, before the last pixel
      if (code == clear_) {
        StartTable();
        continue;
      }
      if (code > next_ || (code == next_ && prev_ < 0)) return false;
      // Each code after the first since a clear makes an entry: the string
      // before it and the first pixel of its own (which, for the entry it is
      // making, is the first pixel of the string before it).
      if (prev_ >= 0 && next_ < kEntries) {
        prefix_[next_] = uint16_t(prev_);
        suffix_[next_] = code < next_ ? first_[code] : first_[prev_];
        first_[next_] = first_[prev_];
        length_[next_] = uint16_t(length_[prev_] + 1);
        ++next_;
      }
      // Codes widen once the next entry needs a wider one.
      if (next_ >= 1 << width_ && width_ < 12) ++width_;
      prev_ = code;
      // Its string, from its last pixel back: straight into the line, or
      // into the stack when it runs past the pixels asked for.
      const int length = length_[code];
      const bool fits = length <= count - i;
      GifPixelType* at = (fits ? out + i : stack_) + length;
      int k = code;
      for (; k >= clear_; k = prefix_[k]) *--at = suffix_[k];  // an entry's prefix is an earlier code
      *--at = GifPixelType(k);
      if (fits) {
        i += length;
        continue;
      }
      pendingAt_ = 0;
      pendingEnd_ = length;
      while (pendingAt_ < pendingEnd_ && i < count) out[i++] = stack_[pendingAt_++];
    }
    return true;
  }

 private:
  static constexpr int kEntries = 4096;

  void StartTable() {
    next_ = clear_ + 2;
    width_ = codeSize_ + 1;
    prev_ = -1;
  }

  // The next code, its bits taken from the lowest up; false when the data
  // ends (a sub-block of none) or cannot be read.
  bool Code(int* code) {
    while (held_ < width_) {
      if (at_ > block_[0]) {
        if (DGifGetCodeNext(gif_, &block_) != GIF_OK || !block_) return false;
        at_ = 1;
      }
      bits_ |= uint32_t(block_[at_++]) << held_;
      held_ += 8;
    }
    *code = int(bits_ & ((1u << width_) - 1));
    bits_ >>= width_;
    held_ -= width_;
    return true;
  }

  GifFileType* gif_;
  GifByteType* block_ = nullptr;  // giflib's: its length, then its bytes
  int at_ = 1;
  uint32_t bits_ = 0;
  int held_ = 0;
  int codeSize_ = 0, clear_ = 0, next_ = 0, width_ = 0, prev_ = -1;
  int pendingAt_ = 0, pendingEnd_ = 0;  // the pixels of the stack still to come
  uint16_t prefix_[kEntries] = {}, length_[kEntries] = {};
  GifPixelType suffix_[kEntries] = {}, first_[kEntries] = {};
  GifPixelType stack_[kEntries] = {};
};

}  // namespace

// The first frame only: a read shows no other. The picture is the logical
// screen, or the frame's reach where that goes past it; the rest of the
// screen is transparent. giflib reads the file; the frame's pixels are made
// from its data here (LzwPixels), which is read no further than the frame's
// pixels can need and not past its last pixel.
QImage DecodeGif(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work) {
  GifSource from{&in};
  int error = 0;
  GifFileType* gif = DGifOpen(&from, GifRead, &error);
  if (!gif) return QImage();
  struct Close {
    GifFileType* gif;
    ~Close() {
      int e = 0;
      DGifCloseFile(gif, &e);
    }
  } close{gif};
  int transparent = -1;
  bool frame = false;
  while (!frame) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return QImage();
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return QImage();
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
      while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return QImage();
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) return QImage();
      frame = true;
    } else {
      return QImage();  // the end, without a frame
    }
  }
  const GifImageDesc& d = gif->Image;
  const int64_t reachX = int64_t(d.Left) + d.Width, reachY = int64_t(d.Top) + d.Height;
  if (d.Width <= 0 || d.Height <= 0) return QImage();
  // Within the cap, so are the screen and the frame's reach.
  const QSize own(int(std::max<int64_t>(gif->SWidth, reachX)), int(std::max<int64_t>(gif->SHeight, reachY)));
  if (!WithinPixelCap(own.width(), own.height())) return QImage();
  *source = own;
  from.left = FrameBytesCap(int64_t(d.Width) * d.Height);

  QRgb palette[256];
  std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  for (int i = 0; map && i < std::min(map->ColorCount, 256); ++i)
    palette[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
  if (transparent >= 0) palette[transparent] = qRgba(0, 0, 0, 0);

  BoxFilter canvas;
  if (!canvas.Begin(own, TargetFor(own, drawnFor), !d.Interlace, work)) return QImage();
  auto lzw = std::make_unique<LzwPixels>(gif);
  if (!lzw->Start()) return QImage();
  std::vector<GifPixelType> indexes(size_t(d.Width));
  std::vector<QRgb> row(size_t(d.Width));
  // Only the frame's pixels are put: the rest of the screen stays
  // transparent at no cost per pixel. An interlaced frame's lines come in
  // four passes.
  static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  const int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int first = d.Interlace ? start[pass] : 0, every = d.Interlace ? step[pass] : 1;
    for (int line = first; line < d.Height; line += every) {
      if (!lzw->Next(indexes.data(), d.Width)) return QImage();
      for (int x = 0; x < d.Width; ++x) row[size_t(x)] = palette[indexes[size_t(x)]];
      canvas.Put(d.Top + line, row.data(), d.Left, 1, d.Width);
    }
  }
  // Nothing after the last pixel is read.
  return canvas.Finish();
}

}  // namespace kiosk::decoders
