#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/xattr.h>

#include <gmock/gmock.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "common/files.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/state.h"
#include "main_window/main_layout.h"
#include "menu/picker_layout.h"
#include "platform/codepage.h"
#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "platform/user_protect.h"
#include "platform/user_settings.h"
#include "startup/main_entry.h"
#include "startup/saved_login.h"
#include "store_service.h"
#include "support/open_gate.h"
#include "support/other_user.h"
#include "support/picture_bombs.h"
#include "support/tmpfs.h"
#include "support/virtual_display.h"
#include "support/wait_until.h"
#include "support/window_test.h"
#include "support/x_client.h"

namespace kiosk {
namespace {

using test::VirtualDisplay;

// The kiosk program itself, run from a program folder of its own.
class KioskProcessTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const QString exe = PathOf(QStringLiteral("kiosk"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIOSK_EXE), exe));
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    CopySkins();
    WriteFileBytes(QStringLiteral("Dovrane.cfg"), ToAnsi(QStringLiteral("[Set]\r\nScreenSize=0\r\n")));
  }
  void TearDown() override {
    for (QProcess* p : {&kiosk_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
    WindowTest::TearDown();
  }

  // folder: the program folder, the test's own when empty; display: an X
  // display to run on, offscreen without one; edit: changes to the
  // environment it is started with.
  using EnvEdit = std::function<void(QProcessEnvironment&)>;
  void Start(const QString& folder = QString(), const QString& display = QString()) { Start(kiosk_, folder, display); }
  void Start(QProcess& kiosk, const QString& folder, const QString& display, const EnvEdit& edit = {}) {
    const QString program = folder.isEmpty() ? Folder() : folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), PathOf(QStringLiteral("user")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder());
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    if (edit) edit(env);
    kiosk.setProcessEnvironment(env);
    kiosk.setChildProcessModifier([bind = bindFileModes_, user = runAs_, mask = umask_] {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (mask >= 0) ::umask(mode_t(mask));
      // Another user: every capability goes with root's uid.
      if (user >= 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(gid_t(user), gid_t(user), gid_t(user)) != 0 ||
                        ::setresuid(uid_t(user), uid_t(user), uid_t(user)) != 0))
        ::_exit(126);
      if (user < 0 && bind && !test::BindFileModesAcrossExec()) ::_exit(127);
    });
    kiosk.setWorkingDirectory(program);
    kiosk.start(QDir(program).filePath(QStringLiteral("kiosk")), {});
    ASSERT_TRUE(test::WaitUntilStarted(kiosk, QStringLiteral("the kiosk")));
  }

  // A program folder on a read-only filesystem (a tmpfs remounted read-only:
  // file modes do not stop root) with the program, its configuration, skins
  // and picture folder, and no lock file; "" when it cannot be had here.
  QString ReadOnlyProgramFolder(test::TmpfsMount& disk, QString* why) {
    const QString program = PathOf(QStringLiteral("readonly"));
    if (*why = disk.Mount(program, int64_t(1) << 30); !why->isEmpty()) return {};
    if (!QFile::copy(PathOf(QStringLiteral("kiosk")), QDir(program).filePath(QStringLiteral("kiosk"))) ||
        !QFile::copy(PathOf(QStringLiteral("Dovrane.cfg")), QDir(program).filePath(QStringLiteral("Dovrane.cfg"))) ||
        !QDir(program).mkdir(QStringLiteral("menu_img"))) {
      *why = QStringLiteral("cannot fill ") + program;
      return {};
    }
    G.m_SkinPath = QDir(program).filePath(QStringLiteral("skin2"));
    CopySkins();
    if (*why = disk.RemountReadOnly(); !why->isEmpty()) return {};
    return program;
  }

  // The program's own general log of today (or the log of suffix), its
  // records without time stamps.
  QStringList ProgramLog(const QString& suffix = QString(), const QString& folder = QString()) const {
    QFile file(QDir(folder.isEmpty() ? Folder() : folder).filePath(DailyLogName(QDate::currentDate(), suffix)));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QStringList lines = FromAnsi(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (QString& l : lines) l = l.mid(l.indexOf(u']') + 1);
    return lines;
  }
  testing::AssertionResult WaitForLine(const QString& line, const QString& suffix = QString()) {
    return test::WaitUntil(QStringLiteral("the kiosk's log line \"") + line + u'"',
                           [&] { return ProgramLog(suffix).contains(line); },
                           [&] { return kiosk_.state() != QProcess::Running; });
  }
  // HOME, the per-user folder's base and a runtime folder of a user of
  // their own (mode 0700, the user's) under name.
  EnvEdit HomeOf(const QString& name, uid_t user) {
    const QString home = PathOf(name);
    for (const QString& f : {home, home + QStringLiteral("/config"), home + QStringLiteral("/run")}) {
      EXPECT_TRUE(QDir().mkpath(f));
      EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0700), 0);
      EXPECT_EQ(::chown(QFile::encodeName(f).constData(), user, user), 0);
    }
    return [home](QProcessEnvironment& env) {
      env.insert(QStringLiteral("HOME"), home);
      env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
      env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    };
  }
  static QString DailyLogName(const QDate& d, const QString& suffix) {
    return d.toString(QStringLiteral("yyMMdd")) + suffix + QStringLiteral(".log");
  }

 public:
  struct UsersRow {
    const char* what;
    std::function<void()> plant;  // before the first start
    int64_t first;                // -1: no first kiosk
    std::function<void()> meanwhile;
    int64_t second;
    bool secondRuns;
  };

 protected:
  // Two users' kiosks on one program folder of mode, row by row: the first
  // start (when there is one) runs; the second runs too, saying nothing of
  // the lock, or shows the refusal and ends with its OK.
  void RunTwoUsers(const QString& program, mode_t mode, const std::vector<UsersRow>& rows);

 public:
  struct HeldRow {
    const char* what;
    std::function<void()> plant;  // before the first start
    int64_t first;
    const char* stopAt;  // the step of taking its lock that the first is held at (stop_at_lock.cpp)
    int firstUmask;
    int64_t second;
    const char* linkError = nullptr;  // every link() of the first to kiosk.lock fails so (stop_at_lock.cpp)
  };

 protected:
  // Two users' kiosks starting together on one program folder of mode, row
  // by row: the first is held at a step of taking its lock while the second
  // starts. The second runs; the first, let go, shows the refusal and ends
  // with its OK. kiosk.lock is never seen with a mode other than 0644.
  void RunWithFirstHeld(const QString& program, mode_t mode, const std::vector<HeldRow>& rows);

 public:
  // One kiosk of a pair: its user, and the steps of taking its lock that it
  // is held at in turn (KIOSK_STOP_AT of stop_at_lock.cpp).
  struct Entrant {
    int64_t user;
    const char* stops;
  };
  struct PairRow {
    const char* what;
    std::function<void()> plant;  // before the first start
    Entrant first, second;        // started in this order
    bool secondLetGoFirst;
  };

 protected:
  // Two users' kiosks entering the lock on one program folder of mode at one
  // instant, row by row: the first is started and held at its first step,
  // then the second at its own; the first is let go to each further step of
  // its own; then both are let go together, in the row's order. Exactly one
  // runs; the other shows the refusal and ends with its OK.
  void RunPairs(const QString& program, mode_t mode, const std::vector<PairRow>& rows);

  QProcess kiosk_;
  QProcess second_;
  // A kiosk of an earlier version, which locks kiosk.lock alone: a process
  // of another user that holds it (a row's plant makes it, the row's end ends it).
  std::unique_ptr<test::OtherUsersFlock> earlierKiosk_;
  bool bindFileModes_ = false;  // the kiosk is bound by file modes, as a user who is not root
  int64_t runAs_ = -1;          // the kiosk runs as this user (root can start it so), -1: as we run
  int umask_ = -1;              // the kiosk's umask, -1: ours
};

