#include <algorithm>
#include <vector>

#include <gif_lib.h>

#include "common/pictures/box_filter.h"
#include "common/pictures/decoders.h"

namespace kiosk::decoders {
namespace {

int GifRead(GifFileType* gif, GifByteType* bytes, int length) {
  const qint64 got = static_cast<QIODevice*>(gif->UserData)->read(reinterpret_cast<char*>(bytes), length);
  return got < 0 ? 0 : int(got);
}

}  // namespace

// The first frame only: a read shows no other. The picture is the logical
// screen, or the frame's reach where that goes past it; the rest of the
// screen is transparent.
QImage DecodeGif(QIODevice& in, const DrawnFor& drawnFor, QSize* source) {
  int error = 0;
  GifFileType* gif = DGifOpen(&in, GifRead, &error);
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

  QRgb palette[256];
  std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  for (int i = 0; map && i < std::min(map->ColorCount, 256); ++i)
    palette[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
  if (transparent >= 0) palette[transparent] = qRgba(0, 0, 0, 0);

  BoxFilter canvas;
  if (!canvas.Begin(own, TargetFor(own, drawnFor), !d.Interlace)) return QImage();
  std::vector<GifPixelType> indexes(size_t(d.Width));
  std::vector<QRgb> row(size_t(own.width()), qRgba(0, 0, 0, 0));
  const auto clearRow = [&](int y) { canvas.Put(y, row.data(), 0, 1, own.width()); };
  for (int y = 0; y < d.Top; ++y) clearRow(y);
  // An interlaced frame's lines come in four passes.
  static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  const int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int first = d.Interlace ? start[pass] : 0, every = d.Interlace ? step[pass] : 1;
    for (int line = first; line < d.Height; line += every) {
      if (DGifGetLine(gif, indexes.data(), d.Width) != GIF_OK) return QImage();
      for (int x = 0; x < d.Width; ++x) row[size_t(d.Left + x)] = palette[indexes[size_t(x)]];
      canvas.Put(d.Top + line, row.data(), 0, 1, own.width());
    }
  }
  std::fill(row.begin(), row.end(), qRgba(0, 0, 0, 0));
  for (int y = int(reachY); y < own.height(); ++y) clearRow(y);
  return canvas.Finish();
}

}  // namespace kiosk::decoders
