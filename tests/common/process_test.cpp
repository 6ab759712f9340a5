#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <set>

#include "common/log.h"
#include "common/process.h"
#include "common/state.h"
#include "platform/program_folder.h"
#include "support/test_support.h"
#include "support/wait_until.h"

namespace kiosk {
namespace {

// The stand-in companion writes args-<pid>.txt beside itself when it runs.
class ProcessTest : public test::KioskTest {
 protected:
  // Ends every process run from this test's folder (a restart returns once
  // its program runs, so none can be missed).
  void TearDown() override {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      const int32_t pid = entry.toInt();
      if (pid > 0 && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).startsWith(Folder() + u'/'))
        ::kill(pid, SIGKILL);
    }
    // Script companions run an interpreter: they are known by their records.
    for (const QString& f : QDir(Folder()).entryList({QStringLiteral("args-*.txt")}, QDir::Files)) {
      const int32_t pid = f.mid(5, f.size() - 9).toInt();
      if (pid > 0 && CommandLineOf(pid).contains(QFile::encodeName(Folder() + u'/'))) ::kill(pid, SIGKILL);
    }
    SetProcessTableFolder(QString());
    KioskTest::TearDown();
  }

  static QByteArray CommandLineOf(int32_t pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A companion that is a shell script: its executable is the interpreter.
  // It records its arguments like the stand-in and waits to be ended.
  void InstallScriptCompanion(const QString& name) {
    WriteFileBytes(name,
                   "#!/bin/sh\n"
                   "dir=\"${0%/*}\"\n"
                   "printf '%s\\n' \"$@\" > \"$dir/args-$$.tmp\" && mv \"$dir/args-$$.tmp\" \"$dir/args-$$.txt\"\n"
                   "i=0\n"
                   "while [ $i -lt 1200 ]; do sleep 0.1; i=$((i + 1)); done\n");
    ASSERT_TRUE(QFile::setPermissions(PathOf(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  // A name of this test run alone (the kernel keeps 15 bytes of a process
  // name), so that no other run's companion is ever found or ended.
  static QString OwnName() { return QStringLiteral("c%1.exe").arg(::getpid()); }

  void InstallCompanion(const QString& name) {
    const QString path = PathOf(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_COMPANION), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  // The pids that have recorded their arguments, waiting for count of them
  // (count 0: one look).
  std::set<int32_t> RunningCompanions(size_t count) {
    std::set<int32_t> pids;
    EXPECT_TRUE(test::WaitUntil(QStringLiteral("%1 companions to record their arguments").arg(count), [&] {
      pids.clear();
      for (const QString& f : QDir(Folder()).entryList({QStringLiteral("args-*.txt")}, QDir::Files))
        pids.insert(f.mid(5, f.size() - 9).toInt());
      return pids.size() >= count;
    }));
    return pids;
  }

  QString ArgsOf(int32_t pid) const {
    return QString::fromUtf8(FileBytes(QStringLiteral("args-%1.txt").arg(pid)));
  }

  static bool Gone(int32_t pid) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      // A killed child of init may linger as a zombie for a moment: no exe then.
      if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty()) return true;
      QThread::msleep(10);
    }
    return false;
  }
};

TEST_F(ProcessTest, RestartStartsTheCompanionDirectlyWithSlaveMode) {
  InstallCompanion(QStringLiteral("뮤타벨.exe"));
  RestartCompanion();
  const auto pids = RunningCompanions(1);
  ASSERT_EQ(pids.size(), 1u);
  const int32_t pid = *pids.begin();
  EXPECT_EQ(ArgsOf(pid), QStringLiteral("-SlaveMode\n"));
  EXPECT_TRUE(LogText().isEmpty()) << "nothing ran before: nothing killed, nothing logged";

  EXPECT_EQ(IsProcessExist(QStringLiteral("뮤타벨.EXE")), pid);
  EXPECT_EQ(IsProcessExist(PathOf(QStringLiteral("뮤타벨.exe"))), 0) << "a name with a folder never matches";
  EXPECT_EQ(IsProcessExist(QStringLiteral("뮤타벨")), 0);

  // The second restart ends the running one and starts a new one.
  RestartCompanion();
  EXPECT_TRUE(Gone(pid));
  EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Prepare ... kill 뮤타벨.exe (PID %1)").arg(pid)});
  const auto now = RunningCompanions(2);
  EXPECT_EQ(now.size(), 2u);
}

TEST_F(ProcessTest, TheSecondNameServesWhenTheFirstIsMissing) {
  InstallCompanion(QStringLiteral("!!뮤타벨.exe"));
  RestartCompanion();
  const auto pids = RunningCompanions(1);
  ASSERT_EQ(pids.size(), 1u);
  RestartCompanion();
  EXPECT_TRUE(Gone(*pids.begin()));
  EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Prepare ... kill !!뮤타벨.exe (PID %1)").arg(*pids.begin())});
}

TEST_F(ProcessTest, NoCompanionInTheFolderMeansNothingHappens) {
  RestartCompanion();
  QThread::msleep(200);
  EXPECT_TRUE(RunningCompanions(0).empty());
  EXPECT_TRUE(LogText().isEmpty());
}

// A script's executable is its interpreter: its own name shows only as the
// kernel's process name. Found, it can be ended, and then it is gone.
TEST_F(ProcessTest, AScriptCompanionIsFoundAndEnded) {
  InstallScriptCompanion(OwnName());
  ASSERT_TRUE(QProcess::startDetached(PathOf(OwnName()), {QStringLiteral("-SlaveMode")}));
  const auto pids = RunningCompanions(1);
  ASSERT_EQ(pids.size(), 1u);
  const int32_t pid = *pids.begin();
  EXPECT_EQ(ArgsOf(pid), QStringLiteral("-SlaveMode\n"));
  EXPECT_EQ(IsProcessExist(OwnName().toUpper()), pid);
  EXPECT_EQ(IsProcessExist(PathOf(OwnName())), 0) << "a name with a folder never matches";
  KillProcess(pid);
  EXPECT_TRUE(Gone(pid));
  EXPECT_EQ(IsProcessExist(OwnName()), 0) << "an ended process is not found, even before it is reaped";
  EXPECT_TRUE(LogText().isEmpty());
}

// A launcher runs another program under the companion's name: argv[0].
TEST_F(ProcessTest, AProgramStartedUnderTheCompanionsNameIsFound) {
  InstallCompanion(QStringLiteral("launcher"));
  ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/bash"),
                                      {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" \"$1\""),
                                       PathOf(QStringLiteral("folder/")) + OwnName() + QStringLiteral("-started"),
                                       PathOf(QStringLiteral("launcher"))}));
  ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/bash"),
                                      {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" \"$1\""),
                                       PathOf(QStringLiteral("folder/")) + OwnName(), PathOf(QStringLiteral("launcher"))}));
  const auto pids = RunningCompanions(2);
  ASSERT_EQ(pids.size(), 2u);
  const int32_t found = IsProcessExist(OwnName());
  ASSERT_GT(found, 0);
  EXPECT_TRUE(pids.count(found));
  EXPECT_TRUE(CommandLineOf(found).startsWith(QFile::encodeName(PathOf(QStringLiteral("folder/")) + OwnName()) + '\0'))
      << "only the exact name matches";
}

