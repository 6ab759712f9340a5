/*
 * Runs a loopback TCP server for tests whose accepted connections each follow a part of a script:
 * stay silent and read until the client closes, answer an HTTP request with a reply and filler, or
 * relay to another loopback port. Start binds an ephemeral port and starts a listener thread,
 * which gives each connection its own worker thread; each worker writes its record into a slot
 * reserved at accept time and counts it as ended. Connections waits on that count. Stop writes one
 * byte to a pipe that every poll also watches, so all threads wake, and then joins them.
 */
#include "support/raw_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kiosk::test {
namespace {

using Steady = std::chrono::steady_clock;

qint64 MsBetween(Steady::time_point a, Steady::time_point b) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

// Port 0 with listening lets the kernel pick the port, which Start reads back with getsockname.
int Loopback(int port, bool listening) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  const bool ok = listening ? ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 16) == 0
                            : ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A linger of on with zero seconds makes close abort the connection with a reset instead of an
// orderly shutdown.
void ResetAndClose(int fd) {
  const linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd);
}

// Whether the HTTP request in data is complete (head and Content-Length body).
bool RequestComplete(const QByteArray& data) {
  // Example: a head ending at offset 100 with "Content-Length: 10" is complete once data holds 114
  // bytes; without the header the length is 0 and the head alone suffices.
  const qsizetype end = data.indexOf("\r\n\r\n");
  if (end < 0) return false;
  qint64 length = 0;
  for (const QByteArray& line : data.left(end).split('\n')) {
    const QByteArray l = line.trimmed().toLower();
    if (l.startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
  }
  return data.size() - (end + 4) >= length;
}

}  // namespace

struct RawPeer::Impl {
  std::vector<Part> script;
  int acceptCount = 0;
  int listenFd = -1;
  int port = 0;
  int stopPipe[2] = {-1, -1};
  std::thread listener;
  std::vector<std::thread> workers;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<Connection> connections;
  size_t ended = 0;

