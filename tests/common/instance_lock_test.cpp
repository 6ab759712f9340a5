#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>

#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "support/test_support.h"
#include "support/other_user.h"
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
  // The lock as a kiosk gets it in a program folder of mode, bound by file
  // modes as any user is (0300: it may enter and write but not read).
  InstanceLockResult AcquireBound(const QString& program, mode_t mode = 0300) {
    const QByteArray folder = QFile::encodeName(program);
    EXPECT_EQ(::chmod(folder.constData(), mode), 0);
    InstanceLockResult r;
    {
      test::FileModesBind bind;
      r = AcquireInstanceLock();
    }
    EXPECT_EQ(::chmod(folder.constData(), 0700), 0);
    return r;
  }
  InstanceLockResult AcquireInUnreadableFolder() { return AcquireBound(Folder()); }
  // Another user's process holds the folder's lock or kiosk.lock (its own,
  // of mode 0644, or of mode 0600 as earlier versions made it, which this
  // user may not open): the start is refused, and the holder named. Once
  // the holder has gone, the file it leaves keeps no kiosk from starting.
  void ExpectAnotherUsersHolderNamed(const QString& program) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process of another user";
    SetProgramFolder(program);
    const QString lock = InstanceLockFile();
    struct Row {
      const char* what;
      QString held;
      mode_t mode;      // of the program folder
      mode_t lockMode;  // of kiosk.lock
      InstanceLockObject object;
    };
    const Row rows[] = {
        {"the folder, which this user may not read", program, 0300, 0644, InstanceLockObject::Folder},
        {"kiosk.lock, which this user may only read", lock, 0700, 0644, InstanceLockObject::ReadOnlyLockFile},
        {"kiosk.lock in a folder this user may not read", lock, 0300, 0644, InstanceLockObject::ReadOnlyLockFile},
        {"kiosk.lock of mode 0600, which this user may not open", lock, 0700, 0600, InstanceLockObject::LockFile},
        {"kiosk.lock of mode 0600 in a folder this user may not read", lock, 0300, 0600,
         InstanceLockObject::LockFile},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      QFile::remove(lock);
      const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::fchmod(fd, row.lockMode), 0);
      ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
      ::close(fd);
      {
        test::OtherUsersFlock holder(row.held, 65534);
        ASSERT_TRUE(holder.ok());
        const InstanceLockResult r = AcquireBound(program, row.mode);
        EXPECT_FALSE(r.ours);
        EXPECT_EQ(r.object, row.object);
        EXPECT_EQ(r.holderPid, holder.pid());
        EXPECT_EQ(r.holderUid, 65534u);
        ReleaseInstanceLock();
      }
      EXPECT_TRUE(AcquireBound(program, row.mode).ours) << "the holder has gone";
      ReleaseInstanceLock();
    }
  }
  int other_ = -1;
};

TEST_F(InstanceLockTest, TheFirstHolderWinsUntilItLetsGo) {
  HoldLockElsewhere();
  EXPECT_FALSE(AcquireInstanceLock().ours);
  ::close(other_);  // the other instance ends: the kernel drops its lock
  other_ = -1;
  const InstanceLockResult r = AcquireInstanceLock();
  EXPECT_TRUE(r.ours);
  EXPECT_EQ(r.object, InstanceLockObject::LockFile);
  EXPECT_TRUE(AcquireInstanceLock().ours) << "holding it already";
}

// A writable folder gets a kiosk.lock of its user's own that every user may
// open to read (and so lock: also one who may not read the folder) and none
// other may write, whatever the umask.
TEST_F(InstanceLockTest, AWritableFolderGetsALockFileEveryUserMayReadAndOnlyItsUserWrite) {
  for (const mode_t mask : {mode_t(0), mode_t(077), mode_t(0777)}) {
    SCOPED_TRACE(mask);
    QFile::remove(InstanceLockFile());
    const mode_t kept = ::umask(mask);
    const InstanceLockResult r = AcquireInstanceLock();
    ::umask(kept);
    EXPECT_TRUE(r.ours);
    EXPECT_EQ(r.object, InstanceLockObject::LockFile);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(InstanceLockFile()).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    ReleaseInstanceLock();
  }
}

TEST_F(InstanceLockTest, TheLockIsNotHandedToStartedPrograms) {
  ASSERT_TRUE(AcquireInstanceLock().ours);
  // The descriptor is close-on-exec: a companion started by us cannot keep
  // it. (It was opened under the temporary name kiosk.lock was made from.)
  struct stat lock {};
  ASSERT_EQ(::stat(QFile::encodeName(InstanceLockFile()).constData(), &lock), 0);
  bool found = false;
  for (int fd = 3; fd < 1024; ++fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != lock.st_dev || st.st_ino != lock.st_ino) continue;
    found = true;
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_TRUE(found);
}