// The login window and the message boxes of one kiosk process on a display.
class KioskWindows {
 public:
  using Window = std::optional<test::XClient::TopWindow>;
  explicit KioskWindows(test::XClient& x) : x_(x) {}
  Window Login(const QProcess& p) const { return First(p, IsLogin); }
  Window Box(const QProcess& p) const {
    return First(p, [](const test::XClient::TopWindow& w) { return w.name == "뮤타르노" && !IsLogin(w); });
  }
  // The second start shows its refusal, which OK ends, and the first (when
  // there is one) runs on.
  void ExpectRefused(QProcess& second, const QProcess* first) const {
    const auto refusal = Box(second);
    EXPECT_TRUE(refusal) << "the second start shows no refusal";
    EXPECT_FALSE(Login(second)) << "two kiosks run";
    if (refusal) {
      x_.PressReturn(refusal->id);  // OK
      EXPECT_TRUE(test::WaitUntil(QStringLiteral("the refused start to end after its OK"),
                                  [&] { return second.state() == QProcess::NotRunning || second.waitForFinished(20); }));
      EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(second.exitCode(), 0);
    }
    if (first) {
      EXPECT_EQ(first->state(), QProcess::Running) << "the first keeps running";
    }
  }
  // The process shows its login window or a box (a failure when it ends first).
  void WaitForEither(const QProcess& p) const {
    EXPECT_TRUE(test::WaitUntil(QStringLiteral("the kiosk's login window or a box"),
                                [&] { return Login(p) || Box(p); },
                                [&] { return p.state() != QProcess::Running; }));
  }

 private:
  static bool IsLogin(const test::XClient::TopWindow& w) { return w.width == 450 && w.height == 515; }
  template <class Wanted>
  Window First(const QProcess& p, Wanted wanted) const {
    for (const auto& w : x_.Windows())
      if (w.pid == p.processId() && wanted(w)) return w;
    return std::nullopt;
  }
  test::XClient& x_;
};

void KioskProcessTest::RunTwoUsers(const QString& program, mode_t mode, const std::vector<UsersRow>& rows) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a kiosk as another user";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  bindFileModes_ = true;  // root's kiosk is bound by file modes, as any user's
  const int64_t us = ::getuid();
  ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), mode), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk"))).constData(), 0755), 0);
  const QByteArray lock = QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk.lock")));
  const auto envOf = [&](int64_t user) { return HomeOf(QStringLiteral("home-%1").arg(user), uid_t(user)); };
  const KioskWindows windows(x);
  for (const UsersRow& row : rows) {
    SCOPED_TRACE(row.what);
    ::unlink(lock.constData());
    QFile::remove(QDir(program).filePath(DailyLogName(QDate::currentDate(), QString())));
    if (row.plant) row.plant();
    if (row.first >= 0) {
      runAs_ = row.first == us ? -1 : row.first;
      Start(kiosk_, program, display.Name(), envOf(row.first));
      windows.WaitForEither(kiosk_);
      EXPECT_TRUE(windows.Login(kiosk_))
          << "the first start does not run: " << kiosk_.readAllStandardError().toStdString();
      EXPECT_FALSE(windows.Box(kiosk_)) << "the first start is refused";
      if (row.meanwhile) row.meanwhile();
    }
    runAs_ = row.second == us ? -1 : row.second;
    Start(second_, program, display.Name(), envOf(row.second));
    windows.WaitForEither(second_);
    if (row.secondRuns) {
      EXPECT_TRUE(windows.Login(second_)) << "the start does not run: " << second_.readAllStandardError().toStdString();
      EXPECT_FALSE(windows.Box(second_)) << "the start is refused";
      QStringList log = ProgramLog(QString(), program);
      log.removeAll(QStringLiteral("  [frmLogin→Form_Activate] Enter"));
      EXPECT_EQ(log, (QStringList{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34")}))
          << "only the start is logged";
    } else {
      windows.ExpectRefused(second_, row.first >= 0 ? &kiosk_ : nullptr);
    }
    for (QProcess* p : {&kiosk_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
    earlierKiosk_.reset();
  }
  runAs_ = -1;
}

// Whether the process has stopped (its state in /proc is "T").
testing::AssertionResult WaitUntilStopped(const QProcess& p) {
  return test::WaitUntil(
      QStringLiteral("the kiosk to stop"),
      [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p.processId()));
        const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const qsizetype end = text.lastIndexOf(')');  // after the command name, which may hold anything
        return end > 0 && text.mid(end + 2, 1) == "T";
      },
      [&] { return p.state() != QProcess::Running; });
}

// The mode of the file at path, -1 when there is none.
int LockFileMode(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The stop library, where every user may read it.
QString StopperIn(const QString& folder) {
  const QString stopper = QDir(folder).filePath(QStringLiteral("stop_at_lock.so"));
  QFile::remove(stopper);
  EXPECT_TRUE(QFile::copy(QStringLiteral(STOP_AT_LOCK), stopper));
  EXPECT_EQ(::chmod(QFile::encodeName(stopper).constData(), 0755), 0);
  return stopper;
}

void KioskProcessTest::RunWithFirstHeld(const QString& program, mode_t mode, const std::vector<HeldRow>& rows) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a kiosk as another user";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  bindFileModes_ = true;
  const int64_t us = ::getuid();
  ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), mode), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk"))).constData(), 0755), 0);
  const QString stopper = StopperIn(Folder());
  const QByteArray lock = QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk.lock")));
  const KioskWindows windows(x);
  for (const HeldRow& row : rows) {
    SCOPED_TRACE(row.what);
    ::unlink(lock.constData());
    if (row.plant) row.plant();
    const bool planted = LockFileMode(lock) >= 0;  // an earlier version's, of its own mode
    const EnvEdit home = HomeOf(QStringLiteral("home-%1").arg(row.first), uid_t(row.first));
    runAs_ = row.first == us ? -1 : row.first;
    umask_ = row.firstUmask;
    Start(kiosk_, program, display.Name(), [&](QProcessEnvironment& env) {
      home(env);
      env.insert(QStringLiteral("LD_PRELOAD"), stopper);
      env.insert(QStringLiteral("KIOSK_STOP_AT"), QString::fromLatin1(row.stopAt));
      if (row.linkError) env.insert(QStringLiteral("KIOSK_LINK_ERROR"), QString::fromLatin1(row.linkError));
    });
    umask_ = -1;
    ASSERT_TRUE(WaitUntilStopped(kiosk_)) << "the first did not stop at " << row.stopAt;
    if (!planted) {
      EXPECT_THAT(LockFileMode(lock), testing::AnyOf(-1, 0644)) << "while the first is held";
    }

    runAs_ = row.second == us ? -1 : row.second;
    Start(second_, program, display.Name(), HomeOf(QStringLiteral("home-%1").arg(row.second), uid_t(row.second)));
    windows.WaitForEither(second_);
    EXPECT_TRUE(windows.Login(second_)) << "the second does not run: " << second_.readAllStandardError().toStdString();
    EXPECT_FALSE(windows.Box(second_)) << "the second is refused";

    ASSERT_EQ(::kill(pid_t(kiosk_.processId()), SIGCONT), 0);
    windows.WaitForEither(kiosk_);
    windows.ExpectRefused(kiosk_, &second_);
    if (!planted) {
      EXPECT_EQ(LockFileMode(lock), 0644);
    }
    for (QProcess* p : {&kiosk_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
  }
  runAs_ = -1;
}

void KioskProcessTest::RunPairs(const QString& program, mode_t mode, const std::vector<PairRow>& rows) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a kiosk as another user";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  bindFileModes_ = true;
  const int64_t us = ::getuid();
  ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), mode), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk"))).constData(), 0755), 0);
  const QString stopper = StopperIn(Folder());
  const QByteArray lock = QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk.lock")));
  const KioskWindows windows(x);
  const auto start = [&](QProcess& kiosk, const Entrant& who) {
    const EnvEdit home = HomeOf(QStringLiteral("home-%1").arg(who.user), uid_t(who.user));
    runAs_ = who.user == us ? -1 : who.user;
    Start(kiosk, program, display.Name(), [&](QProcessEnvironment& env) {
      home(env);
      env.insert(QStringLiteral("LD_PRELOAD"), stopper);
      env.insert(QStringLiteral("KIOSK_STOP_AT"), QString::fromLatin1(who.stops));
    });
    runAs_ = -1;
  };
  const auto letGo = [](const QProcess& kiosk) { return ::kill(pid_t(kiosk.processId()), SIGCONT) == 0; };
  for (const PairRow& row : rows) {
    SCOPED_TRACE(row.what);
    ::unlink(lock.constData());
    if (row.plant) row.plant();
    start(kiosk_, row.first);
    ASSERT_TRUE(WaitUntilStopped(kiosk_)) << "the first did not stop at " << row.first.stops;
    start(second_, row.second);
    ASSERT_TRUE(WaitUntilStopped(second_)) << "the second did not stop at " << row.second.stops;
    for (int step = 1; step < QByteArray(row.first.stops).split(',').size(); ++step) {
      ASSERT_TRUE(letGo(kiosk_));
      ASSERT_TRUE(WaitUntilStopped(kiosk_)) << "the first did not stop at its step " << step + 1;
    }
    if (row.secondLetGoFirst) {
      ASSERT_TRUE(letGo(second_) && letGo(kiosk_));
    } else {
      ASSERT_TRUE(letGo(kiosk_) && letGo(second_));
    }
    windows.WaitForEither(kiosk_);
    windows.WaitForEither(second_);
    const bool firstRuns = bool(windows.Login(kiosk_)), secondRuns = bool(windows.Login(second_));
    EXPECT_NE(firstRuns, secondRuns) << (firstRuns ? "both run" : "neither runs");
    if (firstRuns != secondRuns) windows.ExpectRefused(firstRuns ? second_ : kiosk_, firstRuns ? &kiosk_ : &second_);
    for (QProcess* p : {&kiosk_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

TEST_F(KioskProcessTest, StartsInItsFolderAndRefusesASecondInstance) {
  Start();
  ASSERT_TRUE(WaitForLine(QStringLiteral("  [frmLogin→Form_Activate] Enter")))
      << kiosk_.readAllStandardError().toStdString();
  EXPECT_EQ(ProgramLog(), (QStringList{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34"),
                                       QStringLiteral("  [frmLogin→Form_Activate] Enter")}));
  EXPECT_TRUE(FolderExists(PathOf(QStringLiteral("menu_img"))));

  // A second start in the same folder, while the first one runs.
  ResetSharedState();
  EXPECT_FALSE(Main());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].critical);
  EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("이미 실행중이어서 종료합니다!"));
  EXPECT_EQ(LogLines(), QStringList{QStringLiteral("이미 실행중이어서 종료합니다!")});
  EXPECT_EQ(ended_, std::vector<int>{0});
  EXPECT_EQ(kiosk_.state(), QProcess::Running) << "the first keeps running";

  // However the first one ends, the kernel lets go of its lock.
  kiosk_.kill();
  ASSERT_TRUE(kiosk_.waitForFinished(5000));
  EXPECT_TRUE(AcquireInstanceLock().ours);
}

