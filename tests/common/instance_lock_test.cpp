#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

namespace kiosk {
namespace {

class InstanceLockTest : public test::KioskTest {
 protected:
  void TearDown() override {
    ReleaseInstanceLock();
    if (other_ >= 0) ::close(other_);
    KioskTest::TearDown();
  }
  // Another holder of the lock: its own open file, as another process has.
  void HoldLockElsewhere() {
    other_ = ::open(QFile::encodeName(InstanceLockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other_, 0);
    ASSERT_EQ(::flock(other_, LOCK_EX | LOCK_NB), 0);
  }
  int other_ = -1;
};

TEST_F(InstanceLockTest, TheFirstHolderWinsUntilItLetsGo) {
  HoldLockElsewhere();
  EXPECT_FALSE(AcquireInstanceLock());
  ::close(other_);  // the other instance ends: the kernel drops its lock
  other_ = -1;
  EXPECT_TRUE(AcquireInstanceLock());
  EXPECT_TRUE(AcquireInstanceLock()) << "holding it already";
}

TEST_F(InstanceLockTest, TheLockIsNotHandedToStartedPrograms) {
  ASSERT_TRUE(AcquireInstanceLock());
  // The descriptor is close-on-exec: a companion started by us cannot keep it.
  bool found = false;
  for (int fd = 3; fd < 1024; ++fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0 || QFile::decodeName(QByteArray(target, n)) != InstanceLockFile()) continue;
    found = true;
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_TRUE(found);
}

// The program folder on a read-only filesystem (a tmpfs remounted read-only;
// root ignores file modes, so chmod alone would not stop it).
class ReadOnlyFolderLockTest : public InstanceLockTest {
 protected:
  void SetUp() override {
    InstanceLockTest::SetUp();
    program_ = PathOf(QStringLiteral("program"));
    if (const QString why = disk_.Mount(program_, 1024 * 1024); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    runtime_ = PathOf(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime_));
    ASSERT_TRUE(QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    keptRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    keptTemp_ = qgetenv("TMPDIR");
    hadTemp_ = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_));
    SetProgramFolder(program_);
  }
  void TearDown() override {
    ReleaseInstanceLock();
    if (other_ >= 0) ::close(other_);
    other_ = -1;
    disk_.Unmount();
    if (hadRuntime_) qputenv("XDG_RUNTIME_DIR", keptRuntime_); else qunsetenv("XDG_RUNTIME_DIR");
    if (hadTemp_) qputenv("TMPDIR", keptTemp_); else qunsetenv("TMPDIR");
    InstanceLockTest::TearDown();
  }
  void HoldFile(const QString& file, int flags) {
    other_ = ::open(QFile::encodeName(file).constData(), flags | O_CLOEXEC, 0600);
    ASSERT_GE(other_, 0) << file.toStdString();
    ASSERT_EQ(::flock(other_, LOCK_EX | LOCK_NB), 0);
  }
  void LetGo() {
    ::close(other_);
    other_ = -1;
  }
  test::TmpfsMount disk_;
  QString program_, runtime_;
  QByteArray keptRuntime_, keptTemp_;
  bool hadRuntime_ = false, hadTemp_ = false;
};

TEST_F(ReadOnlyFolderLockTest, AnExistingLockFileIsLockedReadOnly) {
  WriteFileBytes(QStringLiteral("program/kiosk.lock"), QByteArray());
  ASSERT_TRUE(disk_.RemountReadOnly().isEmpty());
  HoldFile(InstanceLockFile(), O_RDONLY);
  EXPECT_FALSE(AcquireInstanceLock());
  LetGo();
  EXPECT_TRUE(AcquireInstanceLock());
  EXPECT_TRUE(QDir(runtime_).isEmpty()) << "the program folder's own lock file serves";
}

TEST_F(ReadOnlyFolderLockTest, WithoutOneTheLockIsTakenInTheRuntimeFolder) {
  ASSERT_TRUE(disk_.RemountReadOnly().isEmpty());
  const QString lock = RuntimeInstanceLockFile();
  ASSERT_TRUE(lock.startsWith(runtime_ + u'/')) << lock.toStdString();
  HoldFile(lock, O_RDWR | O_CREAT);
  EXPECT_FALSE(AcquireInstanceLock());
  // The name stands for the program folder: another folder is another kiosk.
  SetProgramFolder(Folder());
  EXPECT_NE(RuntimeInstanceLockFile(), lock);
  ASSERT_TRUE(QFile::link(program_, PathOf(QStringLiteral("link"))));
  SetProgramFolder(PathOf(QStringLiteral("link")));
  EXPECT_EQ(RuntimeInstanceLockFile(), lock) << "the same folder by another path";
  LetGo();
  EXPECT_TRUE(AcquireInstanceLock());
  EXPECT_FALSE(QFile::exists(InstanceLockFile()));
}

// Without a runtime folder of the user's own, a private folder in the
// temporary folder takes its place.
TEST_F(ReadOnlyFolderLockTest, ElseInAPrivateFolderOfTheUsersOwn) {
  ASSERT_TRUE(disk_.RemountReadOnly().isEmpty());
  const QString temp = PathOf(QStringLiteral("tmp"));
  ASSERT_TRUE(QDir().mkpath(temp));
  qputenv("TMPDIR", QFile::encodeName(temp));
  const QString own = QDir(temp).filePath(QStringLiteral("kiosk-%1").arg(::getuid()));
  for (const bool unset : {true, false}) {
    ReleaseInstanceLock();
    if (unset) {
      qunsetenv("XDG_RUNTIME_DIR");
    } else {
      ASSERT_EQ(::chmod(QFile::encodeName(runtime_).constData(), 0777), 0);  // open to everyone: not used
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_));
    }
    const QString lock = RuntimeInstanceLockFile();
    EXPECT_TRUE(lock.startsWith(own + u'/')) << lock.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    HoldFile(lock, O_RDWR | O_CREAT);
    EXPECT_FALSE(AcquireInstanceLock());
    LetGo();
    EXPECT_TRUE(AcquireInstanceLock());
  }
  // A folder of that name that belongs to someone else is not used.
  ReleaseInstanceLock();
  if (::getuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(RuntimeInstanceLockFile(), QString());
  }
}

}  // namespace
}  // namespace kiosk
