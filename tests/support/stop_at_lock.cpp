// Preloaded into a kiosk (LD_PRELOAD) by the process tests, to hold it at
// chosen steps of taking its lock: the process stops itself (SIGSTOP) at
// each step that KIOSK_STOP_AT names, in turn ("locks,looked": at the first,
// and once let go, at the second). The test starts another kiosk meanwhile
// and then lets this one go on (SIGCONT). The steps:
//   fchmod   before an fchmod of kiosk.lock or a temporary file it is made from
//   flock    before a flock of either
//   flocked  after a flock of either, whatever it gave
//   folder   before a flock of a folder (the program folder's lock)
//   opened   after an open(2) of kiosk.lock itself, whatever it gave
//   locks    before the kernel's lock list (/proc/locks) is opened
//   looked   after it has been read, before it is closed
// KIOSK_LINK_ERROR ("EPERM", "ENOSPC", "EIO"...) makes every link(2) to
// kiosk.lock fail with that error, linking nothing. KIOSK_THREAD_ERROR
// ("EAGAIN") makes the first thread started after such a failed link fail
// to start with that error (the thread that makes kiosk.lock in place).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

// How far along KIOSK_STOP_AT this process is: the steps before this many
// characters have been stopped at.
size_t g_done = 0;

// A link to kiosk.lock has been made to fail, and no thread has failed since.
std::atomic<bool> g_linkFailed{false};

// The file name part of path.
const char* NameOf(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}
bool IsLockName(const char* path, bool exact) {
  const char* name = NameOf(path);
  return exact ? strcmp(name, "kiosk.lock") == 0 : strncmp(name, "kiosk.lock", 10) == 0;
}

// What the descriptor names ("" when it cannot be told).
const char* TargetOf(int fd, char* buffer, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, buffer, size - 1);
  buffer[n > 0 ? n : 0] = '\0';
  return buffer;
}
bool OnLockFile(int fd) {
  char target[4096];
  return IsLockName(TargetOf(fd, target, sizeof target), false);
}
bool OnFolder(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}
bool OnLockList(int fd) {
  char target[4096];
  return strcmp(TargetOf(fd, target, sizeof target), "/proc/locks") == 0;
}

// Stops when step is the next one wanted.
void StopAt(const char* step) {
  const char* wanted = getenv("KIOSK_STOP_AT");
  if (!wanted || g_done >= strlen(wanted)) return;
  const char* next = wanted + g_done;
  const size_t length = strcspn(next, ",");
  if (strlen(step) != length || strncmp(next, step, length) != 0) return;
  g_done += length + (next[length] == ',' ? 1 : 0);
  const int kept = errno;
  raise(SIGSTOP);
  errno = kept;
}
// Cheap until a step is wanted: only then is the descriptor looked at.
bool Wants(const char* step) {
  const char* wanted = getenv("KIOSK_STOP_AT");
  if (!wanted || g_done >= strlen(wanted)) return false;
  const char* next = wanted + g_done;
  return strlen(step) == strcspn(next, ",") && strncmp(next, step, strlen(step)) == 0;
}

int ErrorNamed(const char* name) {
  const struct {
    const char* name;
    int value;
  } known[] = {{"EPERM", EPERM}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}, {"ENOENT", ENOENT},
               {"EOPNOTSUPP", EOPNOTSUPP}, {"EAGAIN", EAGAIN}};
  for (const auto& k : known)
    if (strcmp(k.name, name) == 0) return k.value;
  return EIO;
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(ap, unsigned)) : 0;
}

int Opened(const char* path, int fd) {
  if (Wants("opened") && IsLockName(path, true)) StopAt("opened");
  return fd;
}

}  // namespace

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto next = Next<int (*)(int, mode_t)>("fchmod");
  if (Wants("fchmod") && OnLockFile(fd)) StopAt("fchmod");
  return next(fd, mode);
}

extern "C" int flock(int fd, int operation) {
  static const auto next = Next<int (*)(int, int)>("flock");
  const bool lockFile = (Wants("flock") || Wants("flocked")) && OnLockFile(fd);
  if (lockFile) StopAt("flock");
  if (Wants("folder") && OnFolder(fd)) StopAt("folder");
  const int r = next(fd, operation);
  if (lockFile) StopAt("flocked");
  return r;
}

extern "C" int link(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  if (const char* error = getenv("KIOSK_LINK_ERROR"); error && IsLockName(to, true)) {
    g_linkFailed = true;
    errno = ErrorNamed(error);
    return -1;
  }
  return next(from, to);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  static const auto next = Next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  if (const char* error = getenv("KIOSK_THREAD_ERROR"); error && g_linkFailed.exchange(false)) return ErrorNamed(error);
  return next(thread, attr, start, arg);
}

extern "C" int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  if (Wants("locks") && strcmp(path, "/proc/locks") == 0) StopAt("locks");
  return Opened(path, next(path, flags, mode));
}

extern "C" int open64(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  if (Wants("locks") && strcmp(path, "/proc/locks") == 0) StopAt("locks");
  return Opened(path, next(path, flags, mode));
}

extern "C" int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  if (Wants("looked") && OnLockList(fd)) StopAt("looked");
  return next(fd);
}
