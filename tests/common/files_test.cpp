#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>

#include "common/files.h"
#include "common/ini.h"
#include "common/log.h"
#include "common/state.h"
#include "platform/file_replace.h"
#include "platform/user_settings.h"
#include "support/other_user.h"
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

// Whatever the umask, what the kiosk makes in the program folder is one it
// can open again: the umask takes what it will of the group's and others'
// bits, never the owner's read and write (and search, on a folder). Each row
// makes its file or folder and uses it again, bound by file modes as a user
// who is not root.
TEST_F(FilesTest, WhatTheKioskMakesUnderAnyUmaskItCanOpenAgain) {
  struct Row {
    const char* what;
    QString made;
    mode_t asked;                      // the mode it is made with, before the umask
    std::function<bool()> makeAndUse;  // true when the use after the making went through
  };
  const QString log = PathOf(DailyLogName(clock_.now.date(), QString()));
  const QString pictures = PathOf(QStringLiteral("menu_img"));
  const Row rows[] = {
      {"the day's log", log, 0644,
       [&] {
         WriteLog(QStringLiteral("1"));
         WriteLog(QStringLiteral("2"));
         return LogLines() == QStringList{QStringLiteral("1"), QStringLiteral("2")};
       }},
      {"a control dump", PathOf(QStringLiteral("CtlInfo.txt")), 0644,
       [&] {
         WriteControlInfo(QStringLiteral("1"), QString());
         WriteControlInfo(QStringLiteral("2"), QString());
         return FileBytes(QStringLiteral("CtlInfo.txt")) == "1\r\n2\r\n";
       }},
      {"the configuration file", ConfigFile(), 0666,
       [&] {
         WriteSetting(QStringLiteral("a"), QStringLiteral("1"));
         WriteSetting(QStringLiteral("b"), QStringLiteral("2"));
         return ReadSetting(QStringLiteral("a")) == u"1" && ReadSetting(QStringLiteral("b")) == u"2";
       }},
      {"the menu picture folder", pictures, 0777,
       [&] {
         MakeDirectory(pictures);
         return ReplaceFileContents(QDir(pictures).filePath(QStringLiteral("1.png")), "png") == 0;
       }},
      {"a menu picture", QDir(pictures).filePath(QStringLiteral("2.png")), 0666,
       [&] {
         const QString picture = QDir(pictures).filePath(QStringLiteral("2.png"));
         QFile read;
         return ReplaceFileContents(picture, "png") == 0 && OpenRegularFileToRead(picture, read) == 0 &&
                read.readAll() == "png";
       }},
  };
  for (const mode_t mask : {mode_t(022), mode_t(0377), mode_t(0777)}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + ", umask 0" + QString::number(mask, 8).toStdString());
      ASSERT_TRUE(QDir().mkpath(pictures));
      ASSERT_EQ(::chmod(QFile::encodeName(pictures).constData(), 0755), 0);
      QFile::remove(log);
      QFile::remove(r.made);
      if (r.asked == 0777) {
        ASSERT_TRUE(QDir(r.made).removeRecursively());
      }
      bool used = false;
      {
        test::FileModesBind bind;
        const mode_t kept = ::umask(mask);
        used = r.makeAndUse();
        ::umask(kept);
      }
      EXPECT_TRUE(used);
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(r.made).constData(), &st), 0);
      const mode_t owner = r.asked == 0777 ? 0700 : 0600;
      EXPECT_EQ(st.st_mode & 07777, (r.asked & ~mask) | owner);
    }
  }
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
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name).join(u' ').toStdString();
  }
};