// A kiosk started under umask 0777 (bound by file modes, as a user who is
// not root) makes the day's log and the menu picture folder so that it can
// use them again: every record of its start reaches the log, and so do
// those of a later start that day under umask 022.
TEST_F(KioskProcessTest, UnderUmask0777TheDaysLogTakesEveryRecordOfEveryStart) {
  bindFileModes_ = true;
  const QStringList start{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34"),
                          QStringLiteral("  [frmLogin→Form_Activate] Enter")};
  QStringList expected;
  for (const int mask : {0777, 022}) {
    SCOPED_TRACE("umask 0" + QString::number(mask, 8).toStdString());
    umask_ = mask;
    Start();
    umask_ = -1;
    expected += start;
    EXPECT_TRUE(test::WaitUntil(QStringLiteral("the start's records in the log"),
                                [&] { return ProgramLog().size() >= expected.size(); },
                                [&] { return kiosk_.state() != QProcess::Running; }));
    kiosk_.kill();
    kiosk_.waitForFinished(5000);
    EXPECT_EQ(ProgramLog(), expected);
  }
  const auto modeOf = [&](const QString& name) {
    struct stat st {};
    return ::stat(QFile::encodeName(PathOf(name)).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  EXPECT_EQ(modeOf(DailyLogName(QDate::currentDate(), QString())), 0600);
  EXPECT_EQ(modeOf(QStringLiteral("menu_img")), 0700);
}

// The program folder on a read-only filesystem (a tmpfs remounted read-only:
// file modes do not stop root): no lock file can be made there, yet a second
// start in the same folder is refused.
TEST_F(KioskProcessTest, AReadOnlyProgramFolderStillRefusesASecondInstance) {
  test::TmpfsMount disk;
  QString why;
  const QString program = ReadOnlyProgramFolder(disk, &why);
  if (program.isEmpty()) GTEST_SKIP() << why.toStdString();

  // The first start; it is up once it holds a lock (the kernel lists it).
  Start(program);
  const QByteArray keptRuntime = qgetenv("XDG_RUNTIME_DIR");
  const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Folder()));  // the runtime folder it was given
  SetProgramFolder(program);
  const QByteArray pid = " " + QByteArray::number(kiosk_.processId()) + " ";
  auto holdsALock = [&] {
    QFile locks(QStringLiteral("/proc/locks"));
    return locks.open(QIODevice::ReadOnly) && locks.readAll().contains("FLOCK  ADVISORY  WRITE" + pid);
  };
  EXPECT_TRUE(test::WaitUntil(QStringLiteral("the kiosk's lock in /proc/locks"), holdsALock,
                              [&] { return kiosk_.state() != QProcess::Running; }))
      << kiosk_.readAllStandardError().toStdString();

  // The second start in the same folder is refused with the message.
  ResetSharedState();
  EXPECT_FALSE(Main());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].critical);
  EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("이미 실행중이어서 종료합니다!"));
  EXPECT_EQ(ended_, std::vector<int>{0});
  EXPECT_EQ(kiosk_.state(), QProcess::Running) << "the first keeps running";
  EXPECT_FALSE(QFile::exists(InstanceLockFile()));
  EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("kiosk-*.lock")}, QDir::Files), QStringList())
      << "nothing outside the program folder decides";

  kiosk_.kill();
  ASSERT_TRUE(kiosk_.waitForFinished(5000));
  EXPECT_TRUE(AcquireInstanceLock().ours) << "the lock ends with the first instance";
  ReleaseInstanceLock();
  if (hadRuntime) qputenv("XDG_RUNTIME_DIR", keptRuntime); else qunsetenv("XDG_RUNTIME_DIR");
}

