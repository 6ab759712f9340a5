#include <gtest/gtest.h>

#include "common/ini.h"
#include "common/installation.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

TEST(CheckedBaseUrl, KeepsSchemeHostAndPortOnly) {
  struct Row {
    const char* value;
    const char* scheme;
    const char* base;
  };
  const Row rows[] = {
      {"https://store.example", "https", "https://store.example"},
      {"  https://Store.Example:8443/ ", "https", "https://store.example:8443"},
      {"HTTPS://store.example", "https", "https://store.example"},
      {"http://127.0.0.1:8080", "http", "http://127.0.0.1:8080"},
      // A wrong scheme never passes: the https address stays https.
      {"http://store.example", "https", ""},
      {"https://store.example", "http", ""},
      {"https://store.example/api", "https", ""},
      {"https://user:pw@store.example", "https", ""},
      {"https://store.example/?a=1", "https", ""},
      {"store.example", "https", ""},
      {"", "https", ""},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CheckedBaseUrl(QString::fromUtf8(r.value), QString::fromUtf8(r.scheme)), QString::fromUtf8(r.base))
        << r.value;
}

class ServerSettingsTest : public test::KioskTest {};

TEST_F(ServerSettingsTest, ReadsTheServerSection) {
  const QString s = QStringLiteral("Server");
  auto put = [&](const char* k, const char* v) {
    WriteIni(s, QString::fromUtf8(k), QString::fromUtf8(v), InstallationFile());
  };
  ServerSettings none = ReadServerSettings();
  EXPECT_TRUE(none.httpsBase.isEmpty());
  EXPECT_FALSE(none.allowHttpFallback);
  EXPECT_EQ(none.charset, WireCharset::Utf8);

  put("BaseUrl", "https://store.example/");
  put("HttpBaseUrl", "http://store.example:8080");
  put("AllowHttpFallback", "1");
  put("CaFile", "store-ca.pem");
  put("Charset", "cp949");
  const ServerSettings all = ReadServerSettings();
  EXPECT_EQ(all.httpsBase, u"https://store.example");
  EXPECT_EQ(all.httpBase, u"http://store.example:8080");
  EXPECT_TRUE(all.allowHttpFallback);
  EXPECT_EQ(all.caFile, PathOf(QStringLiteral("store-ca.pem")));
  EXPECT_EQ(all.charset, WireCharset::Cp949);
}

}  // namespace
}  // namespace kiosk
