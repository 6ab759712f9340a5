#include <sys/resource.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "common/errors.h"
#include "common/http.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/picture_requests.h"
#include "common/widgets/pictures.h"
#include "gif_writer.h"
#include "art.h"
#include "support/fifo_release.h"
#include "support/large_photo.h"
#include "support/picture_bombs.h"
#include "support/short_memory.h"
#include "startup/main_entry.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

class PicturesTest : public test::WindowTest {
 protected:
  QString SavePng(const QString& name, QSize size, QColor fill) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    const QString path = PathOf(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  // How ExpectEveryReader is to find a picture read.
  struct Reading {
    bool refused = false;
    // How far the peak resident memory may grow while a reader runs, beyond
    // the picture LoadPicture and LoadPictureImage draw whole (0: not checked).
    int64_t maxGrowth = 0;
    // The picture's own size, when it is large: LoadPicture and
    // LoadPictureImage draw it whole, and refuse it when that would take
    // more than 128 MB. Unset: small.
    QSize own;
    // The file is the bytes followed by zeros up to this size; IsPicture,
    // which gets bytes, is not asked (0: the file is the bytes).
    qint64 paddedTo = 0;
  };

  // Reads the bytes, saved as a downloaded picture is, with every reader: each
  // one accepts them (draws them) or refuses them as a file that is no picture,
  // the control keeping its picture; the peak resident memory may grow by
  // less than maxGrowth (0: not checked).
  void ExpectEveryReader(const QByteArray& bytes, bool refused, int64_t maxGrowth) {
    ExpectEveryReader(bytes, Reading{refused, maxGrowth, QSize(), 0});
  }
  void ExpectEveryReader(const QByteArray& bytes, const Reading& r) {
    ImageBox box;
    box.resize(132, 70);
    QPixmap kept(1, 1);
    kept.fill(Qt::green);
    WriteFileBytes(QStringLiteral("100.png"), bytes);
    const QString path = PathOf(QStringLiteral("100.png"));
    if (r.paddedTo > 0) {
      QFile file(path);
      ASSERT_TRUE(file.resize(r.paddedTo));  // a sparse file: the zeros take no disk
    }
    const std::string drawnInBox = "drawn 132 x 70";
    // What a reader makes of the file: what it drew, "no", or the error it raised.
    const auto intoBox = [&](auto load) {
      return [&, load] {
        if (!load()) return std::string("no");
        const QSize s = box.picture().size();
        return "drawn " + std::to_string(s.width()) + " x " + std::to_string(s.height());
      };
    };
    // The two readers that draw the picture whole hold it: 4 bytes a pixel.
    const int64_t whole = r.own.isValid() ? 4 * int64_t(r.own.width()) * r.own.height() : 0;
    const bool wholeRefused = r.refused || whole > (int64_t(128) << 20);
    const auto asRead = [](const QImage& image) {
      if (image.isNull()) return std::string("null");
      const bool drawable = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
      return drawable ? std::string("read") : "read as format " + std::to_string(int(image.format()));
    };
    struct Way {
      const char* name;
      std::function<std::string()> read;
      std::string accepted, refused;
      bool refuses;
      int64_t holds;  // the picture it draws, held beside what decoding takes
    };
    const std::string loadError = "999 Error loading picture " + path.toStdString();
    const std::string invalid = "481 Invalid picture";
    std::vector<Way> ways{
        {"LoadPicture", [&] { return asRead(LoadPicture(path).toImage()); }, "read", invalid, wholeRefused, whole},
        {"LoadPictureImage", [&] { return asRead(LoadPictureImage(path)); }, "read", invalid, wholeRefused, whole},
        {"LoadImageStretch", intoBox([&] { return LoadImageStretch(path, box), true; }), drawnInBox, loadError, r.refused, 0},
        {"LoadImageFit", intoBox([&] { return LoadImageFit(path, box), true; }), drawnInBox, loadError, r.refused, 0},
        {"LoadImageStretchIfPicture", intoBox([&] { return LoadImageStretchIfPicture(path, box); }), drawnInBox, "no",
         r.refused, 0},
        {"LoadImageFitIfPicture", intoBox([&] { return LoadImageFitIfPicture(path, box); }), drawnInBox, "no", r.refused,
         0},
    };
    if (r.paddedTo == 0)
      ways.insert(ways.begin(), Way{"IsPicture", [&] { return std::string(IsPicture(bytes) ? "yes" : "no"); }, "yes",
                                    "no", r.refused, 0});
    for (const Way& w : ways) {
      SCOPED_TRACE(w.name);
      box.setPicture(kept);
      std::string outcome;
      const int64_t grown = test::PeakGrowth([&] {
        try {
          outcome = w.read();
        } catch (const KioskError& e) {
          outcome = std::to_string(e.number()) + " " + e.description().toStdString();
        }
      });
      EXPECT_EQ(outcome, w.refuses ? w.refused : w.accepted);
      if (r.refused) {
        EXPECT_EQ(box.picture().cacheKey(), kept.cacheKey()) << "the control keeps its picture";
      }
      if (r.maxGrowth == 0) continue;
      if (grown < 0) GTEST_SKIP() << "the kernel does not reset the peak resident memory (/proc/self/clear_refs)";
#if defined(__SANITIZE_ADDRESS__)
      // AddressSanitizer's shadow and quarantine grow with what is allocated.
      if (!r.refused) continue;
#endif
      const int64_t limit = r.maxGrowth + (w.refuses ? 0 : w.holds);
      EXPECT_LT(grown, limit) << "peak resident memory grew by " << grown / (1 << 20) << " MB, the limit "
                              << limit / (1 << 20) << " MB";
    }
  }

  // The file ExpectEveryReader read, stretched into a 160 x 120 box on
  // white: each quarter shows its colour (a transparent one white) at its
  // middle, the right way up and the right way round.
  void ExpectQuarters(const test::Quarters& q, int tolerance = 12) {
    ImageBox box;
    box.resize(160, 120);
    ASSERT_TRUE(LoadImageStretchIfPicture(PathOf(QStringLiteral("100.png")), box));
    const QImage shown = box.picture().toImage();
    struct Quarter {
      const char* name;
      QPoint at;
      QRgb colour;
    };
    for (const Quarter& quarter : {Quarter{"top left", {40, 30}, q.topLeft}, Quarter{"top right", {120, 30}, q.topRight},
                                   Quarter{"bottom left", {40, 90}, q.bottomLeft},
                                   Quarter{"bottom right", {120, 90}, q.bottomRight}}) {
      const QColor expected = qAlpha(quarter.colour) == 0 ? QColor(Qt::white) : QColor(quarter.colour);
      const QColor got = shown.pixelColor(quarter.at);
      EXPECT_TRUE(test::Near(got, expected, tolerance))
          << quarter.name << ": " << got.name().toStdString() << ", not " << expected.name().toStdString();
    }
  }
};

// Quarters of four colours, of four greys (as grey pictures hold them), and
// of three colours and a transparent quarter.
constexpr test::Quarters kColours{qRgb(220, 30, 30), qRgb(30, 160, 40), qRgb(40, 60, 210), qRgb(240, 200, 20)};
constexpr test::Quarters kGreys{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(64, 64, 64), qRgb(190, 190, 190)};
constexpr test::Quarters kWithHole{qRgb(220, 30, 30), qRgb(30, 160, 40), qRgb(40, 60, 210), qRgba(0, 0, 0, 0)};
constexpr test::Quarters kGreyHole{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(64, 64, 64), qRgba(0, 0, 0, 0)};
// Only the bottom right quarter, the rest transparent.
constexpr test::Quarters kCornerOnly{qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0), qRgb(240, 200, 20)};
constexpr QRgb kDeltaGround = qRgb(90, 20, 120);

TEST(FitRectTest, DrawnSizeRoundsFirstThenTheMargins) {
  struct Row {
    QSize picture, box;
    QRect drawn;
  };
  for (const Row& r : {
           Row{{100, 100}, {200, 100}, {50, 0, 100, 100}},  // square into a wide box
           Row{{300, 100}, {100, 100}, {0, 34, 100, 33}},   // 33.33 -> 33, then 33.5 -> 34
           Row{{100, 300}, {100, 100}, {34, 0, 33, 100}},
           Row{{200, 100}, {101, 100}, {0, 25, 101, 50}},   // 50.5 -> 50 (even), (100 - 50) / 2 = 25
           Row{{640, 480}, {640, 480}, {0, 0, 640, 480}},
       })
    EXPECT_EQ(FitRect(r.picture, r.box), r.drawn) << r.picture.width() << "x" << r.picture.height();
}

