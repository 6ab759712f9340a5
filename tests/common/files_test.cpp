#include <QDir>
#include <QFile>

#include "common/files.h"
#include "common/state.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

class FilesTest : public test::KioskTest {
 protected:
  void SetUp() override {
    KioskTest::SetUp();
    // Every WaitMs(500) reads the clock twice: 1000 ticks per wait.
    clock_.autoAdvance = 500;
    QDir(Folder()).mkdir(QStringLiteral("folder"));
    WriteFileBytes(QStringLiteral("file.txt"), "x");
  }
  uint64_t WaitsSince(uint64_t ticks) const { return (clock_.ticks - ticks) / 1000; }
};

TEST_F(FilesTest, FileAndFolderTellTheirKindsApart) {
  struct Row {
    const char* name;
    bool file, folder;
  };
  for (const Row& r : {Row{"file.txt", true, false}, Row{"folder", false, true}, Row{"folder/", false, true},
                       Row{"file.txt/", false, false}, Row{"missing", false, false}}) {
    const QString path = PathOf(QString::fromUtf8(r.name));
    EXPECT_EQ(FileExists(path), r.file) << r.name;
    EXPECT_EQ(FolderExists(path), r.folder) << r.name;
  }
  EXPECT_FALSE(FileExists(QString()));
  EXPECT_FALSE(FolderExists(QString()));
}

TEST_F(FilesTest, ExistingFolderIsLeftAloneWithoutWaiting) {
  const uint64_t before = clock_.ticks;
  EXPECT_EQ(MakeDirectory(PathOf(QStringLiteral("folder"))), QString());
  EXPECT_EQ(WaitsSince(before), 0u);
  EXPECT_TRUE(LogText().isEmpty());
}

TEST_F(FilesTest, MissingLevelsAreMadeTopDownWithAWaitAfterEach) {
  const uint64_t before = clock_.ticks;
  const QString target = PathOf(QStringLiteral("folder/이미지/menu_img"));
  MakeDirectory(target);
  EXPECT_TRUE(FolderExists(target));
  EXPECT_EQ(WaitsSince(before), 2u);
}

TEST_F(FilesTest, AtMostTwelveLevelsInOneCall) {
  QString target = PathOf(QStringLiteral("deep"));
  for (int i = 1; i < 13; ++i) target += QStringLiteral("/d%1").arg(i);
  const uint64_t before = clock_.ticks;
  MakeDirectory(target);
  EXPECT_FALSE(FolderExists(target));
  EXPECT_TRUE(FolderExists(target.left(target.lastIndexOf(u'/'))));
  EXPECT_EQ(WaitsSince(before), 11u);  // none after the twelfth
}

TEST_F(FilesTest, ALevelThatCannotBeMadeIsLoggedAndEndsTheCall) {
  const QString target = PathOf(QStringLiteral("file.txt/a/b"));
  MakeDirectory(target);
  EXPECT_EQ(LogLines(), QStringList{QStringLiteral("e)lib_File->MakeDirectory(strPathName:=") + target +
                                    QStringLiteral("/)[5](75)Path/File access error")});
}

TEST_F(FilesTest, WithProgTestEveryLevelIsTriedAndTheCallStillEnds) {
  G.m_ProgTest = true;
  MakeDirectory(PathOf(QStringLiteral("file.txt/a/b")));
  // file.txt, a and b each fail once; then the walk is past the path's end.
  EXPECT_EQ(LogLines().size(), 3);
}

}  // namespace
}  // namespace kiosk
