#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <set>

#include "common/process.h"
#include "platform/program_folder.h"
#include "support/test_support.h"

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
    KioskTest::TearDown();
  }

  void InstallCompanion(const QString& name) {
    const QString path = PathOf(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_COMPANION), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  // The pids that have recorded their arguments, waiting up to 5 s for count of them.
  std::set<int32_t> RunningCompanions(size_t count) {
    std::set<int32_t> pids;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
      pids.clear();
      for (const QString& f : QDir(Folder()).entryList({QStringLiteral("args-*.txt")}, QDir::Files))
        pids.insert(f.mid(5, f.size() - 9).toInt());
      if (pids.size() >= count) break;  // count 0: one look
      QThread::msleep(10);
    }
    return pids;
  }

  QString ArgsOf(int32_t pid) const {
    return QString::fromUtf8(FileBytes(QStringLiteral("args-%1.txt").arg(pid)));
  }

  static bool Gone(int32_t pid) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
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
