#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace kiosk::test {

// A TCP listener on 127.0.0.1 that plays one scripted part per connection
// (the last part repeats), for peers an HTTP server will not imitate: one
// that accepts and says nothing, one that stops in the middle of a reply,
// one that resets, or a relay to another port. It times the silence that
// ended each connection: from its own last byte (or the accept) to the
// moment the client closed.
class RawPeer {
 public:
  struct Part {
    enum class Kind { Silent, Reply, Relay };
    Kind kind = Kind::Silent;
    // Reply: sent once the request's head and body are in, then fillBytes
    // bytes of "x", then the peer says nothing more (stall) or closes.
    QByteArray reply;
    qint64 fillBytes = 0;
    bool stall = false;
    // Relay: every byte both ways to 127.0.0.1:relayPort; with resetAfterMs
    // the client's side is reset that long after the accept. With
    // connectAfterMs the relay reaches the server only that long after the
    // accept: a TLS client waits that long for the server's handshake.
    int relayPort = 0;
    int resetAfterMs = 0;
    int connectAfterMs = 0;
  };
  static Part Silent();
  static Part Reply(const QByteArray& reply, qint64 fillBytes = 0, bool stall = false);
  static Part Relay(int port, int resetAfterMs = 0, int connectAfterMs = 0);

  // acceptCount > 0: the listener closes after that many connections, so
  // later ones are refused.
  explicit RawPeer(std::vector<Part> script, int acceptCount = 0);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool Start();
  void Stop();
  int Port() const;
  QString Url(const QString& scheme) const;  // "<scheme>://127.0.0.1:<port>"

  struct Connection {
    QByteArray received;   // what the client sent
    qint64 sentBytes = 0;  // what the peer sent
    bool clientClosed = false;
    qint64 silenceMs = -1;  // from the peer's last byte (or the accept) to the client's close
  };
  // The connections so far; waits up to waitMs for count of them to end.
  std::vector<Connection> Connections(size_t count = 0, int waitMs = 0) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kiosk::test