// Two starts in one read-only program folder without kiosk.lock, each pair
// with its own environment or with something planted where an earlier
// version kept its stand-in lock (kiosk-<uid> in the temporary folder):
// exactly one kiosk runs; the second shows the refusal and ends with its OK.
// The log of a read-only folder is lost, so the display tells what ran.
TEST_F(KioskProcessTest, OneKioskPerReadOnlyProgramFolderWhateverTheEnvironment) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  if (::getuid() != 0) GTEST_SKIP() << "needs root: a tmpfs mount and files of another user";
  test::TmpfsMount disk;
  QString why;
  const QString program = ReadOnlyProgramFolder(disk, &why);
  if (program.isEmpty()) GTEST_SKIP() << why.toStdString();
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());

  const uid_t other = 65534;
  const QString own = QStringLiteral("kiosk-%1").arg(::getuid());
  auto folder = [&](const QString& path, mode_t mode, uid_t owner) {
    EXPECT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0);
  };
  auto xdg = [](const QString& path) -> EnvEdit {
    return [path](QProcessEnvironment& env) { env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path); };
  };
  auto tmp = [](const QString& path) -> EnvEdit {
    return [path](QProcessEnvironment& env) {
      env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
      env.insert(QStringLiteral("TMPDIR"), path);
    };
  };
  int held = -1;  // a foreign holder of a planted lock file
  struct Row {
    const char* what;
    std::function<void(const QString& here)> plant;
    std::function<EnvEdit(const QString& here)> first, second;
  };
  const Row rows[] = {
      {"another XDG_RUNTIME_DIR", [&](const QString& here) {
         folder(here + QStringLiteral("/run1"), 0700, ::getuid());
         folder(here + QStringLiteral("/run2"), 0700, ::getuid());
       },
       [&](const QString& here) { return xdg(here + QStringLiteral("/run1")); },
       [&](const QString& here) { return xdg(here + QStringLiteral("/run2")); }},
      {"with and without XDG_RUNTIME_DIR", [&](const QString& here) {
         folder(here + QStringLiteral("/run1"), 0700, ::getuid());
         folder(here + QStringLiteral("/tmp1"), 0755, ::getuid());
       },
       [&](const QString& here) { return xdg(here + QStringLiteral("/run1")); },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); }},
      {"another TMPDIR", [&](const QString& here) {
         folder(here + QStringLiteral("/tmp1"), 0755, ::getuid());
         folder(here + QStringLiteral("/tmp2"), 0755, ::getuid());
       },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp2")); }},
      {"a link planted at kiosk-<uid>", [&](const QString& here) {
         folder(here + QStringLiteral("/tmp1"), 01777, ::getuid());
         folder(here + QStringLiteral("/theirs"), 0700, other);
         EXPECT_TRUE(QFile::link(here + QStringLiteral("/theirs"), here + QStringLiteral("/tmp1/") + own));
         EXPECT_EQ(::lchown(QFile::encodeName(here + QStringLiteral("/tmp1/") + own).constData(), other, other), 0);
       },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); }},
      {"a folder of another user at kiosk-<uid>", [&](const QString& here) {
         folder(here + QStringLiteral("/tmp1"), 01777, ::getuid());
         folder(here + QStringLiteral("/tmp1/") + own, 0777, other);
       },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); }},
      {"a foreign lock file held in kiosk-<uid>", [&](const QString& here) {
         folder(here + QStringLiteral("/tmp1"), 01777, ::getuid());
         folder(here + QStringLiteral("/tmp1/") + own, 0700, ::getuid());
         // The name an earlier version gave the stand-in lock of this folder.
         const QByteArray digest =
             QCryptographicHash::hash(QFile::encodeName(program), QCryptographicHash::Sha256).toHex().left(32);
         const QByteArray lock = QFile::encodeName(here + QStringLiteral("/tmp1/") + own + QStringLiteral("/kiosk-")) + digest + ".lock";
         held = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
         EXPECT_GE(held, 0);
         EXPECT_EQ(::fchown(held, other, other), 0);
         EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
       },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); },
       [&](const QString& here) { return tmp(here + QStringLiteral("/tmp1")); }},
  };

  const KioskWindows windows(x);

  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const QString here = PathOf(QStringLiteral("case%1").arg(++n));
    row.plant(here);

    Start(kiosk_, program, display.Name(), row.first(here));
    windows.WaitForEither(kiosk_);
    EXPECT_TRUE(windows.Login(kiosk_)) << "the first start does not run";
    EXPECT_FALSE(windows.Box(kiosk_)) << "the first start is refused";

    Start(second_, program, display.Name(), row.second(here));
    windows.WaitForEither(second_);
    windows.ExpectRefused(second_, &kiosk_);

    for (QProcess* p : {&kiosk_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
    if (held >= 0) ::close(held);
    held = -1;
  }
}