// A link named kiosk.lock is not followed, wherever it points: the folder
// itself is locked instead.
TEST_F(InstanceLockTest, APlantedLinkNamedKioskLockIsNotFollowed) {
  const QString elsewhere = PathOf(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString missing = QDir(elsewhere).filePath(QStringLiteral("made"));
  const QString held = QDir(elsewhere).filePath(QStringLiteral("held"));
  other_ = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other_, 0);
  ASSERT_EQ(::flock(other_, LOCK_EX | LOCK_NB), 0);
  for (const QString& target : {missing, held, elsewhere}) {
    SCOPED_TRACE(target.toStdString());
    QFile::remove(InstanceLockFile());
    ASSERT_TRUE(QFile::link(target, InstanceLockFile()));
    const InstanceLockResult r = AcquireInstanceLock();
    EXPECT_TRUE(r.ours) << "a held file behind the link does not count";
    EXPECT_EQ(r.object, InstanceLockObject::Folder);
    EXPECT_FALSE(QFile::exists(missing)) << "nothing is made through the link";
    ReleaseInstanceLock();
  }
}

// A kiosk.lock that is no regular file is passed over for the folder, and
// the result says what stood there; nothing is made of it or in it.
TEST_F(InstanceLockTest, WhatIsNoRegularFileAtKioskLockIsPassedOverForTheFolder) {
  const QByteArray lock = QFile::encodeName(InstanceLockFile());
  struct Row {
    const char* what;
    std::function<int()> make;
    mode_t type;
  };
  const auto socketAt = [&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", lock.constData());
    const int r = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);  // the socket's name stays
    return r;
  };
  const Row rows[] = {
      {"a FIFO", [&] { return ::mkfifo(lock.constData(), 0600); }, S_IFIFO},
      {"a folder", [&] { return ::mkdir(lock.constData(), 0700); }, S_IFDIR},
      {"a socket", socketAt, S_IFSOCK},
      {"a link to a file", [&] { return ::symlink("elsewhere", lock.constData()); }, S_IFLNK},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(r.make(), 0);
    const InstanceLockResult got = AcquireInstanceLock();
    EXPECT_TRUE(got.ours);
    EXPECT_EQ(got.object, InstanceLockObject::Folder);
    EXPECT_EQ(got.passedOver, r.type);
    struct stat st {};
    EXPECT_TRUE(::lstat(lock.constData(), &st) == 0 && (st.st_mode & S_IFMT) == r.type);
    ReleaseInstanceLock();
    ::unlink(lock.constData());
    ::rmdir(lock.constData());
  }
  EXPECT_EQ(AcquireInstanceLock().passedOver, 0u) << "a regular kiosk.lock is taken";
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
  EXPECT_FALSE(AcquireInstanceLock().ours);
  LetGo();
  const InstanceLockResult r = AcquireInstanceLock();
  EXPECT_TRUE(r.ours);
  EXPECT_EQ(r.object, InstanceLockObject::ReadOnlyLockFile);
  EXPECT_TRUE(QDir(runtime_).isEmpty());
}

// Without kiosk.lock the read-only folder itself is locked, and neither the
// runtime folder nor the temporary folder nor any other path decides.
TEST_F(ReadOnlyFolderLockTest, WithoutOneTheFolderItselfIsLockedWhateverTheEnvironment) {
  ASSERT_TRUE(disk_.RemountReadOnly().isEmpty());
  const QString temp = PathOf(QStringLiteral("tmp"));
  ASSERT_TRUE(QDir().mkpath(temp));
  ASSERT_TRUE(QFile::link(program_, PathOf(QStringLiteral("link"))));
  struct Row {
    const char* what;
    std::function<void()> environment;
  };
  const Row rows[] = {
      {"a runtime folder of our own", [&] { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_)); }},
      {"no runtime folder", [&] { qunsetenv("XDG_RUNTIME_DIR"); }},
      {"another temporary folder",
       [&] {
         qunsetenv("XDG_RUNTIME_DIR");
         qputenv("TMPDIR", QFile::encodeName(temp));
       }},
      {"the folder reached through a link", [&] { SetProgramFolder(PathOf(QStringLiteral("link"))); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetProgramFolder(program_);
    row.environment();
    HoldFile(program_, O_RDONLY | O_DIRECTORY);
    const InstanceLockResult refused = AcquireInstanceLock();
    EXPECT_FALSE(refused.ours);
    EXPECT_EQ(refused.object, InstanceLockObject::Folder);
    EXPECT_EQ(refused.holderPid, 0) << "the holder is of our own user";
    LetGo();
    const InstanceLockResult r = AcquireInstanceLock();
    EXPECT_TRUE(r.ours);
    EXPECT_EQ(r.object, InstanceLockObject::Folder);
    ReleaseInstanceLock();
  }
  EXPECT_TRUE(QDir(runtime_).isEmpty());
  EXPECT_TRUE(QDir(temp).isEmpty());
  EXPECT_FALSE(QFile::exists(InstanceLockFile()));
}

