/*
 * Encodes an image as a one-frame 256-colour GIF with giflib. The pixels are split into colour
 * planes and quantised, and the palette is then corrected to exact colours. The frame is encoded
 * into memory through WriteToBuffer, and the result reaches disk in one ReplaceFileContents call.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/file_replace.h"

namespace skin {
namespace {

// giflib's output callback: appends each chunk to the QByteArray given as UserData to EGifOpen and
// reports every byte as written.
int WriteToBuffer(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

}  // namespace

bool WriteGif(const QImage& image, const QString& path, QString* error) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const int w = rgb.width(), h = rgb.height();
  const size_t n = size_t(w) * size_t(h);
  std::vector<GifByteType> red(n), green(n), blue(n), indexes(n);
  for (int y = 0; y < h; ++y) {
    const uchar* line = rgb.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      red[i] = line[3 * x];
      green[i] = line[3 * x + 1];
      blue[i] = line[3 * x + 2];
    }
  }
  int colours = 256;
  std::vector<GifColorType> palette(256);
  if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, red.data(), green.data(), blue.data(), indexes.data(),
                        palette.data()) == GIF_ERROR) {
    *error = QStringLiteral("colour quantisation failed");
    return false;
  }
  // The quantiser keeps 5 bits per primary, which moves a flat ground off the
  // colour the widgets paint beside it: each entry takes the commonest exact
  // colour among its pixels instead.
  std::vector<std::unordered_map<uint32_t, uint32_t>> counts(256);
  // The key packs the exact colour as 0xRRGGBB, so counts[k] holds how many pixels of each true
  // colour were mapped to index k.
  for (size_t i = 0; i < n; ++i) ++counts[indexes[i]][(uint32_t(red[i]) << 16) | (uint32_t(green[i]) << 8) | blue[i]];
  for (size_t k = 0; k < counts.size(); ++k) {
    uint32_t best = 0, seen = 0;
    for (const auto& [rgb, count] : counts[k])
      if (count > seen) best = rgb, seen = count;
    // Entries that no pixel uses keep the quantiser's colour.
    if (seen) palette[k] = {GifByteType(best >> 16), GifByteType(best >> 8), GifByteType(best)};
  }
  ColorMapObject* map = GifMakeMapObject(256, palette.data());
  if (!map) {
    *error = QStringLiteral("out of memory");
    return false;
  }

  // The whole picture is made in memory and then written in one checked replace.
  QByteArray out;
  int code = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBuffer, &code);
  if (!gif) {
    GifFreeMapObject(map);
    *error = QString::fromUtf8(GifErrorString(code));
    return false;
  }
  // Colour resolution 8, background index 0, no interlace, and no local map, so the global map
  // applies.
  bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(w), w) == GIF_OK;
  if (!ok) *error = QString::fromUtf8(GifErrorString(gif->Error));
  // A close failure replaces the message only when nothing failed before, which keeps the first
  // error. The map is freed on either path.
  if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
    ok = false;
    *error = QString::fromUtf8(GifErrorString(code));
  }
  GifFreeMapObject(map);
  if (!ok) return false;
  // A nonzero return is an errno value.
  if (const int err = kiosk::ReplaceFileContents(path, out)) {
    *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    return false;
  }
  return true;
}

}  // namespace skin