// A kiosk.lock that is no regular file: a FIFO that the kiosk's user may not
// write (opening it to read waits for a writer for ever). It is passed over
// for the program folder, and the log says so: the first start runs, the
// second shows the refusal and ends with its OK.
TEST_F(KioskProcessTest, AKioskLockThatIsAFifoIsPassedOverForTheFolder) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  bindFileModes_ = true;
  struct Row {
    const char* what;
    mode_t mode;
    uid_t owner;
  };
  const Row rows[] = {{"our own FIFO, mode 0400", 0400, ::getuid()}, {"another user's FIFO, mode 0644", 0644, 65534}};
  const KioskWindows windows(x);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.owner != ::getuid() && ::getuid() != 0) continue;  // only root can give a file away
    const QByteArray lock = QFile::encodeName(PathOf(QStringLiteral("kiosk.lock")));
    ::unlink(lock.constData());
    ASSERT_EQ(::mkfifo(lock.constData(), row.mode), 0);
    ASSERT_EQ(::chmod(lock.constData(), row.mode), 0);
    ASSERT_EQ(::lchown(lock.constData(), row.owner, row.owner), 0);
    QFile::remove(PathOf(DailyLogName(QDate::currentDate(), QString())));

    Start(kiosk_, Folder(), display.Name());
    windows.WaitForEither(kiosk_);
    EXPECT_TRUE(windows.Login(kiosk_)) << "the first start does not run";
    EXPECT_FALSE(windows.Box(kiosk_)) << "the first start is refused";
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("StartUp→Main kiosk.lock 이 일반 파일이 아니어서(FIFO) 쓰지 않음")))
        << ProgramLog().join(u'\n').toStdString();

    Start(second_, Folder(), display.Name());
    windows.WaitForEither(second_);
    windows.ExpectRefused(second_, &kiosk_);
    struct stat st {};
    EXPECT_TRUE(::lstat(lock.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";

    for (QProcess* p : {&kiosk_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

// A kiosk.lock of user owner and mode that a kiosk left behind.
void LeaveLockFile(const QByteArray& lock, mode_t mode, uid_t owner) {
  const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchmod(fd, mode), 0);
  ASSERT_EQ(::fchown(fd, owner, owner), 0);
  ::close(fd);
}

// Rows for a folder both users may write: another user's kiosk.lock of
// mode 0600, as earlier versions made it, which ours may not open: held by
// that user's kiosk, or by a kiosk of an earlier version (which locks
// kiosk.lock alone), the start of ours is refused; left with no kiosk
// running it keeps nobody from starting, and nothing is said of it.
std::vector<KioskProcessTest::UsersRow> UnopenableLockFileRows(
    const QString& program, std::unique_ptr<test::OtherUsersFlock>& earlierKiosk) {
  const int64_t us = ::getuid(), other = 65534;
  const QByteArray lock = QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk.lock")));
  return {
      {"another user's kiosk.lock, mode 0600, its kiosk first",
       [lock, other] { LeaveLockFile(lock, 0600, uid_t(other)); }, other, {}, us, false},
      {"another user's kiosk.lock, mode 0600, held by a kiosk of an earlier version",
       [lock, other, &earlierKiosk] {
         LeaveLockFile(lock, 0600, uid_t(other));
         earlierKiosk = std::make_unique<test::OtherUsersFlock>(QFile::decodeName(lock), uid_t(other));
         ASSERT_TRUE(earlierKiosk->ok());
       },
       -1, {}, us, false},
      {"another user's kiosk.lock, mode 0600, left with no kiosk running",
       [lock, other] { LeaveLockFile(lock, 0600, uid_t(other)); }, -1, {}, us, true},
  };
}

// Two users' kiosks on one program folder (writable by both): whoever runs
// the first, and whatever stands at kiosk.lock, the second shows the
// refusal and ends with its OK; a kiosk.lock of another user with no kiosk
// running keeps nobody from starting, and nothing is said of it.
TEST_F(KioskProcessTest, TwoUsersKiosksOnOneProgramFolderNeverBothRun) {
  const int64_t us = ::getuid(), other = 65534;
  const QByteArray lock = QFile::encodeName(QDir(Folder()).filePath(QStringLiteral("kiosk.lock")));
  std::vector<UsersRow> rows = {
      {"ours holds its kiosk.lock, another user's starts", {}, us, {}, other, false},
      {"another user's holds its kiosk.lock, ours starts", {}, other, {}, us, false},
      {"a FIFO kiosk.lock removed while the first runs", [&] { ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0); }, us,
       [&] { ::unlink(lock.constData()); }, other, false},
      {"another user's kiosk.lock, mode 0644, left with no kiosk running",
       [&] { LeaveLockFile(lock, 0644, uid_t(other)); }, -1, {}, us, true},
  };
  for (UsersRow& row : UnopenableLockFileRows(Folder(), earlierKiosk_)) rows.push_back(std::move(row));
  RunTwoUsers(Folder(), 0777, rows);
}

// A program folder of one user that another may enter and write but not
// read (mode 0733): the other cannot lock the folder, only kiosk.lock.
std::vector<KioskProcessTest::UsersRow> WriteOnlyFolderRows(const QString& program,
                                                            std::unique_ptr<test::OtherUsersFlock>& earlierKiosk) {
  const int64_t us = ::getuid(), other = 65534;
  const QByteArray lock = QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk.lock")));
  std::vector<KioskProcessTest::UsersRow> rows = {
      {"the owner's kiosk first", {}, us, {}, other, false},
      {"the other user's kiosk first", {}, other, {}, us, false},
      // Only the folder is locked: the kernel's lock list tells the other one.
      {"a FIFO at kiosk.lock, the owner's kiosk first", [lock] { ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0); }, us,
       {}, other, false},
  };
  for (KioskProcessTest::UsersRow& row : UnopenableLockFileRows(program, earlierKiosk)) rows.push_back(std::move(row));
  return rows;
}

TEST_F(KioskProcessTest, TwoUsersKiosksOnAFolderOneMayWriteButNotReadNeverBothRun) {
  RunTwoUsers(Folder(), 0733, WriteOnlyFolderRows(Folder(), earlierKiosk_));
}

// Two users' kiosks starting together on a folder of mode 0733, the first
// of a user who may write it but not read it, held inside its taking of the
// lock while the second starts:
//  - the first makes kiosk.lock under umask 077 while a kiosk of another
//    such user starts (kiosk.lock is all they share): it bears its name only
//    once it has its mode of 0644, so the second locks the same file, not one
//    of 0600 that it may not open;
//  - the first has opened its own kiosk.lock of mode 0600 (an earlier
//    version's), which the folder's owner may not open, and not yet locked
//    it: the owner's kiosk finds no holder and runs, and the first, once it
//    holds kiosk.lock, finds the owner's lock of the folder.
TEST_F(KioskProcessTest, TwoUsersKiosksStartingTogetherNeverBothRun) {
  const int64_t us = ::getuid(), other = 65534, third = 65533;
  const QByteArray lock = QFile::encodeName(PathOf(QStringLiteral("kiosk.lock")));
  RunWithFirstHeld(Folder(), 0733,
                   {
                       {"kiosk.lock made under umask 077, in a folder neither user may read", {}, other, "fchmod", 077,
                        third},
                       {"its own kiosk.lock of mode 0600 opened, not yet locked",
                        [lock, other] { LeaveLockFile(lock, 0600, uid_t(other)); }, other, "flock", -1, us},
                   });
}

// Two users' kiosks entering the lock at one instant, each held just after
// the step that decides it and let go together, in either order: exactly
// one runs.
//  - A folder of mode 0733 with the other user's kiosk.lock of mode 0600
//    (an earlier version's): the owner's kiosk locks the folder and finds
//    kiosk.lock held in the kernel's lock list, the other's locks kiosk.lock
//    and finds the folder held there; each has looked while the other held
//    its lock.
//  - A fresh folder of mode 0733: the other user's kiosk has made kiosk.lock
//    and locked it, the owner's has locked the folder and been refused
//    kiosk.lock; then the other's finds the folder held.
//  - A folder of mode 0777: both go for the folder's lock at once.
TEST_F(KioskProcessTest, TwoUsersKiosksEnteringTheLockAtOneInstantRunExactlyOne) {
  const int64_t us = ::getuid(), other = 65534;
  const QByteArray lock = QFile::encodeName(PathOf(QStringLiteral("kiosk.lock")));
  const auto earlierLockFile = [lock, other] { LeaveLockFile(lock, 0600, uid_t(other)); };
  std::vector<PairRow> unreadable, readable;
  for (const bool secondFirst : {false, true}) {
    unreadable.push_back({secondFirst ? "0733, the other's old 0600 kiosk.lock; the owner's let go first"
                                      : "0733, the other's old 0600 kiosk.lock; the other's let go first",
                          earlierLockFile, {other, "locks,looked"}, {us, "looked"}, secondFirst});
    unreadable.push_back({secondFirst ? "0733, fresh; the owner's let go first" : "0733, fresh; the other's let go first",
                          {}, {other, "locks,looked"}, {us, "flocked"}, secondFirst});
    readable.push_back({secondFirst ? "0777; the other's let go first" : "0777; the owner's let go first", {},
                    {us, "folder"}, {other, "folder"}, secondFirst});
  }
  RunPairs(Folder(), 0733, unreadable);
  RunPairs(Folder(), 0777, readable);
}

// A default ACL on folder that gives what is made there read for its group
// and nothing for others: the mode a new file gets is then the ACL's doing,
// not the umask's. False where the filesystem has no ACLs.
bool GiveOthersNothingByDefault(const QByteArray& folder) {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const struct {
    uint32_t version;
    Entry entries[3];
  } acl = {2, {{0x01, 6, ~0u}, {0x04, 4, ~0u}, {0x20, 0, ~0u}}};  // user::rw- group::r-- other::---
  return ::setxattr(folder.constData(), "system.posix_acl_default", &acl, sizeof acl, 0) == 0;
}

// Two users' kiosks on a root-owned folder of mode 0333, which neither may
// read (kiosk.lock is all they share), the first under umask 077 with its
// link() failing and held just after it first opens kiosk.lock while the
// second starts: with EPERM (a filesystem without links) it has made
// kiosk.lock in place, with mode 0644, which the second locks; with ENOSPC
// it makes none in place, also where the folder's default ACL would give
// one made there another mode. kiosk.lock is never seen with a mode other
// than 0644, and the first, let go, is refused.
TEST_F(KioskProcessTest, AKioskWhoseLinkFailsNeverShowsKioskLockWithAnotherMode) {
  const int64_t other = 65534, third = 65533;
  const QByteArray folder = QFile::encodeName(Folder());
  const auto plain = [folder] { ::removexattr(folder.constData(), "system.posix_acl_default"); };
  std::vector<HeldRow> rows = {
      {"link() fails with EPERM", plain, other, "opened", 077, third, "EPERM"},
      {"link() fails with ENOSPC", plain, other, "opened", 077, third, "ENOSPC"},
  };
  if (::getuid() == 0 && GiveOthersNothingByDefault(folder)) {
    plain();
    rows.push_back({"link() fails with ENOSPC, the folder's default ACL giving others nothing",
                    [folder] { ASSERT_TRUE(GiveOthersNothingByDefault(folder)); }, other, "opened", 077, third,
                    "ENOSPC"});
  }
  RunWithFirstHeld(Folder(), 0333, rows);
  plain();
}

// kiosk.lock that cannot be made: the link fails (a full disk, one over its
// quota, a disk error), or, on a filesystem without links, the thread that
// makes it in place cannot start. The start goes on to its login window. In
// a folder the kiosk may write but not read, where it can lock nothing, the
// general log names that cause, not the folder's "Permission denied"; in
// one it may read, it holds the folder's lock and says nothing of it.
TEST_F(KioskProcessTest, AKioskLockThatCannotBeMadeLeavesTheStartGoingWithItsCauseLogged) {
  struct Row {
    const char* what;
    mode_t mode;              // of the program folder
    const char* linkError;    // every link() to kiosk.lock fails so (stop_at_lock.cpp)
    const char* threadError;  // and then the thread that makes it in place cannot start
    int logged;               // the cause the log gives for starting without a lock, 0: none
  };
  const Row rows[] = {
      {"the disk is full", 0333, "ENOSPC", nullptr, ENOSPC},
      {"over the disk quota", 0333, "EDQUOT", nullptr, EDQUOT},
      {"a disk error", 0333, "EIO", nullptr, EIO},
      {"no links, no thread to make it in place", 0333, "EPERM", "EAGAIN", EAGAIN},
      {"no links, no thread to make it in place, a folder it may read", 0700, "EPERM", "EAGAIN", 0},
  };
  bindFileModes_ = true;  // root's kiosk is bound by file modes, as any user's
  const QString stopper = StopperIn(Folder());
  const EnvEdit home = HomeOf(QStringLiteral("home"), ::getuid());
  const QByteArray folder = QFile::encodeName(Folder());
  const QString activated = QStringLiteral("  [frmLogin→Form_Activate] Enter");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QFile::remove(PathOf(DailyLogName(QDate::currentDate(), QString())));
    ASSERT_EQ(::chmod(folder.constData(), row.mode), 0);
    Start(kiosk_, Folder(), QString(), [&](QProcessEnvironment& env) {
      home(env);
      env.insert(QStringLiteral("LD_PRELOAD"), stopper);
      env.insert(QStringLiteral("KIOSK_LINK_ERROR"), QString::fromLatin1(row.linkError));
      if (row.threadError) env.insert(QStringLiteral("KIOSK_THREAD_ERROR"), QString::fromLatin1(row.threadError));
    });
    EXPECT_TRUE(WaitForLine(activated)) << kiosk_.readAllStandardError().toStdString();
    QStringList expected{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34")};
    if (row.logged)
      expected << QStringLiteral("StartUp→Main 실행 잠금 없이 시작: ") + QString::fromLocal8Bit(std::strerror(row.logged));
    expected << activated;
    EXPECT_EQ(ProgramLog(), expected);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("kiosk.lock"))));
    QFile locks(QStringLiteral("/proc/locks"));
    const bool locked = locks.open(QIODevice::ReadOnly) &&
                        locks.readAll().contains("FLOCK  ADVISORY  WRITE " + QByteArray::number(kiosk_.processId()) + ' ');
    EXPECT_EQ(locked, row.logged == 0) << "the folder's lock";
    kiosk_.kill();
    kiosk_.waitForFinished(5000);
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
  }
}

