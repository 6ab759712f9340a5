#include "common/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstring>

#include "common/errors.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/file_replace.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/user_settings.h"

namespace kiosk {
namespace {

// The time record of the last WriteLog call.
QDateTime m_LogTime;

const QString kNoHandle = QStringLiteral("파일을 열기 위한 번호를 취득할 수 없습니다.");

// Only a regular file takes the record: a FIFO in the log's place would
// block the open or, once full, the write. A file we make is one we can
// open again whatever the umask; one we may write but not read still takes
// the record, unseen (*readable false). -1 with errno when none opens.
int OpenToAppend(const QByteArray& native, bool* readable) {
  *readable = true;
  int fd = -1;
  // A file removed between the two opens is made again.
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = OpenRegularFile(native, O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      KeepOwnerAccess(fd);
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = OpenRegularFile(native, O_RDWR | O_APPEND);
    if (fd < 0 && errno == EACCES) {
      *readable = false;
      return OpenRegularFile(native, O_WRONLY | O_APPEND);
    }
    if (fd < 0 && errno != ENOENT) return -1;
  }
  return fd;
}

// Appends bytes to path with one open, one write and one close: 0, or the
// errno that kept the record out. A record that the disk took only in part
// (full disk) is cut off again. A file that does not end in CR LF (a record
// cut by a crash) gets its line end first, in the same write, so that every
// record starts a line; a cut between CR and LF needs only the LF.
int AppendRecord(const QString& path, QByteArray bytes) {
  const QByteArray native = QFile::encodeName(path);
  bool readable = true;
  const int fd = OpenToAppend(native, &readable);
  if (fd < 0) {
    const int err = errno ? errno : EIO;
    if (err == EMFILE || err == ENFILE) MessageBoxes().Critical(kNoHandle, nullptr);
    return err;
  }
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  if (readable && sized && before.st_size > 0) {
    char tail[2] = {};
    const off_t from = before.st_size >= 2 ? before.st_size - 2 : 0;
    const ssize_t got = ::pread(fd, tail, size_t(before.st_size - from), from);
    if (got > 0 && tail[got - 1] == '\r') bytes.prepend('\n');
    else if (got >= 0 && !(got == 2 && tail[0] == '\r' && tail[1] == '\n')) bytes.prepend("\r\n");
  }
  ssize_t n;
  do {
    n = ::write(fd, bytes.constData(), size_t(bytes.size()));
  } while (n < 0 && errno == EINTR);
  const int err = n == bytes.size() ? 0 : n < 0 ? errno : ENOSPC;
  struct stat after {};
  // Only our own piece is cut: nothing else was appended meanwhile.
  if (n > 0 && n < bytes.size() && sized && ::fstat(fd, &after) == 0 && after.st_size == before.st_size + n)
    (void)::ftruncate(fd, before.st_size);
  ::close(fd);
  return err;
}

// The program folder's logs of this run that took no record, each told once.
QMutex g_toldLock;
QSet<QString> g_told;

// A record that its log in the program folder did not take (another user's
// kiosk made that day's log, the folder is read-only or full) goes to the
// log of the same name in this user's per-user folder, and that folder's
// general log says, once per log and run, why. What another user made is
// never widened to take it.
void AppendInUserFolder(const QString& name, const QString& refused, int why, const QByteArray& bytes) {
  if (!EnsureUserConfigFolder()) return;
  const QDir folder(UserConfigFolder());
  bool tell;
  {
    const QMutexLocker locked(&g_toldLock);
    tell = !g_told.contains(refused);
    if (tell) g_told.insert(refused);
  }
  if (tell)
    AppendRecord(folder.filePath(DailyLogName(m_LogTime.date(), QString())),
                 ToAnsi(QStringLiteral("[") + m_LogTime.toString(QStringLiteral("yyMMdd-hhmmss.zzz")) +
                        QStringLiteral("]lib_misc→WriteLog 프로그램 폴더의 로그에 쓸 수 없어 이 폴더의 로그에 씀: ") +
                        refused + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(why)) +
                        QStringLiteral(")\r\n")));
  AppendRecord(folder.filePath(name), bytes);
}

}  // namespace

QString DailyLogName(const QDate& date, const QString& suffix) {
  return date.toString(QStringLiteral("yyMMdd")) + suffix + QStringLiteral(".log");
}

void WriteLog(const QString& text, const QString& suffix) {
  try {
    m_LogTime = CurrentClock().LocalNow();
    const QString record = QStringLiteral("[") + m_LogTime.toString(QStringLiteral("yyMMdd-hhmmss.zzz")) +
                           QStringLiteral("]") + text + QStringLiteral("\r\n");
    const QString name = DailyLogName(m_LogTime.date(), suffix);
    const QString path = ProgramFile(name);
    const QByteArray bytes = ToAnsi(record);
    const int err = AppendRecord(path, bytes);
    // Without a free file handle no other file opens either.
    if (err != 0 && err != EMFILE && err != ENFILE) AppendInUserFolder(name, path, err, bytes);
  } catch (...) {
  }
}

void WriteLogSafe(const QString& text, const QString& suffix) {
  try {
    WriteLog(text, suffix);
  } catch (...) {
  }
}

void SwapItems(QStringList& items, int i, int j) { items.swapItemsAt(i, j); }

void QuickSort(QStringList& items, int first, int last) {
  if (first == -2) first = 0;
  if (last == -2) last = int(items.size()) - 1;
  while (first < last) {
    const QString pivot = items[first + (last - first) / 2];
    int i = first, j = last;
    while (i <= j) {
      while (items[i] < pivot) ++i;
      while (pivot < items[j]) --j;
      if (i <= j) SwapItems(items, i++, j--);
    }
    // Recurse into the smaller side so the depth stays logarithmic.
    if (j - first < last - i) {
      QuickSort(items, first, j);
      first = i;
    } else {
      QuickSort(items, i, last);
      last = j;
    }
  }
}

bool 로그_파일_삭제(const QString& pattern) {
  Steps s(QStringLiteral("lib_misc"), QStringLiteral("로그_파일_삭제"), ErrorPolicy::Log());
  QStringList names;
  QDir folder(ProgramFolder());
  s(1, [&] {
    if (!folder.exists()) Raise(eno::PathNotFound, QStringLiteral("Path not found"));
    // "?" stands for exactly one character; everything else is literal.
    QString rx;
    for (QChar c : pattern) rx += c == u'?' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
      if (re.match(name).hasMatch()) names << name;
  });
  if (!s.ok()) return false;
  if (names.size() <= 21) return true;
  // Logs named for days after today (the clock once ran ahead) are kept and
  // not counted: today's and the days before it never give way to them.
  qsizetype upToToday = 0;
  s(2, [&] {
    QuickSort(names, -2, -2);
    const QString today = CurrentClock().LocalNow().date().toString(QStringLiteral("yyMMdd"));
    upToToday = names.size();
    while (upToToday > 0 && names[upToToday - 1].left(6) > today) --upToToday;
  });
  const int excess = int(upToToday) - 21;
  for (int k = 0; k < excess && s.ok(); ++k) {
    s(3, [&] {
      QFile f(folder.filePath(names[k]));
      if (!f.remove()) Raise(eno::PermissionDenied, QStringLiteral("Permission denied: ") + names[k]);
    });
  }
  return s.ok();
}

void WriteControlInfo(const QString& text, const QString& path) {
  try {
    const QString target = path.isEmpty() ? ProgramFile(QStringLiteral("CtlInfo.txt")) : path;
    AppendRecord(target, ToAnsi(text + QStringLiteral("\r\n")));
  } catch (...) {
  }
}

}  // namespace kiosk