// Left-overs of killed writes beside the configuration file and beside a
// menu picture: a write of that file removes its own stale temporary files
// (a writer that is gone, our own from an earlier attempt) and nothing else:
// not a live writer's, not an operator's backup copy however it is named,
// not a link, FIFO or folder of the kiosk's naming, not a name that only
// starts like one.
TEST_F(TemporaryFilesTest, AWriteRemovesOnlyItsOwnStaleTemporaryFiles) {
  const QString dead = QString::number(test::DeadPid());
  const QString live = QString::number(::getppid());
  const QString ours = QString::number(::getpid());
  struct Target {
    QString folder, name;
    std::function<void(const QString&)> write;
    QStringList lookAlikes;  // files of the same folder that are no temporary files of it
  };
  // Copies an operator keeps, and names earlier builds gave their temporary files.
  const QStringList backups{QStringLiteral("241215"),      QStringLiteral("bak001"),  QStringLiteral("old123"),
                            QStringLiteral("copy01"),      QStringLiteral("1backup"), QStringLiteral("20241216bak"),
                            QStringLiteral("202412161230"), QStringLiteral("2024v1"), QStringLiteral("1a2b3c4"),
                            QStringLiteral("k3j2h1"),      QStringLiteral("bak"),     QStringLiteral("1")};
  const std::vector<Target> targets{
      {Folder(), QStringLiteral("Dovrane.cfg"),
       [](const QString& file) { WriteIni(QStringLiteral("Set"), QStringLiteral("a"), QStringLiteral("1"), file); },
       {QStringLiteral("Dovrane.cfg2.") + dead + QStringLiteral("-k3j2.kiosk-tmp")}},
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
                            stem + dead + QStringLiteral("-1h3k2j.kiosk-tmp.lock")};
    QStringList kept{stem + live + QStringLiteral("-abc1.kiosk-tmp"),
                     stem + dead + QStringLiteral("-nl01.kiosk-tmp\n")};  // not the name with its line feed cut
    for (const QString& b : backups) kept << stem + b;
    for (const QString& n : stale) Plant(dir.filePath(n));
    for (const QString& n : kept + t.lookAlikes) Plant(dir.filePath(n), 3600);
    // Not regular files: not ours to remove.
    const QString folder = stem + dead + QStringLiteral("-dir1.kiosk-tmp");
    const QString link = stem + dead + QStringLiteral("-ln01.kiosk-tmp");
    const QString fifo = stem + dead + QStringLiteral("-ff01.kiosk-tmp");
    ASSERT_TRUE(dir.mkdir(folder));
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("elsewhere")), dir.filePath(link)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(fifo)).constData(), 0600), 0);

    t.write(file);

    QStringList expected = kept + t.lookAlikes;
    expected << t.name << folder << link << fifo;
    expected.sort();
    EXPECT_EQ(Names(t.folder), expected.join(u' ').toStdString());
  }
}

// Through a linked configuration file the file it names is written: its own
// stale temporary files go, the backups beside it stay.
TEST_F(TemporaryFilesTest, ALinkedFileKeepsTheBackupsBesideItsTarget) {
  const QString shared = PathOf(QStringLiteral("shared"));
  ASSERT_TRUE(QDir().mkpath(shared));
  const QDir dir(shared);
  Plant(dir.filePath(QStringLiteral("kiosk.cfg")));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("kiosk.cfg")), ConfigFile()));
  const QString stale = QStringLiteral("kiosk.cfg.") + QString::number(test::DeadPid()) + QStringLiteral("-q1.kiosk-tmp");
  const QStringList backups{QStringLiteral("kiosk.cfg.241215"), QStringLiteral("kiosk.cfg.bak001"),
                            QStringLiteral("kiosk.cfg.1a2b3c4")};
  Plant(dir.filePath(stale));
  for (const QString& b : backups) Plant(dir.filePath(b), 3600);

  WriteSetting(QStringLiteral("a"), QStringLiteral("1"));

  EXPECT_EQ(ReadSetting(QStringLiteral("a")), QStringLiteral("1"));
  EXPECT_TRUE(QFileInfo(ConfigFile()).isSymLink());
  QStringList expected = backups;
  expected << QStringLiteral("kiosk.cfg");
  expected.sort();
  EXPECT_EQ(Names(shared), expected.join(u' ').toStdString());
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