// Two users' kiosks on one day's log, in a folder of mode 0733 that the
// other may write but not read: the owner's kiosk makes the day's log (mode
// 0644, its own), to which the other's cannot append. The other's records
// go to the log of that name in its per-user folder, whose general log
// says first why: refused while the owner's runs, the holder it names and
// the refusal; started without a lock (the owner's kiosk.lock of mode 0600,
// an earlier version's, and no kiosk running), its start. The owner's log
// is left as it was.
TEST_F(KioskProcessTest, TwoUsersKiosksOnOneDaysLogBothKeepTheirRecords) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a kiosk as another user";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  const KioskWindows windows(x);
  bindFileModes_ = true;
  const int64_t us = ::getuid(), other = 65534;
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0733), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(PathOf(QStringLiteral("kiosk"))).constData(), 0755), 0);
  const QString dayLog = PathOf(DailyLogName(QDate::currentDate(), QString()));
  const QString theirFolder = PathOf(QStringLiteral("home-%1/config/fsPelvo").arg(other));
  const QString notice = QStringLiteral("lib_misc→WriteLog 프로그램 폴더의 로그에 쓸 수 없어 이 폴더의 로그에 씀: ") + dayLog;
  const QString activated = QStringLiteral("  [frmLogin→Form_Activate] Enter");
  const auto logOf = [&](const QString& folder) {
    QStringList log = ProgramLog(QString(), folder);
    log.removeAll(activated);
    return log;
  };
  const auto fileOf = [](const QString& path) {
    QFile f(path);
    struct stat st {};
    const bool there = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    return std::make_tuple(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), there ? int(st.st_mode & 07777) : -1,
                           there ? int64_t(st.st_uid) : -1);
  };

  Start(kiosk_, Folder(), display.Name(), HomeOf(QStringLiteral("home-%1").arg(us), uid_t(us)));
  windows.WaitForEither(kiosk_);
  ASSERT_TRUE(windows.Login(kiosk_)) << "the owner's kiosk does not run";
  ASSERT_TRUE(WaitForLine(activated)) << "the login window's start is not logged";
  const QStringList ownStart{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34")};
  ASSERT_EQ(logOf(Folder()), ownStart);
  const auto ownersLog = fileOf(dayLog);
  EXPECT_EQ(std::get<1>(ownersLog), 0644);

  // Refused while the owner's runs.
  runAs_ = other;
  Start(second_, Folder(), display.Name(), HomeOf(QStringLiteral("home-%1").arg(other), uid_t(other)));
  runAs_ = -1;
  windows.WaitForEither(second_);
  windows.ExpectRefused(second_, &kiosk_);
  QStringList theirs = logOf(theirFolder);
  ASSERT_FALSE(theirs.isEmpty()) << "the other kiosk's records are lost";
  EXPECT_TRUE(theirs.front().startsWith(notice + QStringLiteral(" ("))) << theirs.front().toStdString();
  EXPECT_EQ(theirs.mid(1),
            (QStringList{QStringLiteral("StartUp→Main 프로그램 폴더를 다른 사용자가 잠금: uid %1, pid %2")
                             .arg(us)
                             .arg(kiosk_.processId()),
                         QStringLiteral("이미 실행중이어서 종료합니다!")}));
  kiosk_.kill();
  kiosk_.waitForFinished(5000);

  // Started without a lock: no kiosk runs, the owner's kiosk.lock is of mode 0600.
  const QByteArray lock = QFile::encodeName(PathOf(QStringLiteral("kiosk.lock")));
  ::unlink(lock.constData());
  LeaveLockFile(lock, 0600, uid_t(us));
  runAs_ = other;
  Start(second_, Folder(), display.Name(), HomeOf(QStringLiteral("home-%1").arg(other), uid_t(other)));
  runAs_ = -1;
  windows.WaitForEither(second_);
  EXPECT_TRUE(windows.Login(second_)) << "the other kiosk does not run";
  theirs = logOf(theirFolder).mid(3);
  ASSERT_FALSE(theirs.isEmpty()) << "the other kiosk's records are lost";
  EXPECT_TRUE(theirs.front().startsWith(notice + QStringLiteral(" ("))) << theirs.front().toStdString();
  EXPECT_EQ(theirs.mid(1), ownStart + QStringList{QStringLiteral("StartUp→Main 실행 잠금 없이 시작: Permission denied")});
  EXPECT_EQ(fileOf(dayLog), ownersLog) << "the owner's log is left as it was";
}

// The same on btrfs, whose stat device numbers name the subvolume, not the
// device the kernel's lock list shows.
TEST_F(KioskProcessTest, OnBtrfsTwoUsersKiosksOnAFolderOneMayWriteButNotReadNeverBothRun) {
  test::BtrfsMount disk;
  const QString mount = PathOf(QStringLiteral("btrfs"));
  if (const QString why = disk.Mount(mount, PathOf(QStringLiteral("btrfs.img"))); !why.isEmpty())
    GTEST_SKIP() << "no btrfs to test on: " << why.toStdString();
  const QString program = QDir(mount).filePath(QStringLiteral("program"));
  ASSERT_TRUE(QDir().mkpath(program));
  for (const QString& name : {QStringLiteral("kiosk"), QStringLiteral("Dovrane.cfg")})
    ASSERT_TRUE(QFile::copy(PathOf(name), QDir(program).filePath(name)));
  G.m_SkinPath = QDir(program).filePath(QStringLiteral("skin2"));
  CopySkins();
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0711), 0);  // the other user reaches the mount
  RunTwoUsers(program, 0733, WriteOnlyFolderRows(program, earlierKiosk_));
}

// A FIFO where the kiosk reads a file before its login window, or before
// its first request (opening one to read waits for a writer): the
// protection key of a saved password, the login window's skin, the CA file
// that install.ini names. The start goes on; the CA file refuses the login
// with its own log line. Each must come: none waits on its FIFO.
TEST_F(KioskProcessTest, AFifoWhereTheKioskReadsAFileHoldsNothingUp) {
  const QString ca = PathOf(QStringLiteral("pki"));
  QDir().mkpath(ca);
  const auto pki = store::MakeTestPki(ca);
  ASSERT_TRUE(pki);
  QString error;
  auto data = store::LoadStoreData(store::DemoStoreDataFile(), &error);
  ASSERT_TRUE(data) << error.toStdString();
  store::StoreService service(*data, {0, 0, pki->serverCert, pki->serverKey});
  ASSERT_TRUE(service.Start());
  const QString server = QString::fromUtf16(설치키::서버);
  WriteIni(server, QString::fromUtf16(설치키::BaseUrl), service.HttpsBaseUrl(), InstallationFile());
  SetUserConfigFolder(PathOf(QStringLiteral("user/fsPelvo")));
  const QString fifoCa = PathOf(QStringLiteral("fifo-ca.pem"));
  const QString activated = QStringLiteral("  [frmLogin→Form_Activate] Enter");
  struct Row {
    const char* what;
    QString fifo;
    std::function<void()> prepare;
    QString line, suffix;  // the line that must come, in the log of suffix
  };
  const Row rows[] = {
      {"protect.key, under a saved password", ProtectionKeyFile(),
       [&] { ASSERT_TRUE(WriteSavedLogin(BuildSavedLogin(true, false, data->id, data->password))); }, activated, {}},
      {"the login window's skin 0001.gif", QDir(G.m_SkinPath).filePath(QStringLiteral("0001.gif")), {}, activated, {}},
      {"the CA file, at an automatic login", fifoCa,
       [&] {
         WriteIni(server, QString::fromUtf16(설치키::CaFile), fifoCa, InstallationFile());
         ASSERT_TRUE(WriteSavedLogin(QStringLiteral("False◈True◈◈")));
       },
       QStringLiteral("GetWinHttp ... CA 파일을 쓸 수 없음 (install.ini [Server] CaFile): ") + fifoCa +
           QStringLiteral(" (일반 파일이 아님)"),
       QStringLiteral("_WinHttp")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QDir(UserConfigFolder()).removeRecursively();
    QFile::remove(InstallationFile());
    WriteIni(server, QString::fromUtf16(설치키::BaseUrl), service.HttpsBaseUrl(), InstallationFile());
    for (const QString& suffix : {QString(), QStringLiteral("_WinHttp")})
      QFile::remove(PathOf(DailyLogName(QDate::currentDate(), suffix)));
    if (row.prepare) row.prepare();
    QFile::remove(row.fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(row.fifo).constData(), 0600), 0);

    Start();
    EXPECT_TRUE(WaitForLine(row.line, row.suffix))
        << "waits on the FIFO: " << ProgramLog(row.suffix).join(u'\n').toStdString();
    kiosk_.kill();
    kiosk_.waitForFinished(5000);
    QFile::remove(row.fifo);
  }
  service.Stop();
  EXPECT_TRUE(QFile::copy(QDir(test::GeneratedSkinFolder()).filePath(QStringLiteral("0001.gif")),
                          QDir(G.m_SkinPath).filePath(QStringLiteral("0001.gif"))));
}