// Over a table laid out like /proc, where failures can be made: a failure is
// logged with its statement and gives -1; "-progtest" goes on with the next
// statement, here the next process of the walk.
TEST_F(ProcessTest, AFailureIsLoggedAndProgTestGoesOnWithTheWalk) {
  const QString table = PathOf(QStringLiteral("table"));
  auto process = [&](int pid, char state, bool readableName) {
    const QString entry = table + QStringLiteral("/%1").arg(pid);
    ASSERT_TRUE(QDir().mkpath(entry));
    WriteFileBytes(QStringLiteral("table/%1/stat").arg(pid), QByteArray::number(pid) + " (x) " + state + " 1 1");
    if (readableName) WriteFileBytes(QStringLiteral("table/%1/comm").arg(pid), QStringLiteral("뮤타벨.exe\n").toUtf8());
    else ASSERT_TRUE(QDir().mkpath(entry + QStringLiteral("/comm")));  // reading it fails
  };
  process(50, 'Z', true);   // a zombie never matches
  process(100, 'S', false);
  process(200, 'S', true);
  const QString head = QStringLiteral("E)lib_misc->IsProcessExist(sExeName:=뮤타벨.exe)");
  struct Row {
    const char* name;
    QString folder;
    bool progTest;
    int32_t result;
    QString line;
  };
  const std::vector<Row> rows{
      {"unreadable process", table, false, -1, head + QStringLiteral("[Erl:=3](Eno:=75)Path/File access error")},
      {"unreadable process, -progtest", table, true, 200,
       head + QStringLiteral("[Erl:=3](Eno:=75)Path/File access error")},
      {"no table", PathOf(QStringLiteral("none")), false, -1, head + QStringLiteral("[Erl:=1](Eno:=76)Path not found")},
      {"no table, -progtest", PathOf(QStringLiteral("none")), true, -1,
       head + QStringLiteral("[Erl:=1](Eno:=76)Path not found")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QString())));
    G.m_ProgTest = r.progTest;
    SetProcessTableFolder(r.folder);
    EXPECT_EQ(IsProcessExist(QStringLiteral("뮤타벨.exe")), r.result);
    EXPECT_EQ(LogLines(), QStringList{r.line});
  }
}

TEST_F(ProcessTest, OfTwoWithTheNameTheFirstIsFoundAndOnlyItIsEnded) {
  InstallCompanion(QStringLiteral("뮤타벨.exe"));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(QProcess::startDetached(PathOf(QStringLiteral("뮤타벨.exe")), {}));
  const auto pids = RunningCompanions(2);
  ASSERT_EQ(pids.size(), 2u);
  const int32_t first = IsProcessExist(QStringLiteral("뮤타벨.exe"));
  EXPECT_EQ(first, *pids.begin());
  KillProcess(first);
  EXPECT_TRUE(Gone(first));
  EXPECT_EQ(IsProcessExist(QStringLiteral("뮤타벨.exe")), *pids.rbegin());
}

}  // namespace
}  // namespace kiosk
