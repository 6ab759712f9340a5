#pragma once
#include <QByteArray>
#include <QSize>
#include <cstdint>
#include <functional>

namespace kiosk::test {

// A progressive JPEG of 16 x 16 pixels whose frame header claims `claimed`: a
// few hundred bytes. Decoding it still takes the claimed size's whole
// coefficient buffer, 2 bytes per sample: grey, or colour with the chroma
// halved both ways as Qt writes it, or with fullChroma kept whole (4:4:4).
QByteArray ProgressiveJpegClaiming(QSize claimed, bool colour, bool fullChroma = false);

// The same JPEG with its last scan repeated `extraScans` more times: each
// scan is a pass over every block of the claimed size.
QByteArray ProgressiveJpegWithScans(QSize claimed, int extraScans, bool colour = false, bool fullChroma = false);

// An 8-bit RGB PNG, black, of `size`, complete to its last row: about 1.2 MB
// at 20000 x 20000.
QByteArray BlackPng(QSize size);

// How much the peak resident memory grows while step runs, in bytes: the
// kernel's high-water mark is first set back to the current size. -1 when
// the kernel refuses that.
int64_t PeakGrowth(const std::function<void()>& step);

// The process's peak resident memory so far (VmHWM), in bytes; -1 when unknown.
int64_t PeakResident();

}  // namespace kiosk::test