TEST_F(KioskProcessTest, LogsInAutomaticallyAndOpensTheMainWindow) {
  const QString ca = PathOf(QStringLiteral("pki"));
  QDir().mkpath(ca);
  const auto pki = store::MakeTestPki(ca);
  ASSERT_TRUE(pki);
  QString error;
  auto data = store::LoadStoreData(store::DemoStoreDataFile(), &error);
  ASSERT_TRUE(data) << error.toStdString();
  store::StoreService service(*data, {0, 0, pki->serverCert, pki->serverKey});
  ASSERT_TRUE(service.Start());
  const QString s = QString::fromUtf16(설치키::서버);
  WriteIni(s, QString::fromUtf16(설치키::BaseUrl), service.HttpsBaseUrl(), InstallationFile());
  WriteIni(s, QString::fromUtf16(설치키::CaFile), pki->caFile, InstallationFile());
  // The program's record, protected under the program's per-user key.
  SetUserConfigFolder(PathOf(QStringLiteral("user/fsPelvo")));
  ASSERT_TRUE(WriteSavedLogin(BuildSavedLogin(true, true, data->id, data->password)));

  Start();
  ASSERT_TRUE(WaitForLine(QStringLiteral("  [frmMain→Form_Activate] Enter")))
      << kiosk_.readAllStandardError().toStdString();
  const QStringList log = ProgramLog();
  EXPECT_EQ(log.mid(0, 3), (QStringList{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34"),
                                        QStringLiteral("  [frmLogin→Form_Activate] Enter")}));
  EXPECT_EQ(service.RequestsFor(QStringLiteral("/program/logins.php")).size(), 1u);
  EXPECT_EQ(service.RequestsFor(QStringLiteral("/program/waitloading.php")).size(), 1u);
  EXPECT_EQ(ReadSavedLogin()[3], data->password);
  service.Stop();
}

// A guest's whole road (demo_road: the program's start in-process, the
// login, the keypad, the picker with both item dialogs, the party size, the
// submit, the countdown) under an address-space limit, with menu photos that
// each hold 144 MB while decoded ahead. Seen before: at 420 MB the drawing
// waited for ever on a helper thread that could not start, or the backdrop
// was dimmed into an image never allocated (SIGSEGV); at 440 MB a decode
// ahead ran out of memory outside its guard and ended the program (every
// thread's malloc arena had taken 64 MB of the space). At 360 MB Qt's
// drawing helpers still could not start. The road goes on in each.
TEST_F(KioskProcessTest, AGuestsWholeRoadGoesOnUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit an address-space limit";
#endif
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  const QString ca = PathOf(QStringLiteral("pki"));
  QDir().mkpath(ca);
  const auto pki = store::MakeTestPki(ca);
  ASSERT_TRUE(pki);
  QString error;
  const auto data = store::LoadStoreData(store::DemoStoreDataFile(), &error);
  ASSERT_TRUE(data) << error.toStdString();
  // Every menu's picture: a few hundred bytes that decode as an 8000 x 6000
  // progressive photo does.
  const QByteArray photo = test::ProgressiveJpegClaiming({8000, 6000}, true);
  QDir().mkpath(PathOf(QStringLiteral("menu_img")));
  for (const store::MenuItem& m : data->menus)
    WriteFileBytes(QStringLiteral("menu_img/") + m.num + QStringLiteral(".png"), photo);
  for (const int mb : {360, 420, 440}) {
    SCOPED_TRACE(mb);
    // A store of its own for each guest: the number is new to it.
    store::StoreService service(*data, {0, 0, pki->serverCert, pki->serverKey});
    ASSERT_TRUE(service.Start());
    const QString s = QString::fromUtf16(설치키::서버);
    WriteIni(s, QString::fromUtf16(설치키::BaseUrl), service.HttpsBaseUrl(), InstallationFile());
    WriteIni(s, QString::fromUtf16(설치키::CaFile), pki->caFile, InstallationFile());
    QProcess road;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), PathOf(QStringLiteral("user-%1").arg(mb)));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder());
    env.insert(QStringLiteral("KIOSK_PROGRAM_FOLDER"), Folder());
    road.setProcessEnvironment(env);
    road.setProcessChannelMode(QProcess::MergedChannels);
    road.setChildProcessModifier([mb] {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const rlimit limit{rlim_t(mb) << 20, rlim_t(mb) << 20};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
    });
    road.setWorkingDirectory(Folder());
    road.start(QStringLiteral(KIOSK_DEMO_ROAD), {});
    ASSERT_TRUE(test::WaitUntilStarted(road, QStringLiteral("the guest's road")));
    const bool ended = road.waitForFinished(240'000);
    if (!ended) {
      road.kill();
      road.waitForFinished(5000);
    }
    const QString said = QString::fromUtf8(road.readAll());
    EXPECT_TRUE(ended) << "the road still ran after four minutes: " << said.right(2000).toStdString();
    EXPECT_EQ(road.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << said.right(2000).toStdString();
    EXPECT_EQ(road.exitCode(), 0) << said.right(2000).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("back on the first screen"))) << said.right(2000).toStdString();
    service.Stop();
  }
}

// Seen under X without a window manager: the login window is never
// activated, and closing the box of a failed automatic login ended the
// program. The box belongs to the login window now; the window stays.
TEST_F(KioskProcessTest, UnderXWithoutAWindowManagerAFailedLoginsBoxLeavesTheProgramRunning) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  // The store is not there: the login fails, and nothing leaves 127.0.0.1.
  store::StoreService closed(store::StoreData{});
  ASSERT_TRUE(closed.Start());
  const QString refused = QStringLiteral("https://127.0.0.1:%1").arg(closed.HttpPort());
  closed.Stop();
  const QString s = QString::fromUtf16(설치키::서버);
  WriteIni(s, QString::fromUtf16(설치키::BaseUrl), refused, InstallationFile());
  WriteIni(s, QString::fromUtf16(설치키::AllowHttpFallback), QStringLiteral("0"), InstallationFile());
  // Automatic login on, remember off: the login runs with an empty ID.
  ASSERT_TRUE(WriteSavedLogin(QStringLiteral("False◈True◈◈")));

  Start(QString(), display.Name());
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  const std::string boxTitle = "뮤타르노";  // the program's display name
  auto find = [&](auto&& wanted) -> std::optional<test::XClient::TopWindow> {
    for (const auto& w : x.Windows())
      if (wanted(w)) return w;
    return std::nullopt;
  };
  auto isBox = [&](const test::XClient::TopWindow& w) { return w.name == boxTitle; };
  auto isLogin = [&](const test::XClient::TopWindow& w) { return w.width == 450 && w.height == 515; };
  std::optional<test::XClient::TopWindow> box;
  ASSERT_TRUE(test::WaitUntil(QStringLiteral("the failed login's box"), [&] { return (box = find(isBox)).has_value(); },
                              [&] { return kiosk_.state() != QProcess::Running; }))
      << kiosk_.readAllStandardError().toStdString();
  EXPECT_TRUE(find(isLogin)) << "the login window shows under its box";
  EXPECT_TRUE(ProgramLog().contains(QStringLiteral("  [frmLogin→Form_Activate] Enter")));

  x.PressReturn(box->id);  // OK
  EXPECT_TRUE(test::WaitUntil(QStringLiteral("the box to close after its OK"), [&] { return !find(isBox); }));
  // A quit would follow the box's closing at once; give it a second.
  kiosk_.waitForFinished(1000);
  EXPECT_EQ(kiosk_.state(), QProcess::Running) << "the program ended with code " << kiosk_.exitCode();
  EXPECT_TRUE(find(isLogin)) << "the login window is still there";
}

