#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "common/files.h"
#include "common/ini.h"
#include "common/state.h"
#include "platform/file_replace.h"
#include "platform/user_settings.h"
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

class TemporaryFilesTest : public test::KioskTest {
 protected:
  void Plant(const QString& path, int age = 0) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("left over");
    f.close();
    if (age) {
      ASSERT_TRUE(test::MakeOlder(path, age));
    }
  }
  // The folder's entries in name order, joined by blanks.
  static std::string Names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name).join(u' ').toStdString();
  }
};

// Left-overs of killed writes beside the configuration file and beside a
// menu picture: a write of that file removes its own stale temporary files
// (a writer that is gone, our own from an earlier attempt, the old naming
// after a minute) and nothing else: not a live writer's, not a fresh one of
// the old naming, not a file that merely looks alike.
TEST_F(TemporaryFilesTest, AWriteRemovesOnlyItsOwnStaleTemporaryFiles) {
  const QString dead = QString::number(test::DeadPid());
  const QString live = QString::number(::getppid());
  const QString ours = QString::number(::getpid());
  struct Target {
    QString folder, name;
    std::function<void(const QString&)> write;
    QStringList lookAlikes;  // files of the same folder that are no temporary files of it
  };
  const std::vector<Target> targets{
      {Folder(), QStringLiteral("Dovrane.cfg"),
       [](const QString& file) { WriteIni(QStringLiteral("Set"), QStringLiteral("a"), QStringLiteral("1"), file); },
       {QStringLiteral("Dovrane.cfg.bak"), QStringLiteral("Dovrane.cfg.backup"), QStringLiteral("Dovrane.cfg.1"),
        QStringLiteral("Dovrane.cfg2.") + dead + QStringLiteral("-k3j2.kiosk-tmp")}},
      {PathOf(QStringLiteral("menu_img")), QStringLiteral("12.png"),
       [](const QString& file) { ASSERT_EQ(ReplaceFileContents(file, "picture"), 0); },
       // Pictures of the menu codes "123", "12.png" and "12.png.k3j2h1": all end in ".png".
       {QStringLiteral("123.png"), QStringLiteral("12.png.png"), QStringLiteral("12.png.k3j2h1.png"),
        QStringLiteral("123.png.") + dead + QStringLiteral("-k3j2.kiosk-tmp"),
        QStringLiteral("12.png.") + dead + QStringLiteral("-k3j2.kiosk-tmp.png")}},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name.toStdString());
    QDir().mkpath(t.folder);
    const QDir dir(t.folder);
    const QString file = dir.filePath(t.name);
    const QString stem = t.name + u'.';
    const QStringList stale{stem + dead + QStringLiteral("-1h3k2j.kiosk-tmp"),
                            stem + ours + QStringLiteral("-zz91.kiosk-tmp"),
                            stem + QStringLiteral("1a2b3c4"), stem + QStringLiteral("k3j2h1")};
    const QStringList kept{stem + live + QStringLiteral("-abc1.kiosk-tmp"), stem + QStringLiteral("1a2b3c5")};
    for (const QString& n : stale) Plant(dir.filePath(n), n.contains(u'-') ? 0 : 120);
    Plant(dir.filePath(kept[0]));
    Plant(dir.filePath(kept[1]));  // the old naming, written a moment ago
    for (const QString& n : t.lookAlikes) Plant(dir.filePath(n), 3600);
    ASSERT_TRUE(dir.mkdir(stem + dead + QStringLiteral("-dir1.kiosk-tmp")));  // no file: not ours to remove

    t.write(file);

    QStringList expected = kept + t.lookAlikes;
    expected << t.name << stem + dead + QStringLiteral("-dir1.kiosk-tmp");
    expected.sort();
    EXPECT_EQ(Names(t.folder), expected.join(u' ').toStdString());
  }
}

// Writers killed at random moments (kill -9) leave temporary files and
// copies; the next write of each file leaves nothing but the files.
TEST_F(TemporaryFilesTest, KilledWritersLeaveNothingOnceTheFileIsWrittenAgain) {
  const QString user = PathOf(QStringLiteral("user/fsPelvo"));
  SetUserConfigFolder(user);
  const QString cfg = ConfigFile();
  int kills = 0;
  for (int round = 0; round < 60; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (int n = 0;; ++n) {
        WriteUserSetting(QStringLiteral("Login"), QStringLiteral("A"), QString(4000, u'가') + QString::number(n));
        WriteIni(QStringLiteral("Set"), QStringLiteral("a"), QString(100000, u'x') + QString::number(n), cfg);
      }
    }
    ::usleep(1000 + QRandomGenerator::global()->bounded(20000));
    kills += ::kill(child, SIGKILL) == 0;
    ::waitpid(child, nullptr, 0);
  }
  EXPECT_EQ(kills, 60);
  const qsizetype leftOver = QDir(Folder()).entryList(QDir::Files).size() + QDir(user).entryList(QDir::Files).size();
  ASSERT_TRUE(WriteUserSetting(QStringLiteral("Login"), QStringLiteral("A"), QStringLiteral("False◈False◈◈")));
  WriteIni(QStringLiteral("Set"), QStringLiteral("a"), QStringLiteral("1"), cfg);
  EXPECT_EQ(Names(user), "settings.ini") << leftOver << " files before";
  EXPECT_EQ(Names(Folder()), "Dovrane.cfg user");
  EXPECT_EQ(ReadIni(QStringLiteral("Set"), QStringLiteral("a"), cfg), QStringLiteral("1"));
  SetUserConfigFolder(QString());
}

}  // namespace
}  // namespace kiosk
