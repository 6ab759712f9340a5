/*
 * Holds file opens on fanotify permission events. Raise makes a content-class group watching opens
 * in one folder and its children. ReadEvents moves pending events into held_, taking each file's
 * name from /proc/self/fd. Next hands out names in arrival order while their opens stay blocked,
 * and Allow and Lower answer them with FAN_ALLOW. told_ counts the held entries Next has returned,
 * and Allow keeps it in step when the oldest is removed.
 */
#include "support/open_gate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace kiosk::test {

OpenGate::~OpenGate() { Lower(); }

QString OpenGate::Raise(const QString& folder) {
  if (fanotify_ >= 0) return QStringLiteral("the gate stands already");
  // Permission events need this class, and FAN_NONBLOCK lets the read after poll return at once.
  fanotify_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
  if (fanotify_ < 0)
    return QStringLiteral("fanotify permission events are not available here (needs root): ") +
           QString::fromLocal8Bit(std::strerror(errno));
  if (fanotify_mark(fanotify_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                    QFile::encodeName(folder).constData()) != 0) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fanotify_);
    fanotify_ = -1;
    return QStringLiteral("cannot watch the opens in ") + folder + QStringLiteral(": ") + why;
  }
  return QString();
}

bool OpenGate::ReadEvents(int ms) {
  pollfd p{fanotify_, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return false;
  alignas(fanotify_event_metadata) char buffer[4096];
  const ssize_t n = ::read(fanotify_, buffer, sizeof buffer);
  if (n <= 0) return false;
  auto* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
  for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
    // Events of another metadata version, or without a descriptor, are not put in held_.
    if (event->vers != FANOTIFY_METADATA_VERSION || event->fd < 0) continue;
    char link[4096];
    const QByteArray self = QByteArray("/proc/self/fd/") + QByteArray::number(event->fd);
    const ssize_t length = ::readlink(self.constData(), link, sizeof link);
    const QString path = length > 0 ? QFile::decodeName(QByteArray(link, int(length))) : QString();
    held_.push_back(Held{event->fd, QFileInfo(path).fileName()});
  }
  return true;
}

QString OpenGate::Next(int ms) {
  if (fanotify_ < 0) return QString();
  QElapsedTimer waited;
  waited.start();
  // Reads more events until one not yet told exists. When poll returns early with nothing, the
  // loop tries again with the time left.
  while (told_ >= held_.size()) {
    const qint64 left = ms - waited.elapsed();
    if (left <= 0 || (!ReadEvents(int(left)) && waited.elapsed() >= ms)) return QString();
  }
  return held_[told_++].name;
}

void OpenGate::Answer(int fd) {
  const fanotify_response r{fd, FAN_ALLOW};
  (void)!::write(fanotify_, &r, sizeof r);
  ::close(fd);
}

void OpenGate::Allow() {
  if (held_.empty()) return;
  Answer(held_.front().fd);
  held_.pop_front();
  // Dropping the front shifts every index down by one, so told_ follows, unless nothing had been
  // told yet.
  if (told_ > 0) --told_;
}

void OpenGate::Lower() {
  if (fanotify_ < 0) return;
  // Events already queued are drained without waiting, so they are allowed as well.
  while (ReadEvents(0)) {
  }
  for (const Held& h : held_) Answer(h.fd);
  held_.clear();
  told_ = 0;
  // Closing the group lets whatever is still waiting go on.
  ::close(fanotify_);
  fanotify_ = -1;
}

}  // namespace kiosk::test
