#pragma once
#include <QByteArray>
#include <QSize>
#include <cstdint>

namespace kiosk {

// What a JPEG's decoding must hold less of: its coefficients when the decoder
// buffers the whole picture (progressive, or more scans than one), the decoded
// picture and the decoder's rows. A progressive CMYK 8000 x 6000 needs 384 MB.
inline constexpr int64_t kJpegMemoryCap = int64_t(256) << 20;
// The most work a JPEG's decoding may take, in the units of JpegCost::work
// (about a nanosecond each on the machine it was measured on): a noisy
// progressive 8000 x 6000 photo of 8 MB comes to about 0.82 of it.
inline constexpr int64_t kJpegWorkBudget = 1'000'000'000;

// What decoding a JPEG will take, read from its markers before decoding.
struct JpegCost {
  bool readable = false;  // starts as a JPEG, and a frame header the decoder takes comes before the first scan
  int scans = 0;          // up to one more than the walk was asked to count
  bool buffered = false;  // the decoder keeps every coefficient of the picture
  int64_t memory = 0;     // bytes
  int64_t work = 0;
};

// The cost of decoding the JPEG bytes as Qt's reader does, scaled to
// `scaledTo` (invalid: at the picture's own size). Scans are counted up to
// one more than stopAfterScans; the cost is then that of those scans.
JpegCost JpegCostOf(const QByteArray& jpeg, QSize scaledTo, int stopAfterScans);

}  // namespace kiosk
