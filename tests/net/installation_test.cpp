/*
 * Tests for reading the kiosk's server address and settings. CheckedBaseUrl is checked against a
 * table of inputs that come back either as a normalised base or as an empty string.
 * ReadServerSettings is checked after WriteIni puts keys into the Server section of the
 * installation file. In ReadsTheServerSection the defaults are read before any key is written, so
 * the order of its steps matters.
 */
#include <gtest/gtest.h>

#include "common/ini.h"
#include "common/installation.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

// Each row gives an input, the scheme it must carry and the expected base. Surrounding spaces, a
// trailing slash and the letter case of scheme and host are normalised. A path, user info, a
// query, a missing scheme or the other scheme each give an empty string.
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
  // The streamed input names the row that failed.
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
  // With no key written, httpsBase is empty, fallback is off and the charset is UTF-8.
  ServerSettings none = ReadServerSettings();
  EXPECT_TRUE(none.httpsBase.isEmpty());
  EXPECT_FALSE(none.allowHttpFallback);
  EXPECT_EQ(none.charset, WireCharset::Utf8);

  // BaseUrl's trailing slash is dropped on reading, and the bare CaFile name comes back as PathOf
  // of that name.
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

// The installation's Charset takes the labels a store's replies may carry.
TEST_F(ServerSettingsTest, CharsetTakesTheLabelsOfBothEncodings) {
  const QString s = QStringLiteral("Server");
  // Labels match regardless of case and surrounding spaces, as "CP949" and " korean " show. Any
  // value not recognised, including an empty one and "latin1", gives Utf8.
  const std::vector<std::pair<const char*, WireCharset>> rows = {
      {"CP949", WireCharset::Cp949},          {"EUC-KR", WireCharset::Cp949},
      {"949", WireCharset::Cp949},            {"UHC", WireCharset::Cp949},
      {"KS_C_5601-1987", WireCharset::Cp949}, {"windows-949", WireCharset::Cp949},
      {"x-windows-949", WireCharset::Cp949},  {"euc_kr", WireCharset::Cp949},
      {" korean ", WireCharset::Cp949},       {"UTF-8", WireCharset::Utf8},
      {"utf8", WireCharset::Utf8},            {"", WireCharset::Utf8},
      {"latin1", WireCharset::Utf8},
  };
  for (const auto& [value, expected] : rows) {
    // Each row overwrites the same Charset key, so each read sees only that row's value.
    WriteIni(s, QStringLiteral("Charset"), QString::fromUtf8(value), InstallationFile());
    EXPECT_EQ(ReadServerSettings().charset, expected) << value;
  }
}

}  // namespace
}  // namespace kiosk