// Anyone who may read the folder can lock it: a holder of another user is
// named (the kernel's lock list gives its process, /proc its user).
TEST_F(ReadOnlyFolderLockTest, AHolderOfAnotherUserIsNamed) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process of another user";
  ASSERT_TRUE(disk_.RemountReadOnly().isEmpty());
  test::OtherUsersFlock holder(program_, 65534);
  ASSERT_TRUE(holder.ok());
  const InstanceLockResult r = AcquireInstanceLock();
  EXPECT_FALSE(r.ours);
  EXPECT_EQ(r.object, InstanceLockObject::Folder);
  EXPECT_EQ(r.holderPid, holder.pid());
  EXPECT_EQ(r.holderUid, 65534u);
}

// A folder this user may not read cannot be locked by it, but a holder of
// the folder's lock (another user's kiosk) still shows in the kernel's lock
// list; kiosk.lock, which any user who may enter the folder can lock, tells
// its holder as well.
TEST_F(InstanceLockTest, AnotherUsersHolderRefusesTheStartAndIsNamed) { ExpectAnotherUsersHolderNamed(Folder()); }

// The same on btrfs, whose stat device numbers name the subvolume, not the
// device the kernel's lock list shows.
TEST_F(InstanceLockTest, OnBtrfsAnotherUsersHolderRefusesTheStartAndIsNamed) {
  test::BtrfsMount disk;
  const QString why = disk.Mount(PathOf(QStringLiteral("btrfs")), PathOf(QStringLiteral("btrfs.img")));
  if (!why.isEmpty()) GTEST_SKIP() << "no btrfs to test on: " << why.toStdString();
  const QString program = PathOf(QStringLiteral("btrfs/program"));
  ASSERT_TRUE(QDir().mkpath(program));
  ExpectAnotherUsersHolderNamed(program);
}

// The kernel's lock list names a file by its filesystem's device, as the
// mount table gives it, in hex: on btrfs stat's device numbers (0:41 here)
// name the subvolume and are not listed.
TEST(LockList, AFlockHolderIsFoundByTheMountsDeviceAndTheInode) {
  const QByteArray mountinfo =
      "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "46 27 0:40 / /srv/kiosk rw,relatime shared:30 - btrfs /dev/loop0 rw,space_cache=v2,subvolid=5,subvol=/\n"
      "47 46 0:40 /sub /srv/sub rw,relatime shared:31 - btrfs /dev/loop0 rw,subvolid=256,subvol=/sub\n";
  unsigned major_ = 9, minor_ = 9;
  EXPECT_FALSE(MountDeviceIn(mountinfo, 99, &major_, &minor_));
  ASSERT_TRUE(MountDeviceIn(mountinfo, 46, &major_, &minor_));
  EXPECT_EQ(major_, 0u);
  EXPECT_EQ(minor_, 40u);
  ASSERT_TRUE(MountDeviceIn(mountinfo, 27, &major_, &minor_));
  EXPECT_EQ(major_, 254u);
  EXPECT_EQ(minor_, 0u);

  const LockListKey btrfs{0, 40, 257}, ext4{254, 0, 247066};
  struct Row {
    const char* what;
    QByteArray locks;
    LockListKey key;
    pid_t holder;
  };
  const Row rows[] = {
      {"btrfs", "1: FLOCK  ADVISORY  WRITE 6018 00:28:257 0 EOF\n", btrfs, 6018},
      {"ext4 on a device of its own", "1: FLOCK  ADVISORY  WRITE 77 fe:00:247066 0 EOF\n", ext4, 77},
      {"among other locks",
       "1: POSIX  ADVISORY  WRITE 5 00:28:257 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 6 00:28:258 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 7 00:29:257 0 EOF\n"
       "4: FLOCK  ADVISORY  WRITE 8 00:28:257 0 EOF\n",
       btrfs, 8},
      {"stat's device of the subvolume is not listed", "1: FLOCK  ADVISORY  WRITE 6018 00:28:257 0 EOF\n",
       {0, 41, 257}, 0},
      {"a waiter is no holder",
       "1: FLOCK  ADVISORY  WRITE 6018 00:28:257 0 EOF\n1: -> FLOCK  ADVISORY  WRITE 6020 00:28:257 0 EOF\n", btrfs,
       6018},
      {"only a waiter", "1: -> FLOCK  ADVISORY  WRITE 6020 00:28:257 0 EOF\n", btrfs, 0},
      {"nothing", "", btrfs, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(FlockHolderIn(r.locks, r.key), r.holder);
  }
}

// A folder that may be entered and written but not read, with no kiosk.lock
// that can be opened: nothing to lock, and the start goes on.
TEST_F(InstanceLockTest, WithNothingToOpenTheStartGoesOnUnlocked) {
  ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("nowhere")), InstanceLockFile()));
  const InstanceLockResult r = AcquireInUnreadableFolder();
  EXPECT_TRUE(r.ours);
  EXPECT_EQ(r.object, InstanceLockObject::None);
  EXPECT_EQ(r.error, EACCES);
}

}  // namespace
}  // namespace kiosk
