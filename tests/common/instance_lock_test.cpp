#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>

#include "platform/single_instance.h"
#include "support/test_support.h"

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

}  // namespace
}  // namespace kiosk