TEST_F(PicturesTest, FitLeavesWhiteMarginsAndStretchFillsTheControl) {
  const QString red = SavePng(QStringLiteral("red.png"), {300, 100}, Qt::red);
  ImageBox image;
  image.resize(100, 100);
  LoadImageFit(red, image);
  QImage fitted = image.picture().toImage();
  ASSERT_EQ(fitted.size(), QSize(100, 100));
  EXPECT_EQ(fitted.pixelColor(50, 10), QColor(Qt::white));
  EXPECT_EQ(fitted.pixelColor(50, 50), QColor(Qt::red));
  EXPECT_EQ(fitted.pixelColor(50, 90), QColor(Qt::white));

  LoadImageStretch(red, image);
  const QImage stretched = image.picture().toImage();
  for (const QPoint p : {QPoint(0, 0), QPoint(50, 10), QPoint(99, 99)}) EXPECT_EQ(stretched.pixelColor(p), QColor(Qt::red));
}

TEST_F(PicturesTest, AnUndecodableFileReachesTheCallersErrorHandling) {
  WriteFileBytes(QStringLiteral("broken.png"), "not a picture");
  ImageBox image;
  image.resize(10, 10);
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Init_Form"), ErrorPolicy::Log());
  const QString path = PathOf(QStringLiteral("broken.png"));
  s(3, [&] { LoadImageFit(path, image); });
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(image.picture().isNull()) << "the control keeps its picture";
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("e)frmMain->Init_Form[Erl:=3, Eno:=999]"),
                                     QStringLiteral("   Error loading picture ") + path}));
}

// A skin or menu picture that is a FIFO (opening it to read waits for a
// writer) is no picture: every loader gives up at once, as for a file that
// cannot be decoded, and the control keeps its picture.
TEST_F(PicturesTest, AFifoAsAPictureIsNoPictureAndNothingWaits) {
  const QString path = PathOf(QStringLiteral("0001.gif"));
  ImageBox image;
  image.resize(10, 10);
  struct Row {
    const char* loader;
    std::function<bool()> load;  // false: no picture, raised or returned
  };
  const auto raises = [](const std::function<void()>& f) {
    try {
      f();
      return true;
    } catch (const KioskError&) {
      return false;
    }
  };
  const Row rows[] = {
      {"LoadPicture", [&] { return raises([&] { LoadPicture(path); }); }},
      {"LoadPictureImage", [&] { return raises([&] { LoadPictureImage(path); }); }},
      {"LoadPictureGdip", [&] { return raises([&] { LoadPictureGdip(path, 10, 10, Qt::white, true); }); }},
      {"LoadImageStretch", [&] { return raises([&] { LoadImageStretch(path, image); }); }},
      {"LoadImageFitIfPicture", [&] { return LoadImageFitIfPicture(path, image); }},
      {"LoadImageStretchIfPicture", [&] { return LoadImageStretchIfPicture(path, image); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.loader);
    test::FifoRelease fifo({path});
    ASSERT_TRUE(fifo.ok());
    EXPECT_FALSE(r.load());
    EXPECT_FALSE(fifo.released()) << "it waited on the FIFO for " << fifo.elapsed() << " ms";
    EXPECT_TRUE(image.picture().isNull());
  }
}

// A 48-megapixel photo within the download cap is decoded at the size it is
// drawn: it counts as a picture, and every way of loading draws it, stretched
// or fitted, at the control's size. So is a progressive one of nearly 8 MB,
// the costliest photo a store sends.
TEST_F(PicturesTest, ALargePhotoIsDecodedAtTheSizeItIsDrawn) {
  const QByteArray& photo = test::LargePhoto();
  ASSERT_FALSE(photo.isEmpty());
  EXPECT_LT(photo.size(), 8 << 20);
  const QByteArray& noisy = test::NoisyProgressivePhoto();
  ASSERT_FALSE(noisy.isEmpty());
  EXPECT_LT(noisy.size(), kPictureCap);
  ImageBox box;
  box.resize(245, 163);
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "noisy progressive photo" : "plain photo");
    const QByteArray& bytes = progressive ? noisy : photo;
    EXPECT_TRUE(IsPicture(bytes));
    WriteFileBytes(QStringLiteral("100.png"), bytes);  // named as the downloaded pictures are
    const QString path = PathOf(QStringLiteral("100.png"));
    struct Way {
      const char* name;
      std::function<bool()> load;
      bool fit;
    };
    const std::vector<Way> ways{
        {"LoadImageStretch", [&] { return LoadImageStretch(path, box), true; }, false},
        {"LoadImageFit", [&] { return LoadImageFit(path, box), true; }, true},
        {"LoadImageStretchIfPicture", [&] { return LoadImageStretchIfPicture(path, box); }, false},
        {"LoadImageFitIfPicture", [&] { return LoadImageFitIfPicture(path, box); }, true},
    };
    for (const Way& w : ways) {
      SCOPED_TRACE(w.name);
      box.setPicture(QPixmap());
      bool drawn = false;
      try {
        drawn = w.load();
      } catch (const KioskError& e) {
        ADD_FAILURE() << e.number() << " " << e.what();
      }
      ASSERT_TRUE(drawn);
      const QImage shown = box.picture().toImage();
      ASSERT_EQ(shown.size(), QSize(245, 163));
      // Fitted, 4:3 in 245 x 163 is 217 x 163 at x = 14: white bands left and right.
      EXPECT_TRUE(test::Near(shown.pixelColor(5, 80), w.fit ? QColor(Qt::white) : QColor(Qt::red)) || progressive);
      if (progressive) {
        EXPECT_FALSE(test::Near(shown.pixelColor(120, 80), Qt::white)) << "the photo is drawn";
        continue;
      }
      EXPECT_TRUE(test::Near(shown.pixelColor(40, 80), Qt::red));
      EXPECT_TRUE(test::Near(shown.pixelColor(200, 80), Qt::blue));
      EXPECT_TRUE(test::Near(shown.pixelColor(240, 80), w.fit ? QColor(Qt::white) : QColor(Qt::blue)));
    }
  }
  // What truly is no picture still is none.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("not a picture"), QByteArray("<html><body>점검</body></html>"),
                                  photo.left(100)})
    EXPECT_FALSE(IsPicture(bytes)) << bytes.left(20).toStdString();
}

// A picture whose header claims more pixels than the cap, or a JPEG that
// would hold more than libjpeg's memory limit, is refused before it is
// decoded; a JPEG whose scans pass the scan cap or the block budget is
// refused when it reaches either, having cost no more than an accepted one.
// Every reader refuses them exactly as a file that is no picture. Each
// refused file is 155 bytes to 1.2 MB; decoded, the JPEGs would hold their
// claimed size's coefficients (0.8 to 1.2 GB at 20000 x 20000, 96 MB one
// row over 8000 x 6000) or take seconds. The same makers' files of a small
// size are pictures.
TEST_F(PicturesTest, APictureOverThePixelScanOrBlockCapIsRefused) {
  struct Row {
    const char* name;
    QByteArray bytes;
    bool refused;
    int64_t maxGrowth = 16 << 20;
  };
  // A JPEG refused once its scans reach the scan cap or the block budget has
  // held its coefficients by then: those of a grey 8000 x 6000, 96 MB.
  const int64_t heldUntilRefused = 8000 * 6000 * 2 + (16 << 20);
  const std::vector<Row> rows{
      {"progressive grey JPEG claiming 20000 x 20000", test::ProgressiveJpegClaiming({20000, 20000}, false), true},
      {"progressive colour JPEG claiming 20000 x 20000", test::ProgressiveJpegClaiming({20000, 20000}, true), true},
      {"black PNG of 20000 x 20000", test::BlackPng({20000, 20000}), true},
      {"progressive grey JPEG claiming 8000 x 6001", test::ProgressiveJpegClaiming({8000, 6001}, false), true},
      // Within the pixel cap, but each scan a pass over 48 megapixels (seconds
      // for some hundreds; 8 MB hold hundreds of thousands).
      {"progressive grey JPEG claiming 8000 x 6000 with 200 more scans",
       test::ProgressiveJpegWithScans({8000, 6000}, 200), true, heldUntilRefused},
      {"progressive grey JPEG of 16 x 16 with 50 more scans", test::ProgressiveJpegWithScans({16, 16}, 50), false},
      // Within the pixel and scan caps: four components held whole (384 MB),
      // or each scan a costly pass (seconds in all) in 1 to 110 KB.
      {"progressive CMYK JPEG claiming 8000 x 6000", test::ProgressiveCmykJpeg({8000, 6000}), true},
      {"progressive grey JPEG claiming 8000 x 6000 of 99 refinement scans", test::RefiningJpeg({8000, 6000}, 99), true, heldUntilRefused},
      // 1.4 times the block budget: an accepted JPEG of such scans would
      // cost more than the noisy progressive photo (21 of them cost 0.7 times
      // it), and each further scan takes 750,000 blocks more.
      {"progressive grey JPEG claiming 8000 x 6000 of 30 refinement scans", test::RefiningJpeg({8000, 6000}, 30), true,
       heldUntilRefused},
      {"arithmetic-coded JPEG claiming 8000 x 6000 of 99 scans without data", test::ArithmeticJpeg({8000, 6000}, 99),
       true},
      {"the same refinement scans, each after bytes that are no segment",
       test::WithJunkBeforeScans(test::RefiningJpeg({8000, 6000}, 99)), true, heldUntilRefused},
      {"progressive grey JPEG claiming 8000 x 6000 of 99 AC scans with a restart after every block",
       test::RestartingJpeg({8000, 6000}, 99), true, heldUntilRefused},
      {"progressive CMYK JPEG of 16 x 16", test::ProgressiveCmykJpeg({16, 16}), false},
      {"progressive grey JPEG of 16 x 16 of 99 AC scans with restarts", test::RestartingJpeg({16, 16}, 99), false},
      {"refinement scans of 16 x 16, each after bytes that are no segment",
       test::WithJunkBeforeScans(test::RefiningJpeg({16, 16}, 99)), false},
      {"progressive grey JPEG of 16 x 16 of 99 refinement scans", test::RefiningJpeg({16, 16}, 99), false},
      // No arithmetic-coded JPEG is read, whatever its size: web browsers
      // read none, so no store serves one.
      {"arithmetic-coded JPEG of 16 x 16 of 99 scans", test::ArithmeticJpeg({16, 16}, 99), true},
      {"progressive colour JPEG of 16 x 16, as written", test::ProgressiveJpegClaiming({16, 16}, true), false},
      {"black PNG of 300 x 200", test::BlackPng({300, 200}), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.bytes.isEmpty());
    ASSERT_LT(r.bytes.size(), kPictureCap);
    ExpectEveryReader(r.bytes, r.refused, r.refused ? r.maxGrowth : 0);
  }
}