  // Only polls the pipe and never reads it, so the stop byte stays readable for every thread that
  // checks afterwards.
  bool Stopping() const {
    pollfd p{stopPipe[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  // Waits for fd to be ready for events or the stop; false on stop or timeout.
  bool Wait(int fd, short events, int timeoutMs = -1) const {
    pollfd p[2] = {{fd, events, 0}, {stopPipe[0], POLLIN, 0}};
    if (::poll(p, 2, timeoutMs) <= 0) return false;
    // Any event on fd, hang-up or error included, counts as ready; the following recv then returns
    // 0 or less, which callers treat as the end.
    return !(p[1].revents & POLLIN) && p[0].revents != 0;
  }

  // Reads what comes until the client closes (true) or the stop (false).
  bool DrainUntilClosed(int fd, Connection& c) const {
    char buf[65536];
    while (Wait(fd, POLLIN)) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return true;
      c.received.append(buf, n);
    }
    return false;
  }

  bool SendAll(int fd, const char* data, qint64 size, Connection& c, Steady::time_point& last) const {
    while (size > 0) {
      if (!Wait(fd, POLLOUT)) return false;
      const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
      if (n <= 0) return false;
      c.sentBytes += n;
      last = Steady::now();
      data += n;
      size -= n;
    }
    return true;
  }

  // Takes the part by value, since the listener copies it into the worker's lambda; the record is
  // published under the mutex only at the end, so Connections sees it whole or not at all.
  void Serve(int fd, const Part part, size_t index) {
    Connection c;
    Steady::time_point last = Steady::now();
    bool closed = false;
    if (part.kind == Part::Kind::Silent) {
      closed = DrainUntilClosed(fd, c);
    } else if (part.kind == Part::Kind::Reply) {
      char buf[65536];
      while (!RequestComplete(c.received) && Wait(fd, POLLIN)) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        c.received.append(buf, n);
      }
      bool sent = SendAll(fd, part.reply.constData(), part.reply.size(), c, last);
      const QByteArray fill(65536, 'x');
      for (qint64 left = part.fillBytes; sent && left > 0; left -= fill.size())
        sent = SendAll(fd, fill.constData(), std::min<qint64>(left, fill.size()), c, last);
      // A failed send while the peer is still running counts as the client closing; a failure
      // caused by the stop does not.
      if (!sent) closed = !Stopping();  // the client gave up while it was receiving
      else if (part.stall) closed = DrainUntilClosed(fd, c);
    } else {
      if (part.connectAfterMs > 0) {
        pollfd stop{stopPipe[0], POLLIN, 0};
        ::poll(&stop, 1, part.connectAfterMs);
      }
      const int server = Stopping() ? -1 : Loopback(part.relayPort, false);
      // Fixed from when serving began, because last is only updated afterwards: the reset comes
      // resetAfterMs into the connection whatever is relayed meanwhile.
      const auto resetAt = last + std::chrono::milliseconds(part.resetAfterMs);
      char buf[65536];
      while (server >= 0 && !Stopping()) {
        int timeout = -1;
        if (part.resetAfterMs > 0) {
          // Waits no longer than until the reset time, so poll returns in time to reset even when
          // no side sends anything.
          timeout = int(std::max<qint64>(0, MsBetween(Steady::now(), resetAt)));
          if (timeout == 0) {
            ResetAndClose(fd);
            fd = -1;
            break;
          }
        }
        pollfd p[3] = {{fd, POLLIN, 0}, {server, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        if (::poll(p, 3, timeout) < 0) break;
        if (p[2].revents) break;
        if (p[0].revents) {
          const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
          if (n <= 0) {
            closed = true;
            break;
          }
          c.received.append(buf, n);
          if (::send(server, buf, size_t(n), MSG_NOSIGNAL) != n) break;
        }
        if (p[1].revents) {
          const ssize_t n = ::recv(server, buf, sizeof buf, 0);
          if (n <= 0 || ::send(fd, buf, size_t(n), MSG_NOSIGNAL) != n) break;
          c.sentBytes += n;
          last = Steady::now();
        }
      }
      if (server >= 0) ::close(server);
    }
    c.clientClosed = closed;
    // Example: with the last byte sent at 1000 ms and the client closing at 1300 ms, silenceMs is
    // 300; with nothing sent it runs from the start of serving.
    if (closed) c.silenceMs = MsBetween(last, Steady::now());
    if (fd >= 0) ::close(fd);
    std::lock_guard lock(mutex);
    connections[index] = c;
    ++ended;
    changed.notify_all();
  }

  void Listen() {
    int accepted = 0;
    // The loop also ends once acceptCount connections have been taken, since the listening socket
    // is then closed and set to -1.
    while (listenFd >= 0 && Wait(listenFd, POLLIN)) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted;
      if (acceptCount > 0 && accepted >= acceptCount) {
        ::close(listenFd);  // later connections are refused
        listenFd = -1;
      }
      size_t index;
      {
        std::lock_guard lock(mutex);
        // Reserves the connection's slot under the mutex before its worker starts, so the index it
        // writes to stays stable.
        index = connections.size();
        connections.emplace_back();
      }
      // Connections beyond the script reuse its last part: with two parts, the third and later
      // ones get the second; an empty script makes every connection silent.
      const Part part = script.empty() ? Part{} : script[std::min(index, script.size() - 1)];
      // Only this thread appends to workers, which is why Stop joins it before walking that
      // vector.
      workers.emplace_back([this, fd, part, index] { Serve(fd, part, index); });
    }
  }
};

RawPeer::Part RawPeer::Silent() { return Part{}; }

RawPeer::Part RawPeer::Reply(const QByteArray& reply, qint64 fillBytes, bool stall) {
  Part p;
  p.kind = Part::Kind::Reply;
  p.reply = reply;
  p.fillBytes = fillBytes;
  p.stall = stall;
  return p;
}

RawPeer::Part RawPeer::Relay(int port, int resetAfterMs, int connectAfterMs) {
  Part p;
  p.kind = Part::Kind::Relay;
  p.relayPort = port;
  p.resetAfterMs = resetAfterMs;
  p.connectAfterMs = connectAfterMs;
  return p;
}

RawPeer::RawPeer(std::vector<Part> script, int acceptCount) : impl_(std::make_unique<Impl>()) {
  impl_->script = std::move(script);
  impl_->acceptCount = acceptCount;
}

RawPeer::~RawPeer() { Stop(); }

bool RawPeer::Start() {
  Impl& d = *impl_;
  // The pipe is made first because every later wait polls its read end.
  if (::pipe2(d.stopPipe, O_CLOEXEC) != 0) return false;
  d.listenFd = Loopback(0, true);
  if (d.listenFd < 0) return false;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&a), &len);
  d.port = ntohs(a.sin_port);
  d.listener = std::thread([&d] { d.Listen(); });
  return true;
}

void RawPeer::Stop() {
  Impl& d = *impl_;
  // A closed pipe marks a peer that was never started or is already stopped, so a second Stop or
  // the destructor does nothing.
  if (d.stopPipe[1] < 0) return;
  const char b = 1;
  (void)!::write(d.stopPipe[1], &b, 1);
  if (d.listener.joinable()) d.listener.join();
  for (std::thread& t : d.workers)
    if (t.joinable()) t.join();
  if (d.listenFd >= 0) ::close(d.listenFd);
  d.listenFd = -1;
  ::close(d.stopPipe[0]);
  ::close(d.stopPipe[1]);
  d.stopPipe[0] = d.stopPipe[1] = -1;
}

int RawPeer::Port() const { return impl_->port; }

QString RawPeer::Url(const QString& scheme) const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(impl_->port);
}

// Returns every slot so far, including default records for connections still being served, whether
// or not count were reached within waitMs.
std::vector<RawPeer::Connection> RawPeer::Connections(size_t count, int waitMs) const {
  std::unique_lock lock(impl_->mutex);
  impl_->changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return impl_->ended >= count; });
  return impl_->connections;
}

}  // namespace kiosk::test
