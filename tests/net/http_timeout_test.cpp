// How long the transport waits for a peer that has gone silent, with the
// real 10-second time-outs. Each case is its own test (and CTest entry) so
// they run side by side; each takes about ten seconds: the silent attempt is
// the first one, and the next attempt answers.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>

#include "common/http.h"
#include "common/state.h"
#include "support/raw_peer.h"
#include "support/store_fixture.h"

namespace kiosk {
namespace {

using test::RawPeer;

const QByteArray kAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: 13\r\n\r\ncount[3]count";
// A reply that stops after 4 MB of its 8 MB: the burst keeps a moving
// average of the speed high for seconds after the stop.
const QByteArray kHalfReply = "HTTP/1.1 200 OK\r\nContent-Length: 8000000\r\n\r\n";
const qint64 kHalf = 4000000;

struct Case {
  const char* name;
  const char* scheme;
  bool picture;  // a picture download (one attempt) instead of a POST
  RawPeer::Part silentPart;
};

class SilentPeer : public test::StoreTest, public testing::WithParamInterface<Case> {};

TEST_P(SilentPeer, IsGivenUpTenSecondsAfterItWentSilent) {
  const Case& c = GetParam();
  // The second connection answers: directly, or over TLS through the store.
  const RawPeer::Part answer = QByteArray(c.scheme) == "https" ? RawPeer::Relay(Service().HttpsPort())
                                                                : RawPeer::Reply(kAnswer);
  RawPeer peer({c.silentPart, answer});
  ASSERT_TRUE(peer.Start());
  const QString base = peer.Url(QString::fromLatin1(c.scheme));
  QElapsedTimer took;
  took.start();
  if (c.picture) {
    EXPECT_EQ(HttpGet(base + QStringLiteral("/menuimag/101.png")).kind, HttpFailure::Transport);
  } else {
    EXPECT_TRUE(GetWinHttp(base + QStringLiteral("/program/WaitLoad.php"), FormBody(G.m_LoginID, G.m_LoginPassword),
                           true)
                    .startsWith(u"count[3]count"));
    EXPECT_EQ(LastHttpOutcome().attempts, 2);
  }
  const qint64 wall = took.elapsed();
  // Every connection of the call has ended: the answering one can end before
  // the silent one's close is seen.
  const auto connections = peer.Connections(c.picture ? 1 : 2, 5000);
  ASSERT_GE(connections.size(), 1u);
  ASSERT_TRUE(connections[0].clientClosed);
  const qint64 silence = connections[0].silenceMs;
  std::printf("%s: given up %lld ms after the peer went silent; the call took %lld ms\n", c.name,
              static_cast<long long>(silence), static_cast<long long>(wall));
  RecordProperty("silence_ms", int(silence));
  // Never early; late by no more than a busy machine's wake-up, well short
  // of a moving average's 3 to 4 s.
  EXPECT_GE(silence, 9900);
  EXPECT_LE(silence, 12000);
}

INSTANTIATE_TEST_SUITE_P(
    Transport, SilentPeer,
    testing::Values(Case{"accepts_and_says_nothing", "http", false, RawPeer::Silent()},
                    Case{"stops_in_the_middle_of_a_reply", "http", false, RawPeer::Reply(kHalfReply, kHalf, true)},
                    Case{"silent_in_the_tls_handshake", "https", false, RawPeer::Silent()},
                    Case{"picture_stops_in_the_middle", "http", true, RawPeer::Reply(kHalfReply, kHalf, true)}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A server that takes 6 s for its side of the TLS handshake and answers 6 s
// after the request was never silent for 10 s: sending the request counts
// as activity, for a picture GET as for a POST. About twelve seconds a case.
struct SlowCase {
  const char* name;
  bool picture;
};

class SlowHandshake : public test::StoreTest, public testing::WithParamInterface<SlowCase> {};

TEST_P(SlowHandshake, AnswerSixSecondsAfterASixSecondHandshakeIsTaken) {
  const SlowCase& c = GetParam();
  const QString path = c.picture ? QStringLiteral("/menuimag/101.png") : QStringLiteral("/program/WaitLoad.php");
  Service().Stall(path, 6000, 1);
  RawPeer peer({RawPeer::Relay(Service().HttpsPort(), 0, 6000)});
  ASSERT_TRUE(peer.Start());
  const QString address = peer.Url(QStringLiteral("https")) + path;
  QElapsedTimer took;
  took.start();
  if (c.picture) {
    const HttpGetResult got = HttpGet(address);
    EXPECT_EQ(got.kind, HttpFailure::None) << got.detail.toStdString();
    EXPECT_TRUE(got.body.startsWith("\x89PNG\r\n\x1a\n"));
  } else {
    EXPECT_TRUE(GetWinHttp(address, FormBody(G.m_LoginID, G.m_LoginPassword), true).startsWith(u"count["));
    EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::None) << LastHttpOutcome().detail.toStdString();
    EXPECT_EQ(LastHttpOutcome().attempts, 1);
  }
  const qint64 wall = took.elapsed();
  std::printf("%s: answered after %lld ms\n", c.name, static_cast<long long>(wall));
  EXPECT_GE(wall, 11500) << "the peer did not take its time";
  EXPECT_EQ(Service().RequestsFor(path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Transport, SlowHandshake,
                         testing::Values(SlowCase{"picture_get", true}, SlowCase{"post", false}),
                         [](const testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiosk
