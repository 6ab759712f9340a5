#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/pictures/picture_cache.h"
#include "common/widgets/boxes.h"
#include "common/widgets/picture_requests.h"
#include "support/open_gate.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

// The cache on its own, each row a run of steps on a fresh one that holds
// three small entries: "+a" keeps a picture for a, "*a" one larger than the
// cap, "?a" draws a (Find), "~a" only looks (Holds).
TEST(PictureCacheTest, TheLeastRecentlyUsedGoFirstOnceTheCapIsReached) {
  const QSize size(10, 10);
  QImage small(size, QImage::Format_RGB32);
  small.fill(Qt::red);
  QImage large(QSize(40, 40), QImage::Format_RGB32);
  large.fill(Qt::blue);
  const FileVersion version{1, 2, 3, 4, 5};
  const auto use = [&](char name) { return PictureUse{QString(QChar(name)), size, false}; };
  int64_t entry = 0;
  {
    PictureCache probe(int64_t(1) << 30);
    probe.Store(use('a'), version, small);
    entry = probe.Bytes();
  }
  ASSERT_GT(entry, small.sizeInBytes());
  ASSERT_LT(3 * entry, large.sizeInBytes());
  struct Row {
    const char* what;
    std::vector<std::string> steps;
    std::string held;
  };
  const Row rows[] = {
      {"up to the cap every picture stays", {"+a", "+b", "+c"}, "abc"},
      {"past it the least recently stored goes", {"+a", "+b", "+c", "+d", "+e"}, "cde"},
      {"a draw counts as a use", {"+a", "+b", "+c", "?a", "+d"}, "acd"},
      {"a look does not", {"+a", "+b", "+c", "~a", "+d"}, "bcd"},
      {"one larger than the cap is not kept, and takes nothing out", {"+a", "+b", "*c"}, "ab"},
      {"a full cache keeps what it holds for one larger than the cap", {"+a", "+b", "+c", "*d"}, "abc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PictureCache cache(3 * entry);
    for (const std::string& step : row.steps) {
      const PictureUse u = use(step[1]);
      if (step[0] == '+') {
        cache.Store(u, version, small);
      } else if (step[0] == '*') {
        cache.Store(u, version, large);
      } else if (step[0] == '?') {
        EXPECT_TRUE(cache.Find(u, version)) << step;
      } else {
        EXPECT_TRUE(cache.Holds(u, version)) << step;
      }
    }
    std::string held;
    for (char name = 'a'; name <= 'e'; ++name)
      if (cache.Holds(use(name), version)) held += name;
    EXPECT_EQ(held, row.held);
    EXPECT_EQ(cache.Bytes(), int64_t(held.size()) * entry);
  }
}

class PictureRequestsTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    DecodedPictures().Clear();
  }
  void TearDown() override {
    test::WaitForPictures();
    DecodedPictures().Clear();
    WindowTest::TearDown();
  }

  // A PNG of one colour, written beside the file and renamed over it (a new
  // version, opened by nobody here: the gate may stand on the folder).
  static void Save(const QString& path, QColor colour, QSize size = QSize(16, 8)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString aside = QFileInfo(path).dir().filePath(QStringLiteral("../") + QFileInfo(path).fileName());
    ASSERT_TRUE(image.save(aside, "PNG"));
    ASSERT_TRUE(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0);
  }
};

// The decoded pictures as the kiosk keeps them: 40 drawn at the size of the
// larger screen (4 MB each) take more than the cap, which holds, with the
// last one drawn in it.
TEST_F(PictureRequestsTest, TheDecodedPicturesStayWithinTheirCap) {
  const QDir folder(PathOf(QStringLiteral("menu_img")));
  QDir().mkpath(folder.path());
  ImageBox box;
  box.resize(1080, 960);
  for (int i = 0; i < 40; ++i) {
    const QString path = folder.filePath(QString::number(100 + i) + QStringLiteral(".png"));
    Save(path, QColor(i * 6, 0, 0));
    ShowPicture(box, path, false, nullptr);
    test::WaitForPictures();
    ASSERT_LE(DecodedPictures().Bytes(), kDecodedPicturesCap) << i;
  }
  EXPECT_GT(DecodedPictures().Bytes(), kDecodedPicturesCap - 2 * DrawnBytes(box.size()));
  const QString last = folder.filePath(QStringLiteral("139.png"));
  EXPECT_TRUE(DecodedPictures().Holds({last, box.size(), false}, *VersionOfFile(last)));
  EXPECT_EQ(box.picture().toImage().pixelColor(500, 400), QColor(39 * 6, 0, 0));
}

