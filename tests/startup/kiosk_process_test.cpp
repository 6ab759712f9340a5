#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "common/files.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/state.h"
#include "platform/codepage.h"
#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "platform/user_protect.h"
#include "platform/user_settings.h"
#include "startup/main_entry.h"
#include "startup/saved_login.h"
#include "store_service.h"
#include "support/other_user.h"
#include "support/picture_bombs.h"
#include "support/tmpfs.h"
#include "support/window_test.h"
#include "support/x_client.h"

namespace kiosk {
namespace {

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
    ASSERT_TRUE(kiosk.waitForStarted(5000));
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
  bool WaitForLine(const QString& line, int ms = 15000, const QString& suffix = QString()) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && kiosk_.state() == QProcess::Running) {
      if (ProgramLog(suffix).contains(line)) return true;
      QThread::msleep(20);
    }
    return ProgramLog(suffix).contains(line);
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
    const char* stopAt;  // the call on kiosk.lock (or a file it is made from) that the first stops before
    int firstUmask;
    int64_t second;
  };

 protected:
  // Two users' kiosks starting together on one program folder of mode, row
  // by row: the first is held at a step of taking its lock while the second
  // starts. The second runs; the first, let go, shows the refusal and ends
  // with its OK.
  void RunWithFirstHeld(const QString& program, mode_t mode, const std::vector<HeldRow>& rows);

  QProcess kiosk_;
  QProcess second_;
  // A kiosk of an earlier version, which locks kiosk.lock alone: a process
  // of another user that holds it (a row's plant makes it, the row's end ends it).
  std::unique_ptr<test::OtherUsersFlock> earlierKiosk_;
  bool bindFileModes_ = false;  // the kiosk is bound by file modes, as a user who is not root
  int64_t runAs_ = -1;          // the kiosk runs as this user (root can start it so), -1: as we run
  int umask_ = -1;              // the kiosk's umask, -1: ours
};

// A virtual X server of this test alone (a free display), with no window
// manager: no window is ever activated by itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    xvfb_.setProgram(QStringLiteral("Xvfb"));
    // The server writes its display number to standard output once it listens.
    xvfb_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    // Ends with this test program, however that ends.
    xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    xvfb_.start();
    if (!xvfb_.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && !xvfb_.canReadLine() && xvfb_.state() == QProcess::Running) xvfb_.waitForReadyRead(100);
    const QByteArray number = xvfb_.readLine().trimmed();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
  }
  ~VirtualDisplay() {
    if (xvfb_.state() == QProcess::NotRunning) return;
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) {
      xvfb_.kill();
      xvfb_.waitForFinished(5000);
    }
  }
  static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
  // ":n", or "" when the server did not start.
  const QString& Name() const { return display_; }

 private:
  QProcess xvfb_;
  QString display_;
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
      EXPECT_TRUE(second.waitForFinished(5000)) << "the refused start does not end";
      EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(second.exitCode(), 0);
    }
    if (first) {
      EXPECT_EQ(first->state(), QProcess::Running) << "the first keeps running";
    }
  }
  // Up to ms for the process to show its login window or a box, or to end.
  void WaitForEither(const QProcess& p, int ms = 20000) const {
    QElapsedTimer t;
    t.start();
    while (!Login(p) && !Box(p) && p.state() == QProcess::Running && t.elapsed() < ms) QThread::msleep(50);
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

// Whether the process has stopped (its state in /proc is "T"), waiting up to ms.
bool WaitUntilStopped(const QProcess& p, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && p.state() == QProcess::Running) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(p.processId()));
    const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const qsizetype end = text.lastIndexOf(')');  // after the command name, which may hold anything
    if (end > 0 && text.mid(end + 2, 1) == "T") return true;
    QThread::msleep(20);
  }
  return false;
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
  // Where every user may read it.
  const QString stopper = PathOf(QStringLiteral("stop_at_lock.so"));
  QFile::remove(stopper);
  ASSERT_TRUE(QFile::copy(QStringLiteral(STOP_AT_LOCK), stopper));
  ASSERT_EQ(::chmod(QFile::encodeName(stopper).constData(), 0755), 0);
  const QByteArray lock = QFile::encodeName(QDir(program).filePath(QStringLiteral("kiosk.lock")));
  const KioskWindows windows(x);
  for (const HeldRow& row : rows) {
    SCOPED_TRACE(row.what);
    ::unlink(lock.constData());
    if (row.plant) row.plant();
    const EnvEdit home = HomeOf(QStringLiteral("home-%1").arg(row.first), uid_t(row.first));
    runAs_ = row.first == us ? -1 : row.first;
    umask_ = row.firstUmask;
    Start(kiosk_, program, display.Name(), [&](QProcessEnvironment& env) {
      home(env);
      env.insert(QStringLiteral("LD_PRELOAD"), stopper);
      env.insert(QStringLiteral("KIOSK_STOP_AT"), QString::fromLatin1(row.stopAt));
    });
    umask_ = -1;
    ASSERT_TRUE(WaitUntilStopped(kiosk_)) << "the first did not stop before " << row.stopAt;

    runAs_ = row.second == us ? -1 : row.second;
    Start(second_, program, display.Name(), HomeOf(QStringLiteral("home-%1").arg(row.second), uid_t(row.second)));
    windows.WaitForEither(second_);
    EXPECT_TRUE(windows.Login(second_)) << "the second does not run: " << second_.readAllStandardError().toStdString();
    EXPECT_FALSE(windows.Box(second_)) << "the second is refused";

    ASSERT_EQ(::kill(pid_t(kiosk_.processId()), SIGCONT), 0);
    windows.WaitForEither(kiosk_);
    windows.ExpectRefused(kiosk_, &second_);
    for (QProcess* p : {&kiosk_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
  }
  runAs_ = -1;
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
    QElapsedTimer t;
    t.start();
    while (ProgramLog().size() < expected.size() && t.elapsed() < 15000 && kiosk_.state() == QProcess::Running)
      QThread::msleep(20);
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
  QElapsedTimer t;
  t.start();
  while (!holdsALock() && t.elapsed() < 15000 && kiosk_.state() == QProcess::Running) QThread::msleep(20);
  EXPECT_TRUE(holdsALock()) << kiosk_.readAllStandardError().toStdString();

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
// with its own log line. Each must come within 10 seconds.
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
    EXPECT_TRUE(WaitForLine(row.line, 10000, row.suffix))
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
    ASSERT_TRUE(road.waitForStarted(5000));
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
  QElapsedTimer t;
  t.start();
  std::optional<test::XClient::TopWindow> box;
  while (!box && t.elapsed() < 20000 && kiosk_.state() == QProcess::Running) {
    QThread::msleep(50);
    box = find(isBox);
  }
  ASSERT_TRUE(box) << "no failure box: " << kiosk_.readAllStandardError().toStdString();
  EXPECT_TRUE(find(isLogin)) << "the login window shows under its box";
  EXPECT_TRUE(ProgramLog().contains(QStringLiteral("  [frmLogin→Form_Activate] Enter")));

  x.PressReturn(box->id);  // OK
  t.restart();
  while (find(isBox) && t.elapsed() < 5000) QThread::msleep(50);
  EXPECT_FALSE(find(isBox)) << "the box did not close";
  // A quit would follow the box's closing at once; give it a second.
  kiosk_.waitForFinished(1000);
  EXPECT_EQ(kiosk_.state(), QProcess::Running) << "the program ended with code " << kiosk_.exitCode();
  EXPECT_TRUE(find(isLogin)) << "the login window is still there";
}

}  // namespace
}  // namespace kiosk
