#include "common/widgets/jpeg_cost.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kiosk {
namespace {

// Measured with the system's libjpeg-turbo through Qt's reader, in
// nanoseconds: touching the memory the decoding holds (the coefficients are
// zeroed first, page by page); each block a scan decodes, the worst seen for
// its kind of scan (an arithmetic-coded scan decodes every block even without
// data; a first AC scan of a Huffman-coded one skips a run of empty blocks
// almost for free, unless restarts break the run); each byte of coded data
// (arithmetic-coded photos' take some five times a Huffman-coded one's).
constexpr double kPerByteHeld = 3.3;
constexpr int64_t kPerHuffmanBlock = 30;
constexpr int64_t kPerFirstAcBlock = 3;
constexpr int64_t kPerArithmeticBlock = 60;
constexpr int64_t kPerHuffmanByte = 20;
constexpr int64_t kPerArithmeticByte = 150;

struct Component {
  int id = 0, h = 1, v = 1;
  int64_t wideBlocks = 0, highBlocks = 0;  // the component's own blocks, not padded
};

struct Frame {
  bool seen = false, progressive = false, arithmetic = false;
  int64_t width = 0, height = 0;
  int maxH = 1, maxV = 1;
  std::vector<Component> components;

  int64_t Mcus() const {
    return ((width + 8 * maxH - 1) / (8 * maxH)) * ((height + 8 * maxV - 1) / (8 * maxV));
  }
  // The blocks a scan of these components decodes: one component's own, or
  // whole MCUs of several.
  int64_t Blocks(const std::vector<const Component*>& in) const {
    if (in.size() == 1) return in[0]->wideBlocks * in[0]->highBlocks;
    int64_t perMcu = 0;
    for (const Component* c : in) perMcu += c->h * c->v;
    return Mcus() * perMcu;
  }
};

int Be16(const uchar* p) { return (p[0] << 8) | p[1]; }

bool IsRestart(uchar marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The frame processes the decoder reads: baseline, extended and progressive,
// Huffman or arithmetic-coded.
bool Supported(uchar marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA; }
bool IsFrame(uchar marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }

// A frame header of `length` bytes after its length as the decoder checks it.
bool ReadFrame(uchar marker, const uchar* p, int length, Frame* f) {
  if (!Supported(marker) || length < 6 || p[0] != 8) return false;
  f->height = Be16(p + 1);
  f->width = Be16(p + 3);
  const int n = p[5];
  if (f->width <= 0 || f->height <= 0 || n <= 0 || n > 10 || length != 6 + 3 * n) return false;
  for (int i = 0; i < n; ++i) {
    Component c;
    c.id = p[6 + 3 * i];
    c.h = p[7 + 3 * i] >> 4;
    c.v = p[7 + 3 * i] & 15;
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return false;
    f->maxH = std::max(f->maxH, c.h);
    f->maxV = std::max(f->maxV, c.v);
    f->components.push_back(c);
  }
  for (Component& c : f->components) {
    c.wideBlocks = (f->width * c.h + 8 * f->maxH - 1) / (8 * f->maxH);
    c.highBlocks = (f->height * c.v + 8 * f->maxV - 1) / (8 * f->maxV);
  }
  f->progressive = marker == 0xC2 || marker == 0xCA;
  f->arithmetic = marker >= 0xC9;
  f->seen = true;
  return true;
}

// The components a scan header of `length` bytes after its length names; all of them when it names one the
// frame lacks (the decoder stops there, but more is counted, never less).
std::vector<const Component*> ScanComponents(const Frame& f, const uchar* p, int length) {
  std::vector<const Component*> in;
  const int n = length >= 1 ? p[0] : 0;
  bool known = n >= 1 && n <= 4 && length == 4 + 2 * n;
  for (int i = 0; known && i < n; ++i) {
    const auto c = std::find_if(f.components.begin(), f.components.end(),
                                [&](const Component& c) { return c.id == p[1 + 2 * i]; });
    known = c != f.components.end() && std::find(in.begin(), in.end(), &*c) == in.end();
    if (known) in.push_back(&*c);
  }
  if (!known) {
    in.clear();
    for (const Component& c : f.components) in.push_back(&c);
  }
  return in;
}

int64_t PerBlock(const Frame& f, const uchar* scan, int length, bool restarts) {
  if (f.arithmetic) return kPerArithmeticBlock;
  const int n = length >= 1 ? scan[0] : 0;
  if (f.progressive && !restarts && length == 4 + 2 * n) {
    const int ss = scan[1 + 2 * n], ah = scan[3 + 2 * n] >> 4;
    if (ss > 0 && ah == 0) return kPerFirstAcBlock;
  }
  return kPerHuffmanBlock;
}

// What Qt's reader holds besides the coefficients: it decodes at the
// smallest eighth of the size at least as large as the size asked for, then
// scales; and the decoder's rows.
int64_t PictureMemory(const Frame& f, QSize scaledTo) {
  int eighths = 8;
  if (scaledTo.isValid() && !scaledTo.isEmpty()) {
    const double by = std::min(double(f.width) / scaledTo.width(), double(f.height) / scaledTo.height());
    eighths = std::clamp(int(std::ceil(8 / by)), 1, 8);
  }
  const int64_t perPixel = f.components.size() == 1 ? 1 : 4;
  int64_t bytes = ((f.width * eighths + 7) / 8) * ((f.height * eighths + 7) / 8) * perPixel;
  if (scaledTo.isValid() && !scaledTo.isEmpty()) bytes += int64_t(scaledTo.width()) * scaledTo.height() * 4;
  const int64_t paddedWidth = (f.width + 8 * f.maxH - 1) / (8 * f.maxH) * 8 * f.maxH;
  return bytes + int64_t(f.components.size()) * paddedWidth * 8 * f.maxV * 4;
}

int64_t Coefficients(const Frame& f) {
  int64_t blocks = 0;
  for (const Component& c : f.components)
    blocks += (c.wideBlocks + c.h - 1) / c.h * c.h * ((c.highBlocks + c.v - 1) / c.v * c.v);
  return blocks * 128;  // 64 coefficients of 2 bytes
}

}  // namespace

JpegCost JpegCostOf(const QByteArray& jpeg, QSize scaledTo, int stopAfterScans) {
  JpegCost cost;
  const auto* p = reinterpret_cast<const uchar*>(jpeg.constData());
  const qsizetype n = jpeg.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return cost;
  Frame frame;
  int64_t scanWork = 0;
  bool firstScanHasAll = false;
  int restartInterval = 0;
  qsizetype i = 2;  // after the start of image
  // Walked as the decoder reads: between segments it passes over bytes up to
  // the next marker, and a scan's coded data runs to the next marker that is
  // no restart, so no scan hides from the count.
  while (i + 1 < n && cost.scans <= stopAfterScans) {
    if (p[i] != 0xFF) {
      ++i;
      continue;
    }
    const uchar marker = p[i + 1];
    if (marker == 0xFF || marker == 0x00 || IsRestart(marker) || marker == 0x01) {
      i += marker == 0xFF ? 1 : 2;  // fill byte, stuffed byte, restart: no length follows
      continue;
    }
    if (marker == 0xD9 || i + 3 >= n) break;  // end of image
    const int length = Be16(p + i + 2);
    const uchar* body = p + i + 4;
    // The segment's own bytes, when the file holds them all (-1: cut short).
    const int own = i + 2 + length <= n && length >= 2 ? length - 2 : -1;
    i += 2 + std::max(length, 2);
    if (IsFrame(marker)) {
      // The decoder stops at a second frame header; the first one stands.
      if (!frame.seen && !ReadFrame(marker, body, own, &frame)) return cost;
      continue;
    }
    if (marker == 0xDD && own >= 2) restartInterval = Be16(body);
    if (marker != 0xDA) continue;
    if (!frame.seen) return cost;  // a scan before the frame header
    const std::vector<const Component*> in = ScanComponents(frame, body, own);
    if (cost.scans == 0) firstScanHasAll = in.size() == frame.components.size();
    ++cost.scans;
    const qsizetype data = i;
    while (i + 1 < n && !(p[i] == 0xFF && p[i + 1] != 0x00 && !IsRestart(p[i + 1]))) ++i;
    scanWork += frame.Blocks(in) * PerBlock(frame, body, own, restartInterval > 0) +
                (i - data) * (frame.arithmetic ? kPerArithmeticByte : kPerHuffmanByte);
  }
  if (!frame.seen) return cost;
  cost.readable = true;
  cost.buffered = frame.progressive || !firstScanHasAll;
  cost.memory = (cost.buffered ? Coefficients(frame) : 0) + PictureMemory(frame, scaledTo);
  cost.work = int64_t(kPerByteHeld * double(cost.memory)) + scanWork;
  return cost;
}

}  // namespace kiosk
