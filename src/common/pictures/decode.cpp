/*
 * Picks a format's decoder from the device's first bytes, and gives the decoders the size to
 * decode at, the pixel cap and a way to pass over bytes. Running out of memory during a decode
 * yields a null image and a log line written on the application's thread.
 */
#include "common/pictures/decode.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <new>

#include "common/log.h"
#include "common/pictures/decoders.h"

namespace kiosk {
namespace decoders {

QSize TargetFor(const QSize& own, const DrawnFor& drawnFor) {
  const QSize drawn = drawnFor(own);
  if (!drawn.isValid()) return own;
  // Drawn 0 x 500 for an own size of 4000 x 3000 gives 1 x 500; drawn 5000 x 1000 gives 4000 x
  // 1000.
  return drawn.expandedTo(QSize(1, 1)).boundedTo(own);
}

bool WithinPixelCap(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= kPicturePixelCap;
}

bool SkipOn(QIODevice& in, qint64 bytes) {
  // A seek drops the file's read buffer: only worth it over a long way.
  if (!in.isSequential() && bytes > (1 << 16)) {
    const qint64 to = in.pos() + bytes;
    // Seeks no further than the end, then returns false if the skip needed more bytes than were
    // left.
    return in.seek(std::min(to, in.size())) && to <= in.size();
  }
  char scrap[1 << 14];
  while (bytes > 0) {
    const qint64 got = in.read(scrap, std::min<qint64>(bytes, sizeof scrap));
    if (got <= 0) return false;
    bytes -= got;
  }
  return true;
}

}  // namespace decoders

QImage DecodePicture(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork* work) try {
  using namespace decoders;
  *source = QSize();
  DecodeWork uncounted;
  // A local counter stands in when no work is given, so every decoder has one to count into.
  DecodeWork& counted = work ? *work : uncounted;
  // The bytes are peeked, not read, so the chosen decoder starts at the first byte.
  const QByteArray head = in.peek(8);
  if (head == QByteArray("\x89PNG\r\n\x1a\n", 8)) return DecodePng(in, drawnFor, source, counted);
  if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return DecodeGif(in, drawnFor, source, counted);
  if (head.startsWith("\xFF\xD8")) return DecodeJpeg(in, drawnFor, source, counted);
  if (head.startsWith("BM")) return DecodeBmp(in, drawnFor, source, counted);
  return QImage();
} catch (const std::bad_alloc&) {
  LogPictureMemoryShort(QStringLiteral("decode"), *source);
  return QImage();
}

void LogPictureMemoryShort(const QString& what, QSize size) noexcept {
  try {
    const QString line = QStringLiteral("그림 메모리 부족: ") + what + QStringLiteral(" ") +
                         QString::number(size.width()) + QStringLiteral(" x ") + QString::number(size.height());
    // The line is written directly when there is no application or when already on its thread;
    // otherwise it is queued to that thread.
    QCoreApplication* app = QCoreApplication::instance();
    // The log is the window thread's.
    if (!app || QThread::currentThread() == app->thread()) WriteLogSafe(line);
    else QMetaObject::invokeMethod(app, [line] { WriteLogSafe(line); }, Qt::QueuedConnection);
  } catch (...) {
  }
}

}  // namespace kiosk