// Seen under X right after the login, before any picture was decoded ahead:
// a guest who taps tabs 1, 2 and 3 in turn waited for the pictures of the
// two tabs left behind before tab 3's. Here the kiosk's decodes are held at
// the open of the first picture while the guest taps, then let go one at a
// time: tab 3's 8 pictures are the next ones decoded, and the screen shows
// tab 3 whole while the kiosk's next open is still held.
TEST_F(KioskProcessTest, AGuestWhoFlipsThroughTabsGetsTheLastTabsPicturesFirst) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb): no real X server to run on";
  const QString ca = PathOf(QStringLiteral("pki"));
  QDir().mkpath(ca);
  const auto pki = store::MakeTestPki(ca);
  ASSERT_TRUE(pki);
  QString error;
  auto data = store::LoadStoreData(store::DemoStoreDataFile(), &error);
  ASSERT_TRUE(data) << error.toStdString();
  const std::vector<int> tabs{20, 12, 8, 8};
  store::UseGeneratedCatalogue(*data, tabs);
  data->switches[QStringLiteral("WaitTableBSkip1")] = QStringLiteral("Y");  // the keypad first
  store::StoreService service(*data, {0, 0, pki->serverCert, pki->serverKey});
  ASSERT_TRUE(service.Start());
  const QString s = QString::fromUtf16(설치키::서버);
  WriteIni(s, QString::fromUtf16(설치키::BaseUrl), service.HttpsBaseUrl(), InstallationFile());
  WriteIni(s, QString::fromUtf16(설치키::CaFile), pki->caFile, InstallationFile());
  SetUserConfigFolder(PathOf(QStringLiteral("user/fsPelvo")));
  ASSERT_TRUE(WriteSavedLogin(BuildSavedLogin(true, true, data->id, data->password)));
  // Each menu's picture one colour of its own, as the download leaves it.
  const QDir pictures(PathOf(QStringLiteral("menu_img")));
  QDir().mkpath(pictures.path());
  const auto colour = [](int menu) { return QColor::fromHsv((menu * 47) % 360, 160 + menu % 3 * 40, 230).rgb() & 0xFFFFFF; };
  for (int i = 0; i < 48; ++i) {
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(colour(i));
    ASSERT_TRUE(photo.save(pictures.filePath(QString::number(100000 + i) + QStringLiteral(".png")), "PNG"));
  }
  test::OpenGate gate;
  if (const QString why = gate.Raise(pictures.path()); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());

  Start(QString(), display.Name());
  // The next picture the kiosk opens, whose open is then held.
  const auto nextOpen = [&] {
    QString name;
    EXPECT_TRUE(test::WaitUntil(QStringLiteral("the kiosk to open a picture"),
                                [&] { return !(name = gate.Next(20)).isEmpty(); },
                                [&] { return kiosk_.state() != QProcess::Running; }));
    return name;
  };
  // The pictures decoded ahead after the login: the first one is held.
  const QString first = nextOpen();
  ASSERT_FALSE(first.isEmpty()) << "no picture opened after the login: " << kiosk_.readAllStandardError().toStdString();
  ASSERT_TRUE(WaitForLine(QStringLiteral("  [frmMain→Form_Activate] Enter")));
  // A window by its title (X names it with the program's display name after it).
  const auto window = [&](const std::string& title) -> std::optional<test::XClient::TopWindow> {
    for (const auto& w : x.Windows())
      if (w.pid == kiosk_.processId() && w.name.rfind(title, 0) == 0) return w;
    return std::nullopt;
  };
  const auto until = [&](const std::function<bool()>& shown) {
    return test::WaitUntil(QStringLiteral("the kiosk's screen"), shown, [&] { return kiosk_.state() != QProcess::Running; });
  };
  std::optional<test::XClient::TopWindow> main;
  ASSERT_TRUE(until([&] { return (main = window("frmMain")).has_value(); })) << "the main window is not shown";
  const MainLayout& l = Layout1024x768();
  const auto tapAt = [&](int left, int top, const PixelRect& r) {
    ASSERT_TRUE(x.Tap(left + r.left + r.width / 2, top + r.top + r.height / 2)) << "no XTest on the display";
    QThread::msleep(80);  // a person's pace
  };
  const PixelRect keypad = ToPixels(l.picFrame[1]);
  for (const int digit : {1, 2, 3, 4, 5, 6, 7, 8}) {
    const PixelRect key = ToPixels(KeyGeo(l, digit));
    tapAt(main->x + keypad.left, main->y + keypad.top, key);
  }
  tapAt(main->x + keypad.left, main->y + keypad.top, ToPixels(KeyGeo(l, 14)));  // the menu key

  // The picker, once its first page is drawn: every tile the placeholder.
  const PickerLayout& p = NarrowPickerLayout();
  std::optional<test::XClient::TopWindow> picker;
  const auto tilePixel = [&](int tile, int px, int py) {
    return x.Pixel(picker->x + p.firstTile.x() + tile % 5 * p.tileColumnPitch + px,
                   picker->y + p.firstTile.y() + tile / 5 * p.tileRowPitch + py);
  };
  const auto placeholder = [&](int tile) { return tilePixel(tile, 5, 5) == 0xE6DCD2 && tilePixel(tile, 66, 35) == 0xFFFFFF; };
  const auto photo = [&](int tile, int menu) {
    return tilePixel(tile, 5, 5) == long(colour(menu)) && tilePixel(tile, 66, 35) == long(colour(menu));
  };
  ASSERT_TRUE(until([&] { return (picker = window("메뉴선택")).has_value(); })) << "the picker did not open";
  ASSERT_TRUE(until([&] {
    for (int t = 0; t < tabs[0]; ++t)
      if (!placeholder(t)) return false;
    return true;
  })) << "the picker's first page is not drawn";
  for (int k = 0; k < 3; ++k) {
    const PixelRect tab{p.tabLeft + p.tabPitch * k, 5, p.tabWidth, kTabHeight};
    tapAt(picker->x, picker->y, tab);
  }
  // Tab 3 is shown (its 8 tiles, the rest hidden), still without pictures.
  ASSERT_TRUE(until([&] {
    for (int t = 0; t < tabs[2]; ++t)
      if (!placeholder(t)) return false;
    return !placeholder(tabs[2]);
  })) << "tab 3 is not shown";

  // Let the decodes go one at a time until tab 3's pictures are all decoded.
  std::set<QString> tab3;
  for (int i = 0; i < tabs[2]; ++i) tab3.insert(QString::number(100000 + tabs[0] + tabs[1] + i) + QStringLiteral(".png"));
  QStringList before{first};  // the other pictures decoded before tab 3's last one
  std::set<QString> decoded;
  gate.Allow();
  while (decoded.size() < tab3.size()) {
    const QString next = nextOpen();
    ASSERT_FALSE(next.isEmpty()) << "the kiosk stopped decoding";
    if (tab3.count(next)) decoded.insert(next);
    else before << next;
    if (decoded.size() < tab3.size()) gate.Allow();
  }
  EXPECT_EQ(before.size(), 1) << "decoded before tab 3's pictures: " << before.join(u' ').toStdString();
  // With its next open held, the kiosk shows tab 3 whole.
  gate.Allow();
  ASSERT_FALSE(nextOpen().isEmpty());
  EXPECT_TRUE(until([&] {
    for (int t = 0; t < tabs[2]; ++t)
      if (!photo(t, tabs[0] + tabs[1] + t)) return false;
    return true;
  })) << "tab 3's tiles do not all show their pictures";
  gate.Lower();
  service.Stop();
}

}  // namespace
}  // namespace kiosk