// A picture the header's size does not bound: a PNG's text (which a decoder
// would inflate and keep beside the picture: 45 MB of text in 60 KB here,
// hundreds of MB in a larger file) is never read, and the picture is drawn;
// so is a PNG whose image data inflates far past its rows, or a GIF whose
// LZW data walks more pixels than its frame (some 2,500 per byte), for
// decoding stops at the last row. A GIF whose frame reaches past the pixel
// cap is refused. Read to the end, each would take seconds or hundreds of MB.
TEST_F(PicturesTest, APictureIsBoundedByWhatTheDecoderWouldWalkNotOnlyByItsHeader) {
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::darkCyan);
  QString error;
  const skin::Registry skins = skin::AllPictures();
  const auto largest = std::max_element(skins.begin(), skins.end(), [](const skin::Picture& a, const skin::Picture& b) {
    return int64_t(a.size.width()) * a.size.height() < int64_t(b.size.width()) * b.size.height();
  });
  ASSERT_NE(largest, skins.end());
  ASSERT_TRUE(skin::WriteGif(skin::Render(*largest), PathOf(QStringLiteral("skin.gif")), &error)) << error.toStdString();
  struct Row {
    const char* name;
    QByteArray bytes;
    bool refused;
    int64_t maxGrowth = 16 << 20;
  };
  const std::vector<Row> rows{
      {"PNG of 16 x 16 with 6 zTXt chunks of 7.5 MB of text", test::PngWithText(small, "zTXt", 6, 7'500'000), false},
      {"PNG of 16 x 16 with 6 compressed iTXt chunks of 7.5 MB", test::PngWithText(small, "iTXt", 6, 7'500'000), false},
      // Plain text takes no inflating, only keeping: 7.5 MB if it were read.
      {"PNG of 16 x 16 with 5 tEXt chunks of 1.5 MB of text", test::PngWithText(small, "tEXt", 5, 1'500'000), false,
       4 << 20},
      // Rows past the last are never inflated, so they cost nothing.
      {"black PNG of 1000 x 16 whose data runs 20,000 rows on", test::BlackPng({1000, 16}, 20'000), false},
      // Only the frame's pixels are decoded, whatever the data walks.
      {"GIF of 1 x 1 whose data walks 100,000,000 pixels", test::GifWalking({1, 1}, {1, 1}, 100'000'000), false},
      {"GIF of 1 x 1 with a frame of 20000 x 20000", test::GifWalking({1, 1}, {20000, 20000}, 1000), true},
      {"GIF of 300 x 200 whose data walks its frame", test::GifWalking({300, 200}, {300, 200}, 60'000), false},
      {"GIF of our own skin, written with giflib", FileBytes(QStringLiteral("skin.gif")), false},
      // A read decodes the first frame only: what follows it costs nothing.
      {"GIF of 300 x 200 whose second frame walks 100,000,000 pixels",
       test::GifWalking({300, 200}, {300, 200}, 60'000).chopped(1) +
           test::GifWalking({300, 200}, {1, 1}, 100'000'000).mid(19),
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.bytes.isEmpty());
    ASSERT_LT(r.bytes.size(), kPictureCap);
    ExpectEveryReader(r.bytes, r.refused, r.maxGrowth);
  }
}

// A picture is read no further than its pixels can need. A GIF's frame: a
// 12-bit code a pixel and a clear code before them, the sub-blocks' lengths
// and the rest of the last sub-block, and never past its last pixel. A
// run-length BMP: runs of one pixel (2 bytes a pixel), an end of line a row
// and the end of the bitmap; and a run past its row's end steps none of the
// pixels it passes. A PNG's palette or its transparency: refused unread past
// 4 KB (a palette holds at most 768 bytes, its transparency 256). What is
// read is counted by the device, what is stepped through by the decoder.
// giflib read the 8 MB of clear codes to the end, resetting its table at
// each one (11.4 s at every draw); the runs were stepped pixel by pixel (1.4
// to 2.2 s for the 16 x 16 one); libpng took a palette of 7.9 MB in 71 s.
TEST_F(PicturesTest, APictureIsReadNoFurtherThanItsPixelsNeed) {
  struct Row {
    std::string name;
    std::function<QByteArray()> make;
    bool refused;
    qint64 maxRead;     // bytes taken from the device, at most
    int64_t maxPixels;  // source pixels stepped through, at most
    bool quarters;      // drawn in quarters of kColours
    QSize own = {};     // set when too large to draw whole
  };
  const QSize square(1000, 1000);
  const int64_t pixels = int64_t(square.width()) * square.height();
  // 1.5 bytes a pixel and a length byte every 255, and some to spare.
  const qint64 gifRead = pixels * 3 / 2 * 256 / 255 + 1024;
  const qint64 bmpRead = 2 * pixels + 2 * square.height() + 2 + 1024;
  // Runs past each row's end up to 2 bytes a pixel in all: 4 runs make a
  // row of 1000, its end of line 2 bytes.
  const qint64 pastRowEnd = square.width() - 4;
  // A row of 999 is stored padded to 1000 pixels, which an encoder may code
  // as pixels: the cap pays for them, and no more.
  const QSize odd(999, 1000);
  const int64_t oddPixels = int64_t(odd.width()) * odd.height();
  const std::vector<Row> rows{
      {"GIF of 1000 x 1000 whose data is 8 MB of clear codes and then its pixels",
       [&] { return test::ClearCodeGif(square, kColours, (kPictureCap - 900'000) * 8 / 3 * 255 / 256, 1); }, true,
       gifRead, pixels, false},
      {"GIF of 1000 x 1000 of three clear codes before each pixel: 12 bits a pixel",
       [&] { return test::ClearCodeGif(square, kColours, 0, 3); }, false, gifRead, pixels, true},
      {"GIF of 300 x 200 whose data runs on 100,000,000 pixels past its last",
       [] { return test::GifWalking({300, 200}, {300, 200}, 100'000'000); }, false, 2048, 300 * 200, false},
      // What the frame does not cover is left transparent, not stepped.
      {"GIF of an 8000 x 6000 screen whose frame is 1 x 1", [] { return test::GifWalking({8000, 6000}, {1, 1}, 1); },
       false, 1024, 1, false, {8000, 6000}},
      {"GIF of an 8000 x 6000 screen whose frame is a column of 1 x 6000",
       [] { return test::GifWalking({8000, 6000}, {1, 6000}, 6000); }, false, 1024, 6000, false, {8000, 6000}},
      {"RLE8 BMP of 16 x 16 with 8 MB of runs past its rows' ends",
       [] { return test::QuartersBmp({16, 16}, kColours, {8, true, false, (kPictureCap - 1024) / 32 - 8}); }, true,
       1024, 256, false},
      // Each pixel is stepped twice: set by its run, then put with its row.
      {"RLE8 BMP of 1000 x 1000 with runs past its rows' ends to 2 bytes a pixel",
       [&] { return test::QuartersBmp(square, kColours, {8, true, false, pastRowEnd}); }, false, bmpRead, 2 * pixels,
       true},
      {"the same with one run more a row",
       [&] { return test::QuartersBmp(square, kColours, {8, true, false, pastRowEnd + 1}); }, true, bmpRead,
       2 * pixels, false},
      {"RLE8 BMP of 999 x 1000 with runs past its rows' ends to 2 bytes a pixel of its padded width",
       [&] { return test::QuartersBmp(odd, kColours, {8, true, false, pastRowEnd}); }, false, bmpRead, 2 * oddPixels,
       true},
      {"the same with one run more a row",
       [&] { return test::QuartersBmp(odd, kColours, {8, true, false, pastRowEnd + 1}); }, true, bmpRead,
       2 * oddPixels, false},
      {"palette PNG of 16 x 16 whose palette chunk is 1 MB",
       [] { return test::WithChunkGrown(test::QuartersPng({16, 16}, kWithHole, {3, 8}), "PLTE", 1 << 20); }, true, 1024,
       256, false},
      {"palette PNG of 16 x 16 whose transparency chunk is 1 MB",
       [] { return test::WithChunkGrown(test::QuartersPng({16, 16}, kWithHole, {3, 8}), "tRNS", 1 << 20); }, true, 1024,
       256, false},
      {"PNG of 16 x 16 whose image data follows 8 MB of empty image data chunks",
       [] { return test::WithImageDataSplit(test::QuartersPng({16, 16}, kColours, {}), 1 << 20, (kPictureCap - 4096) / 12); },
       true, 80 << 10, 256, false},
      {"PNG of 1000 x 1000 whose image data comes a byte a chunk",
       [&] { return test::WithImageDataSplit(test::QuartersPng(square, kColours, {}), 1, 0); }, false, kPictureCap, pixels,
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QByteArray bytes = r.make();
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_LT(bytes.size(), kPictureCap);
    test::CountingBuffer in(bytes);
    DecodeWork work;
    QSize source;
    const QImage tile = DecodePicture(in, [](const QSize&) { return QSize(132, 70); }, &source, &work);
    EXPECT_EQ(tile.isNull(), r.refused);
    EXPECT_LE(in.bytesRead(), r.maxRead) << "of " << bytes.size();
    EXPECT_LE(work.pixels, r.maxPixels);
    ExpectEveryReader(bytes, Reading{r.refused, 16 << 20, r.own, 0});
    if (r.quarters) ExpectQuarters(kColours);
  }
}

// An encoder may code each row of a run-length BMP to its stored width (its
// bytes rounded up to 32 bits), the padding as pixels: a BMP 1 or 2 pixels
// wide, or a noisy one whose width is no multiple of 4 (of 8 in RLE4), then
// takes more than 2 bytes a pixel of its own width, and was refused (a
// 1 x 600 one some 3,600 bytes of runs against 2,402). Runs, or absolute
// runs padded to 16 bits: the pixels are those coded, the padding's left out.
TEST(RunLengthBmpTest, RowsCodedToTheirStoredWidthAreDrawn) {
  struct Row {
    const char* name;
    int bits;
    QSize size;
    bool absolute;
  };
  const std::vector<Row> rows{
      {"RLE8, 1 x 600, runs", 8, {1, 600}, false},
      {"RLE8, 2 x 600, runs", 8, {2, 600}, false},
      {"RLE8, 97 x 61 of noise, runs", 8, {97, 61}, false},
      {"RLE8, 97 x 61 of noise, absolute runs", 8, {97, 61}, true},
      {"RLE4, 1 x 600, runs", 4, {1, 600}, false},
      {"RLE4, 97 x 61 of noise, runs", 4, {97, 61}, false},
      {"RLE4, 93 x 61 of noise, absolute runs", 4, {93, 61}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<QRgb> palette = test::RunLengthPalette(r.bits);
    const auto index = [&](int x, int y) {
      return int(((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) >> 7) % int(palette.size());
    };
    const QByteArray bytes = test::PaddedRunLengthBmp(r.size, r.bits, r.absolute, index);
    EXPECT_TRUE(IsPicture(bytes));
    test::CountingBuffer in(bytes);
    QSize source;
    const QImage got = DecodePicture(in, [](const QSize&) { return QSize(); }, &source);
    EXPECT_EQ(got.size(), r.size) << bytes.size() << " bytes";
    if (got.size() != r.size) continue;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x)
        if (got.pixel(x, y) != palette[size_t(index(x, y))]) {
          ADD_FAILURE() << "first differing pixel (" << x << ", " << y << "): " << std::hex << got.pixel(x, y)
                        << ", not " << palette[size_t(index(x, y))];
          y = got.height();
          break;
        }
  }
}

// A run-length BMP steps each pixel of its rows once, to put it into the
// picture, and each pixel a run sets inside its row; a run past the row's
// end steps none of the pixels it passes (254,000,000 of them here), and a
// row no run reaches (after a delta, or an end of the bitmap at once) is put
// all the same. Stepped pixel by pixel, such runs took 2.5 s in an 8 MB file.
TEST(RunLengthBmpTest, EachPixelOfItsRowsIsSteppedOnceAndNoneOfARunPastTheirEnd) {
  const QSize square(1000, 1000);
  const int64_t pixels = int64_t(square.width()) * square.height();
  struct Row {
    const char* name;
    QByteArray bytes;
    int64_t stepped;
  };
  const std::vector<Row> rows{
      {"RLE8 BMP of 1000 x 1000 whose data is an end of the bitmap", test::EndedRunLengthBmp(square), pixels},
      {"RLE8 BMP of 1000 x 1000 of runs past its rows' ends to 2 bytes a pixel",
       test::QuartersBmp(square, kColours, {8, true, false, square.width() - 4}), 2 * pixels},
      {"RLE8 BMP of 301 x 201 whose deltas leave all but its top right quarter",
       test::DeltaBmp({301, 201}, kDeltaGround, kColours.topRight), 301 * 201 + 151 * 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::CountingBuffer in(r.bytes);
    DecodeWork work;
    QSize source;
    EXPECT_FALSE(DecodePicture(in, [](const QSize&) { return QSize(132, 70); }, &source, &work).isNull());
    EXPECT_EQ(work.pixels, r.stepped);
  }
}

// A reader holds and decodes what it draws, no more: a picture too large to
// draw at its own size is refused before libjpeg holds its coefficients
// (137 MB for 3 s, without that check); the download check draws at most the
// larger screen's 1080 x 960 (at four times that each way a 48 MP photo's
// check held 54 MB more); a tile of a 48 MP photo is decoded at the smallest
// eighth of it that covers the tile (at 1/1 it took 0.33 to 0.54 s).
TEST_F(PicturesTest, AReaderHoldsAndDecodesWhatItDrawsNoMore) {
  WriteFileBytes(QStringLiteral("100.png"), test::ProgressiveJpegClaiming({8000, 6000}, true));
  std::string outcome;
  const int64_t held = test::PeakGrowth([&] {
    try {
      LoadPictureImage(PathOf(QStringLiteral("100.png")));
      outcome = "read";
    } catch (const KioskError& e) {
      outcome = std::to_string(e.number()) + " " + e.description().toStdString();
    }
  });
  if (held < 0) GTEST_SKIP() << "the kernel does not reset the peak resident memory (/proc/self/clear_refs)";
  EXPECT_EQ(outcome, "481 Invalid picture") << "192 MB at its own size";
  EXPECT_LT(held, 16 << 20) << "peak resident memory grew by " << held / (1 << 20) << " MB";

  const QByteArray& photo = test::LargePhoto();
  ASSERT_FALSE(photo.isEmpty());
  bool picture = false;
  const int64_t checked = test::PeakGrowth([&] { picture = IsPicture(photo); });
  EXPECT_TRUE(picture);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(checked, 8 << 20) << "peak resident memory grew by " << checked / (1 << 20) << " MB";
#endif

  struct Drawn {
    QSize size;
    int64_t decoded;  // the smallest eighth of 8000 x 6000 that covers it
  };
  for (const Drawn& d :
       {Drawn{{132, 70}, 1000 * 750}, Drawn{{1080, 810}, 2000 * 1500}, Drawn{{4001, 3000}, 5000 * 3750}}) {
    SCOPED_TRACE(std::to_string(d.size.width()) + " x " + std::to_string(d.size.height()));
    test::CountingBuffer in(photo);
    DecodeWork work;
    QSize source;
    const QImage image = DecodePicture(in, [&](const QSize&) { return d.size; }, &source, &work);
    EXPECT_EQ(image.size(), d.size);
    EXPECT_EQ(work.pixels, d.decoded);
  }
}

// The GIF decoder has giflib read the frame's codes and makes the pixels with
// a string table of its own: they are the pixels giflib's own reader makes,
// for GIFs its encoder writes of every LZW code size (2 to 8), of noise
// (whose table fills and is cleared again and again) and of gradients (long
// strings), interlaced or not, with a frame offset into its screen or past
// it, with a transparent colour; and for data that encoder does not write: a
// table filled and never cleared (codes then make no entries), and clear
// codes between the pixels.
TEST(GifDecoderTest, ThePixelsAreThoseOfGiflibsOwnReader) {
  struct Row {
    std::string name;
    QByteArray gif;
  };
  const auto noise = [](int colours) {
    return [colours](int x, int y) {
      return int(((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) >> 7) % colours;
    };
  };
  const auto gradient = [](int colours) { return [colours](int x, int y) { return (x / 3 + y / 5) % colours; }; };
  const auto paletteOf = [](int colours, int transparent = -1) {
    std::vector<QRgb> palette;
    for (int i = 0; i < colours; ++i)
      palette.push_back(i == transparent ? qRgba(0, 0, 0, 0) : qRgb(i, 255 - i, (i * 7) & 255));
    return palette;
  };
  std::vector<Row> rows;
  for (int bits = 1; bits <= 8; ++bits) {
    const int colours = 1 << bits;
    const std::string code = " of " + std::to_string(colours) + " colours (code size " + std::to_string(std::max(bits, 2)) + ")";
    rows.push_back(
        {"noise" + code, test::IndexedGif({160, 120}, {0, 0, 160, 120}, paletteOf(colours), false, noise(colours))});
    rows.push_back({"gradient, interlaced" + code,
                    test::IndexedGif({161, 97}, {0, 0, 161, 97}, paletteOf(colours), true, gradient(colours))});
  }
  rows.push_back({"noise in a frame offset into its screen, with a transparent colour",
                  test::IndexedGif({120, 90}, {17, 9, 80, 61}, paletteOf(16, 3), false, noise(16))});
  rows.push_back({"interlaced gradient in a frame reaching past its screen",
                  test::IndexedGif({50, 40}, {30, 20, 60, 50}, paletteOf(16), true, gradient(16))});
  rows.push_back({"a table that fills with the pixels' codes and is never cleared",
                  test::ClearCodeGif({100, 50}, kColours, 1, 0)});
  rows.push_back({"a table filled by long strings and never cleared",
                  test::GifWalking({3000, 3000}, {3000, 3000}, 9'000'000)});
  rows.push_back({"clear codes before and between the pixels", test::ClearCodeGif({100, 50}, kColours, 1000, 2)});
  rows.push_back({"code size 1, its table filled and never cleared",
                  test::ClearCodeGif({100, 50}, {kColours.topLeft, kColours.topRight, kColours.topRight, kColours.topLeft},
                                     1, 0, 1)});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.gif.isEmpty());
    const QImage expected = test::GiflibFirstFrame(r.gif).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(expected.isNull()) << "giflib reads it";
    test::CountingBuffer in(r.gif);
    QSize source;
    const QImage got = DecodePicture(in, [](const QSize&) { return QSize(); }, &source)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(got.size(), expected.size());
    if (got == expected) continue;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x)
        if (got.pixel(x, y) != expected.pixel(x, y)) {
          ADD_FAILURE() << "first differing pixel (" << x << ", " << y << "): " << std::hex << got.pixel(x, y) << ", not "
                        << expected.pixel(x, y);
          y = got.height();
          break;
        }
  }
}

// Every layout of a picture within the pixel cap is drawn, the right way up
// and round, holding little more than the picture drawn and a row: any
// depth, palette, grey, alpha or interlacing of a PNG (its ancillary chunks
// passed over); a GIF whose first frame is to be restored to the picture
// before it, which a decoder that draws every frame keeps a copy of; BMPs
// stored bottom-up or top-down, run-length coded or in bit fields. Decoded
// whole at their own size and then converted or scaled, the large ones
// would take 200 to 400 MB.
TEST_F(PicturesTest, APictureOfAnyLayoutWithinThePixelCapIsDrawnInLittleMemory) {
  using test::BmpLayout;
  using test::PngLayout;
  struct Row {
    const char* name;
    std::function<QByteArray()> make;  // made when its row runs: the large BMPs are 144 MB each
    QSize size;
    test::Quarters colours;
  };
  const QSize cap(8000, 6000), square(5792, 5792);  // the square: the largest within 128 MB drawn whole
  const std::vector<Row> rows{
      {"16-bit grey PNG", [&] { return test::QuartersPng(square, kGreys, PngLayout{0, 16}); }, square, kGreys},
      {"16-bit grey PNG, interlaced", [&] { return test::QuartersPng(square, kGreys, PngLayout{0, 16, true}); }, square,
       kGreys},
      {"16-bit RGBA PNG with an iCCP and an sPLT chunk",
       [] {
         return test::QuartersPng({4096, 4095}, kWithHole,
                                  PngLayout{6, 16, false, {{"iCCP", test::IccpData()}, {"sPLT", test::SpltData(4096)}}});
       },
       {4096, 4095}, kWithHole},
      {"grey PNG", [&] { return test::QuartersPng(cap, kGreys, PngLayout{0, 8}); }, cap, kGreys},
      {"palette PNG with a transparent quarter", [&] { return test::QuartersPng(cap, kWithHole, PngLayout{3, 8}); }, cap,
       kWithHole},
      {"interlaced RGB PNG", [&] { return test::QuartersPng(cap, kColours, PngLayout{2, 8, true}); }, cap, kColours},
      {"16-bit RGB PNG", [&] { return test::QuartersPng(cap, kColours, PngLayout{2, 16}); }, cap, kColours},
      {"grey and alpha PNG", [] { return test::QuartersPng({301, 201}, kGreyHole, PngLayout{4, 8}); }, {301, 201},
       kGreyHole},
      {"GIF", [&] { return test::QuartersGif(cap, kColours); }, cap, kColours},
      {"GIF whose first frame is restored to the previous picture, with a transparent colour",
       [&] { return test::QuartersGif(square, kWithHole, {.restorePrevious = true}); }, square, kWithHole},
      // Its lines come in four passes: summed where they belong, not as they come.
      {"interlaced GIF", [] { return test::QuartersGif({1001, 751}, kColours, {.interlaced = true}); }, {1001, 751},
       kColours},
      {"GIF whose frame covers the bottom right quarter of its screen",
       [] { return test::QuartersGif({301, 201}, kCornerOnly, {.frame = QRect(150, 100, 151, 101)}); }, {301, 201},
       kCornerOnly},
      {"24-bit BMP, bottom-up", [&] { return test::QuartersBmp(cap, kColours, BmpLayout{24}); }, cap, kColours},
      {"24-bit BMP, top-down", [&] { return test::QuartersBmp(cap, kColours, BmpLayout{24, false, true}); }, cap,
       kColours},
      {"RLE8 BMP", [&] { return test::QuartersBmp(cap, kColours, BmpLayout{8, true}); }, cap, kColours},
      // What a delta passes over has the palette's first colour.
      {"RLE8 BMP of run-length deltas that leave all but its top right quarter to the first colour",
       [] { return test::DeltaBmp({301, 201}, kDeltaGround, kColours.topRight); }, {301, 201},
       {kDeltaGround, kColours.topRight, kDeltaGround, kDeltaGround}},
      {"4-bit BMP, top-down", [] { return test::QuartersBmp({301, 201}, kColours, BmpLayout{4, false, true}); },
       {301, 201}, kColours},
      {"16-bit BMP of 5-6-5 bit fields", [] { return test::QuartersBmp({301, 201}, kColours, BmpLayout{16}); },
       {301, 201}, kColours},
      {"32-bit BMP of bit fields in another order, top-down",
       [] { return test::QuartersBmp({301, 201}, kColours, BmpLayout{32, false, true}); }, {301, 201}, kColours},
      // Stored inverted, as Adobe's writers do: read as stored, it is drawn dark.
      {"Adobe CMYK JPEG", [] { return test::QuartersJpeg({301, 201}, kColours, {.cmyk = true}); }, {301, 201}, kColours},
      {"Adobe YCCK JPEG, progressive",
       [] { return test::QuartersJpeg({301, 201}, kColours, {.cmyk = true, .ycck = true, .progressive = true}); },
       {301, 201}, kColours},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " of " + std::to_string(r.size.width()) + " x " +
                 std::to_string(r.size.height()));
    const QByteArray bytes = r.make();
    ASSERT_FALSE(bytes.isEmpty());
    ExpectEveryReader(bytes, Reading{false, 48 << 20, r.size, 0});
    // 5-6-5 keeps 5 bits of red and blue.
    ExpectQuarters(r.colours, 16);
  }
}


// A JPEG is decoded by libjpeg within its own memory limit, the scan cap and
// the block budget, and only what the picture needs is read. What its
// decoder must hold before the first row (the coefficients of a progressive
// JPEG, or of one coded a scan per component) is bound by kJpegMemoryCap,
// however little of the file makes it; its COM and APPn segments are passed
// over unread, never kept. A JPEG that decodes each row as it comes holds
// next to nothing, however large. Too many scans are refused before they are
// decoded, whatever they cost; an arithmetic-coded JPEG is not read at all;
// a local file over 64 MB is refused unread. Fill bytes (FF before a marker
// or a stuffed FF) are passed over as the decoder passes over them.
TEST_F(PicturesTest, AJpegIsBoundedByWhatLibjpegHoldsAndDecodes) {
  // A progressive CMYK JPEG 8000 wide holds 512,000 bytes of coefficients
  // each 8 rows: one just within the cap (2 MB left for libjpeg's other
  // pools), one just over it.
  constexpr int64_t kBlockRowBytes = 4 * 1000 * 64 * 2;
  constexpr int within = int((kJpegMemoryCap - (2 << 20)) / kBlockRowBytes) * 8;
  constexpr int over = int(kJpegMemoryCap / kBlockRowBytes + 1) * 8;
  constexpr int64_t held = within / 8 * kBlockRowBytes;
  static_assert(over / 8 * kBlockRowBytes < int64_t(300) << 20);
  // 2,001 scans of 7,500 blocks: within the block budget, so only the scan
  // cap can refuse them.
  static_assert(int64_t(100 * 75) * 2001 < kJpegBlockBudget);
  const auto withSegments = [](const QByteArray& jpeg) {
    std::vector<std::pair<uchar, QByteArray>> segments{
        {0xE1, QByteArray("Exif\0\0", 6) + QByteArray(60'000, 'e')},
        {0xE2, QByteArray("ICC_PROFILE\0\1\1", 14) + QByteArray(60'000, 'i')}};
    for (auto& comment : test::CommentSegments(7'900'000)) segments.push_back(std::move(comment));
    return test::WithSegmentsAfterStart(jpeg, segments);
  };
  const QSize cap(8000, 6000);
  const QByteArray arithmetic = test::QuartersJpeg(cap, kColours, {.arithmetic = true, .texture = true});
  ASSERT_GT(test::StuffedBytes(arithmetic), 0);
  const QByteArray photo = test::QuartersJpeg({640, 480}, kColours, {.restartRows = 1, .texture = true});
  ASSERT_GT(test::StuffedBytes(photo), 0);
  const QByteArray filled = test::WithFillBytes(photo, test::kFillBeforeMarkers | test::kFillBeforeStuffedBytes);
  struct Row {
    std::string name;
    std::function<QByteArray()> make;
    Reading reading;
    const test::Quarters* colours = nullptr;  // checked when drawn
  };
  const int64_t refusedGrowth = 16 << 20;
  const std::vector<Row> rows{
      {"progressive CMYK JPEG of 8000 x " + std::to_string(within) +
           " (just within the memory cap) with 7.9 MB of COM segments, an APP1 and an APP2",
       [&] { return withSegments(test::ProgressiveCmykJpeg({8000, within})); },
       {false, held + (12 << 20), {8000, within}, 0}},
      {"progressive CMYK JPEG of 8000 x " + std::to_string(over) + " (just over the memory cap)",
       [] { return test::ProgressiveCmykJpeg({8000, over}); }, {true, refusedGrowth, {}, 0}},
      {"baseline colour JPEG claiming 8000 x 6000 without subsampling, a scan for each component",
       [&] { return test::ScanPerComponentJpeg(cap); }, {true, refusedGrowth, {}, 0}},
      {"progressive grey JPEG of 800 x 600 of 2,001 refinement scans", [] { return test::RefiningJpeg({800, 600}, 2001); },
       {true, refusedGrowth, {}, 0}},
      {"arithmetic-coded colour photo of 8000 x 6000", [&] { return arithmetic; }, {true, refusedGrowth, {}, 0}},
      {"the same with a fill byte before each stuffed FF",
       [&] { return test::WithFillBytes(arithmetic, test::kFillBeforeStuffedBytes); }, {true, refusedGrowth, {}, 0}},
      {"baseline colour photo of 8000 x 6000 without subsampling",
       [&] { return test::QuartersJpeg(cap, kColours, {.fullChroma = true, .quality = 50}); },
       {false, 48 << 20, cap, 0}, &kColours},
      {"photo of 640 x 480 with restarts, a fill byte before every marker and every stuffed FF", [&] { return filled; },
       {false, 48 << 20, {640, 480}, 0}, &kColours},
      {"local file of a photo of 640 x 480 and zeros, over 64 MB", [&] { return photo; },
       {true, refusedGrowth, {}, (qint64(64) << 20) + 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QByteArray bytes = r.make();
    ASSERT_FALSE(bytes.isEmpty());
    if (r.reading.paddedTo == 0) {
      ASSERT_LT(bytes.size(), kPictureCap);
    }
    ExpectEveryReader(bytes, r.reading);
    if (r.colours) ExpectQuarters(*r.colours);
  }
  // The fill bytes change nothing drawn.
  WriteFileBytes(QStringLiteral("plain.jpg"), photo);
  WriteFileBytes(QStringLiteral("filled.jpg"), filled);
  EXPECT_EQ(LoadPictureImage(PathOf(QStringLiteral("filled.jpg"))), LoadPictureImage(PathOf(QStringLiteral("plain.jpg"))));
}

// Only the four formats the kiosk names are read, whatever the file is
// called: the others Qt's handlers read (ICO, XPM, XBM, PNM) are refused as
// a file that is no picture, for their decoders have no bound of their own.
TEST_F(PicturesTest, OnlyGifPngJpegAndBmpAreRead) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkMagenta);
  for (const char* format : {"gif", "png", "jpeg", "bmp", "ico", "xpm", "xbm", "ppm", "pgm", "pbm"}) {
    SCOPED_TRACE(format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (qstrcmp(format, "gif") == 0) {
      QString error;
      ASSERT_TRUE(skin::WriteGif(image, PathOf(QStringLiteral("40.gif")), &error)) << error.toStdString();
      bytes = FileBytes(QStringLiteral("40.gif"));
    } else {
      ASSERT_TRUE(QImageWriter(&buffer, format).write(image));
    }
    ASSERT_FALSE(QImage::fromData(bytes).isNull()) << "Qt reads it";
    const bool named = qstrcmp(format, "gif") == 0 || qstrcmp(format, "png") == 0 || qstrcmp(format, "jpeg") == 0 ||
                       qstrcmp(format, "bmp") == 0;
    ExpectEveryReader(bytes, !named, 0);
  }
}

// Dropping the text leaves the pixels as they were: a small picture of many
// colours with text of every kind, and an 8000 x 6000 PNG drawn at a tile's
// size.
TEST_F(PicturesTest, APngsTextIsDroppedAndItsPixelsStay) {
  QImage colours(64, 48, QImage::Format_ARGB32);
  for (int y = 0; y < colours.height(); ++y)
    for (int x = 0; x < colours.width(); ++x) colours.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) & 255, 255 - x));
  colours.setText(QStringLiteral("Title"), QStringLiteral("메뉴"));
  for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
    SCOPED_TRACE(type);
    const QByteArray png = test::PngWithText(colours, type, 2, 1000);
    ASSERT_FALSE(png.isEmpty());
    EXPECT_TRUE(IsPicture(png));
    WriteFileBytes(QStringLiteral("100.png"), png);
    const QImage read = LoadPictureImage(PathOf(QStringLiteral("100.png")));
    // Read premultiplied, as every picture with transparency is drawn.
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              colours.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }

  // The rows of an interlaced picture and of a picture of one bit a pixel
  // are counted as the decoder has them: neither is taken for data running on.
  const QByteArray interlaced = test::InterlacedPng({1001, 1003});
  ASSERT_FALSE(interlaced.isEmpty());
  ExpectEveryReader(interlaced, false, 0);
  const QImage woven = LoadPictureImage(PathOf(QStringLiteral("100.png")));
  for (const QPoint p : {QPoint(0, 0), QPoint(3, 5), QPoint(1000, 1002), QPoint(517, 260)})
    EXPECT_EQ(woven.pixel(p), qRgb(p.x() & 255, p.y() & 255, (p.x() + p.y()) & 255)) << p.x() << "," << p.y();
  QImage mono(4001, 3001, QImage::Format_Mono);
  mono.fill(1);
  QByteArray monoPng;
  QBuffer monoBuffer(&monoPng);
  monoBuffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&monoBuffer, "png").write(mono));
  ExpectEveryReader(monoPng, false, 0);

  const QByteArray large = test::HalvesPng({8000, 6000});
  ASSERT_FALSE(large.isEmpty());
  ASSERT_LT(large.size(), kPictureCap);
  EXPECT_TRUE(IsPicture(large));
  WriteFileBytes(QStringLiteral("100.png"), large);
  ImageBox box;
  box.resize(245, 163);
  ASSERT_TRUE(LoadImageFitIfPicture(PathOf(QStringLiteral("100.png")), box));
  const QImage shown = box.picture().toImage();
  EXPECT_EQ(shown.pixelColor(5, 80), QColor(Qt::white));
  EXPECT_EQ(shown.pixelColor(40, 80), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(200, 80), QColor(Qt::blue));
}

// Under an address-space limit, a picture whose decoding cannot get the
// memory it asks for is refused or drawn, never the end of the program, and
// no reader waits for ever (as on threads that could not start). The test
// program runs this test again in a child process, which sets the limit on
// itself.
TEST_F(PicturesTest, NoPictureEndsTheProgramWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own allocator ends the program when an address-space limit is reached";
#endif
  const char* underLimit = "KIOSK_PICTURES_UNDER_LIMIT";
  if (!qEnvironmentVariableIsSet(underLimit)) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(underLimit), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PicturesTest.NoPictureEndsTheProgramWhenMemoryRunsOut")});
    // Making the pictures takes some seconds, reading them well under one
    // each: a child still running after two minutes waits for ever.
    if (!child.waitForFinished(120'000)) {
      child.kill();
      child.waitForFinished();
      FAIL() << "a reader hangs under the address-space limit: " << child.readAllStandardOutput().right(2000).toStdString();
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the child was ended by a signal";
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().right(2000).toStdString();
    return;
  }
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::darkCyan);
  // Ordinary large pictures too: drawing them must not wait on threads that
  // the limit keeps from starting.
  const QSize cap(8000, 6000);
  const std::vector<QByteArray> pictures{test::PngWithText(small, "zTXt", 20, 7'500'000),
                                         test::ProgressiveJpegClaiming(cap, true, true),
                                         test::QuartersGif(cap, kColours),
                                         test::QuartersBmp(cap, kColours, test::BmpLayout{24}),
                                         test::QuartersPng(cap, kGreys, test::PngLayout{0, 8}),
                                         test::LargePhoto(),
                                         test::NoisyProgressivePhoto()};
  for (size_t i = 0; i < pictures.size(); ++i) WriteFileBytes(QStringLiteral("%1.png").arg(i), pictures[i]);
  const int64_t size = test::MappedBytes();
  ASSERT_GT(size, 0);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  limit.rlim_cur = rlim_t(size + (48 << 20));
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  ImageBox box;
  box.resize(132, 70);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const QString path = PathOf(QStringLiteral("%1.png").arg(i));
    IsPicture(pictures[i]);
    LoadImageFitIfPicture(path, box);
    try {
      LoadPicture(path);
    } catch (const KioskError&) {
    }
  }
}

// Runs the calling test again in a child process, which sets an
// address-space limit on itself (underLimit() is then true there), and
// expects it to end normally and pass within `seconds`.
class ShortMemoryTest : public PicturesTest {
 protected:
  static constexpr char kChild[] = "KIOSK_PICTURES_SHORT_MEMORY";
  static bool UnderLimit() { return qEnvironmentVariableIsSet(kChild); }
  static void RunChild(int seconds) { test::RunThisTestInAChild(kChild, seconds); }
  // Lets the process map only `headroom` bytes more than it maps now.
  static void LimitAddressSpace(int64_t headroom) {
    const int64_t size = test::MappedBytes();
    ASSERT_GT(size, 0);
    if (!limited_) {
      ASSERT_EQ(getrlimit(RLIMIT_AS, &before_), 0);
    }
    limited_ = true;
    rlimit limit = before_;
    limit.rlim_cur = rlim_t(size + headroom);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  }
  static void LiftLimit() {
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before_), 0);
    limited_ = false;
  }
  int Count(const QString& line) { return int(LogLines().filter(line).size()); }

  static inline rlimit before_{};  // the limit before the test's
  static inline bool limited_ = false;
};

// With no memory to spare for them, a screen copy, a drawn picture and a
// decoded one are each logged and gone without: the backdrop is shown
// undimmed, a control keeps its picture, a loader refuses the file, a box
// the worker draws shows its placeholder. Nothing ends the program.
TEST_F(ShortMemoryTest, APictureOrScreenCopyWithoutMemoryIsLoggedAndLeftOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own allocator ends the program when an address-space limit is reached";
#endif
  if (!UnderLimit()) return RunChild(120);
  BoundThreadMemory();  // as the program's start does: Qt's drawing needs no new thread
  const QSize large(3000, 2000);  // 24 MB a picture: more than the limit leaves
  const QString small = SavePng(QStringLiteral("small.png"), {16, 16}, Qt::red);
  const QString big = SavePng(QStringLiteral("big.png"), large, Qt::blue);
  QWidget window;
  window.resize(large);
  auto* backdrop = new PictureBox(&window);
  backdrop->setGeometry(QRect(QPoint(0, 0), large));
  QPixmap old(4, 4);
  old.fill(Qt::green);  // an earlier screen's copy
  backdrop->setPicture(old);
  ImageBox control, tile;
  control.resize(large);
  control.setPicture(old);
  tile.resize(large);
  const QPixmap placeholder = old;
  // The worker already runs: its thread needs no memory any more.
  ImageBox warm;
  warm.resize(8, 8);
  ShowPicture(warm, small, false, nullptr);
  test::WaitForPictures();
  ASSERT_FALSE(warm.picture().isNull());
  const QString sized = QStringLiteral(" 3000 x 2000");
  LimitAddressSpace(8 << 20);

  struct Row {
    const char* what;
    std::function<void()> step;
    QString logged;
    std::function<bool()> after;
  };
  const auto raises = [](const std::function<void()>& f, int number) {
    try {
      f();
    } catch (const KioskError& e) {
      return e.number() == number;
    }
    return false;
  };
  bool refused = false;
  const Row rows[] = {
      {"the backdrop's copy of the screen", [&] { DimBackground(*backdrop, 0, 0, 0); },
       QStringLiteral("screen copy") + sized,
       [&] { return backdrop->picture().isNull() && backdrop->isVisibleTo(&window); }},
      {"a picture drawn into a control", [&] { refused = !LoadImageFitIfPicture(small, control); },
       QStringLiteral("picture") + sized, [&] { return refused && control.picture().cacheKey() == old.cacheKey(); }},
      {"a picture drawn by the loader that raises",
       [&] { refused = raises([&] { LoadImageStretch(small, control); }, eno::GdipLoad); },
       QStringLiteral("picture") + sized, [&] { return refused && control.picture().cacheKey() == old.cacheKey(); }},
      {"a picture decoded at its own size", [&] { refused = raises([&] { LoadPicture(big); }, eno::InvalidPicture); },
       QStringLiteral("decode") + sized, [&] { return refused; }},
      {"a picture the worker draws",
       [&] {
         ShowPicture(tile, small, false, &placeholder);
         test::WaitForPictures();
       },
       QStringLiteral("picture") + sized, [&] { return tile.picture().cacheKey() == placeholder.cacheKey(); }},
      // Last: what the copy took stays with the process for the rows after it.
      {"the backdrop's dimmed copy",
       [&] {
         backdrop->setPicture(old);
         LimitAddressSpace(36 << 20);  // room for the copy, not for the dimmed one beside it
         DimBackground(*backdrop, 0, 0, 0);
       },
       QStringLiteral("screen copy") + sized,
       [&] { return backdrop->picture().isNull() && backdrop->isVisibleTo(&window); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const int before = Count(QStringLiteral("그림 메모리 부족: ") + r.logged);
    r.step();
    QCoreApplication::processEvents();  // what the worker logs, the window thread writes
    EXPECT_TRUE(r.after());
    EXPECT_EQ(Count(QStringLiteral("그림 메모리 부족: ") + r.logged), before + 1) << LogText().toStdString();
  }
}

// A worker thread that cannot start (no memory for its stack) is logged
// once, its boxes show their placeholders, and it is tried again without
// any further ask: once it starts, the pictures follow, and the program
// ends without waiting for a thread that never ran.
TEST_F(ShortMemoryTest, AWorkerThatCannotStartIsLoggedAndTriedAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own allocator ends the program when an address-space limit is reached";
#endif
  if (!UnderLimit()) return RunChild(240);
  const QString red = SavePng(QStringLiteral("red.png"), {40, 20}, Qt::red);
  const QString blue = SavePng(QStringLiteral("blue.png"), {40, 20}, Qt::blue);
  QPixmap placeholder(4, 4);
  placeholder.fill(Qt::green);
  ImageBox first, second;
  first.resize(40, 20);
  second.resize(40, 20);
  const QString failed = QStringLiteral("그림 작업 스레드를 시작할 수 없음: ");
  LimitAddressSpace(2 << 20);  // less than a thread's stack
  ShowPicture(first, red, false, &placeholder);
  QTest::qWait(2500);  // the retries meanwhile fail too
  ShowPicture(second, blue, false, &placeholder);
  QCoreApplication::processEvents();
  EXPECT_EQ(first.picture().cacheKey(), placeholder.cacheKey());
  EXPECT_EQ(second.picture().cacheKey(), placeholder.cacheKey());
  EXPECT_EQ(Count(failed), 1) << LogText().toStdString();
  LiftLimit();
  test::WaitForPictures();
  EXPECT_EQ(first.picture().toImage().pixelColor(20, 10), QColor(Qt::red));
  EXPECT_EQ(second.picture().toImage().pixelColor(20, 10), QColor(Qt::blue));
  EXPECT_EQ(Count(failed), 1);
  EXPECT_EQ(Count(QStringLiteral("그림 작업 스레드 시작")), 1) << LogText().toStdString();
}

TEST_F(PicturesTest, DimBackgroundAndsOurOwnWindowsPixels) {
  QWidget window;
  window.resize(200, 100);
  window.setAutoFillBackground(true);
  QPalette pal;
  pal.setColor(QPalette::Window, Qt::white);
  window.setPalette(pal);
  auto* black = new QWidget(&window);
  black->setGeometry(0, 0, 100, 100);
  black->setAutoFillBackground(true);
  pal.setColor(QPalette::Window, Qt::black);
  black->setPalette(pal);
  auto* box = new PictureBox(&window);
  box->setGeometry(50, 0, 100, 100);
  box->setBackColor(Qt::blue);  // must not show: the box is hidden while copied
  struct Row {
    QRgb colour, white;
  };
  for (const Row& r : {Row{0, qRgb(128, 128, 128)}, Row{qRgb(100, 100, 100), qRgb(100, 100, 100)}}) {
    DimBackground(*box, r.colour, 0, 0);
    const QImage dim = box->picture().toImage();
    ASSERT_EQ(dim.size(), QSize(100, 100));
    EXPECT_EQ(dim.pixel(10, 50) & 0xFFFFFF, 0u) << "black stays black";
    EXPECT_EQ(dim.pixel(90, 50) | 0xFF000000u, r.white | 0xFF000000u);
    EXPECT_TRUE(box->isVisibleTo(&window));
  }
}

TEST_F(PicturesTest, FormRoundGivesTheLoginWindowItsRoundedRegion) {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.resize(450, 515);
  FormRound(window, 85);
  const QRegion mask = window.mask();
  EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 451, 516));
  for (const QPoint p : {QPoint(0, 0), QPoint(8, 8), QPoint(449, 0), QPoint(0, 514)}) EXPECT_FALSE(mask.contains(p)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(225, 0), QPoint(0, 257), QPoint(17, 17), QPoint(450, 257), QPoint(225, 515)})
    EXPECT_TRUE(mask.contains(p)) << p.x() << "," << p.y();
}

TEST_F(PicturesTest, FormRoundFailureIsLoggedAndTheWindowStaysRectangular) {
  G.m_TwipsPerPixelX = 0;
  QWidget window;
  window.resize(100, 100);
  FormRound(window, 20);
  EXPECT_TRUE(window.mask().isEmpty());
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("e)lib_misc->FormRound[Erl:=1, Eno:=11]"),
                                     QStringLiteral("   Division by zero")}));
}

TEST_F(PicturesTest, ComboDisplayNo2SetsTheOpenListsRoomAndKeepsThePlace) {
  QWidget window;
  auto* combo = new QComboBox(&window);
  for (int i = 0; i < 20; ++i) combo->addItem(QStringLiteral("COM%1").arg(i + 1));
  combo->setGeometry(30, 40, 120, 24);
  ComboDisplayNo2(window, *combo, 5);
  EXPECT_EQ(combo->maxVisibleItems(), 5);
  EXPECT_EQ(combo->geometry(), QRect(30, 40, 120, 24));
  EXPECT_TRUE(LogText().isEmpty());

  ComboDisplayNo2(window, *combo, -1);
  EXPECT_EQ(combo->maxVisibleItems(), 5);
  EXPECT_EQ(LogLines(), QStringList{QStringLiteral("E)lib_combo_list->ComboDisplayNo2[2](5)Invalid procedure call or argument")});
}

}  // namespace
}  // namespace kiosk