// The order in which the worker takes what is asked for, row by row: it is
// held at the open of a first picture while the row's steps ask for more
// (boxes 1 to 3 shown pictures, pictures decoded ahead, a box deleted),
// then the files it opens next are noted one by one.
TEST_F(PictureRequestsTest, WhatBoxesShowNowIsDecodedFirstTheNewestFirst) {
  struct Scene {
    QDir folder;
    std::map<int, std::unique_ptr<ImageBox>> boxes;
    PictureUse Use(const QString& name) const {
      return PictureUse{folder.filePath(name + QStringLiteral(".png")), QSize(40, 30), false};
    }
    void Ahead(const QString& name) { PrefetchPicture(Use(name)); }
    void Show(int box, const QString& name) {
      auto& b = boxes[box];
      if (!b) {
        b = std::make_unique<ImageBox>();
        b->resize(40, 30);
      }
      ShowPicture(*b, Use(name).path, false, nullptr);
    }
    void Drop(int box) { boxes.erase(box); }
  };
  struct Row {
    const char* what;
    std::function<void(Scene&)> steps;
    QStringList order;  // the files opened after the first
  };
  const Row rows[] = {
      {"shown before what is decoded ahead",
       [](Scene& s) {
         s.Ahead("a");
         s.Ahead("b");
         s.Show(1, "x");
       },
       {"x", "a", "b"}},
      {"one queued ahead goes first once it is shown",
       [](Scene& s) {
         for (const char* name : {"a", "b", "c", "d"}) s.Ahead(name);
         s.Show(1, "d");
       },
       {"d", "a", "b", "c"}},
      {"the newest request first",
       [](Scene& s) {
         s.Show(1, "x");
         s.Show(2, "y");
         s.Show(3, "z");
       },
       {"z", "y", "x"}},
      {"a picture shown in one more box is the newest",
       [](Scene& s) {
         s.Show(1, "x");
         s.Show(2, "y");
         s.Show(3, "x");
       },
       {"x", "y"}},
      {"a box given another picture: what it waited for goes behind what boxes wait for, before what is ahead",
       [](Scene& s) {
         s.Ahead("a");
         s.Show(1, "w");
         s.Show(2, "x");
         s.Show(3, "y");
         s.Show(2, "u");
         s.Show(3, "v");
       },
       {"v", "u", "w", "y", "x", "a"}},
      {"a box deleted: the same",
       [](Scene& s) {
         s.Ahead("a");
         s.Show(1, "w");
         s.Show(2, "x");
         s.Show(3, "y");
         s.Drop(2);
         s.Drop(3);
       },
       {"w", "y", "x", "a"}},
      {"one that another box still waits for keeps its place",
       [](Scene& s) {
         s.Show(1, "w");
         s.Show(2, "x");
         s.Show(3, "x");
         s.Show(2, "y");
       },
       {"y", "x", "w"}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Scene scene{QDir(PathOf(QStringLiteral("row%1/menu_img").arg(++n))), {}};
    QDir().mkpath(scene.folder.path());
    for (const char* name : {"first", "a", "b", "c", "d", "u", "v", "w", "x", "y", "z"})
      Save(scene.folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png")), Qt::green);
    test::OpenGate gate;
    if (const QString why = gate.Raise(scene.folder.path()); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    scene.Ahead(QStringLiteral("first"));
    ASSERT_EQ(gate.Next(60000), QStringLiteral("first.png"));
    row.steps(scene);
    gate.Allow();
    QStringList opened;
    for (qsizetype i = 0; i < row.order.size(); ++i) {
      const QString name = gate.Next(60000);
      opened << QFileInfo(name).completeBaseName();
      gate.Allow();
    }
    EXPECT_EQ(opened, row.order);
    gate.Lower();
    test::WaitForPictures();
  }
}

// A file replaced after its decode, before the picture reaches the box: the
// box shows the new file's picture, decoded once more, not the old one.
TEST_F(PictureRequestsTest, AFileReplacedWhileItsPictureIsOnItsWayIsDecodedAgain) {
  const QDir folder(PathOf(QStringLiteral("menu_img")));
  QDir().mkpath(folder.path());
  const QString path = folder.filePath(QStringLiteral("100.png"));
  Save(path, Qt::red);
  ImageBox box;
  box.resize(40, 30);
  const int64_t before = PictureDecodes();
  ShowPicture(box, path, false, nullptr);
  // No window event runs meanwhile: the decode cannot have reached the box.
  QElapsedTimer waited;
  waited.start();
  while (PictureDecodes() == before && !waited.hasExpired(120'000)) QThread::msleep(1);
  ASSERT_EQ(PictureDecodes(), before + 1);
  Save(path, Qt::blue);
  test::WaitForPictures();
  EXPECT_EQ(box.picture().toImage().pixelColor(20, 15), QColor(Qt::blue));
  EXPECT_EQ(PictureDecodes(), before + 2);
}

}  // namespace
}  // namespace kiosk
