// Preloaded into a kiosk (LD_PRELOAD) by the process tests, to hold it at a
// chosen step of taking its lock: the process stops itself (SIGSTOP) once,
// just before the call that KIOSK_STOP_AT names ("fchmod" or "flock") on a
// file whose name starts with "kiosk.lock" (the lock file, or a temporary
// file it is made from). The test starts another kiosk meanwhile and then
// lets this one go on (SIGCONT).
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_stopped = false;

bool OnLockFile(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  const char* name = strrchr(target, '/');
  return name && strncmp(name + 1, "kiosk.lock", 10) == 0;
}

void StopBefore(const char* call, int fd) {
  const char* wanted = getenv("KIOSK_STOP_AT");
  if (g_stopped || !wanted || strcmp(wanted, call) != 0 || !OnLockFile(fd)) return;
  g_stopped = true;
  raise(SIGSTOP);
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto next = Next<int (*)(int, mode_t)>("fchmod");
  StopBefore("fchmod", fd);
  return next(fd, mode);
}

extern "C" int flock(int fd, int operation) {
  static const auto next = Next<int (*)(int, int)>("flock");
  StopBefore("flock", fd);
  return next(fd, operation);
}
