#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "printing/receipt_input.h"

// Expected receipt bytes written as hex pieces. Hangul is spelled out in code
// page 949; the printer commands and fillers have names.
namespace kiosk::test::hex {

inline const std::string INIT = "1B40";
inline const std::string BIG = "1B2130";
inline const std::string TALL = "1B2110";
inline const std::string NORM = "1B2100";
inline const std::string CUT = "1B690A0A";
inline const std::string CRLF = "0D0A";

inline std::string Rep(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}
inline std::string Sp(int n) { return Rep("20", n); }
inline std::string Ascii(const std::string& text) { return QByteArray::fromStdString(text).toHex().toStdString(); }

inline std::string Cat(std::initializer_list<std::string> pieces) {
  std::string s;
  for (const std::string& p : pieces) s += p;
  return s;
}

// Pieces both receipts share.
inline const std::string kEqRule = Rep("3D", 42) + CRLF;
inline const std::string kDashRule = Rep("2D", 42) + CRLF;
// "               상   품                수량"
inline const std::string kColumnHeader = Sp(15) + "BBF3" + Sp(3) + "C7B0" + Sp(16) + "BCF6B7AE" + CRLF;
inline const std::string kItemHeader = kDashRule + kColumnHeader + kDashRule;
inline const std::string kEnd = Rep(CRLF, 4) + CUT;

}  // namespace kiosk::test::hex

namespace kiosk::test {

inline PrinterCodes EscPosCodes() {
  const auto chars = [](std::initializer_list<char16_t> codes) {
    QString s;
    for (char16_t c : codes) s += QChar(c);
    return s;
  };
  return {chars({0x1B, 0x40}), chars({0x1B, 0x21, 0x30}), chars({0x1B, 0x21, 0x10}), chars({0x1B, 0x21, 0x00}),
          chars({0x1B, 0x69, 0x0A, 0x0A})};
}

// Compares line by line (split after each CR LF) so a failure names the line.
inline std::vector<std::string> HexLines(const QByteArray& bytes) {
  std::vector<std::string> lines;
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = bytes.indexOf("\r\n", start);
    const qsizetype end = at < 0 ? bytes.size() : at + 2;
    lines.push_back(bytes.mid(start, end - start).toHex(' ').toStdString());
    if (at < 0) break;
    start = end;
  }
  return lines;
}

inline void ExpectBytes(const QString& text, const std::string& expectedHex) {
  EXPECT_EQ(HexLines(ToAnsi(text)), HexLines(QByteArray::fromHex(QByteArray::fromStdString(expectedHex))));
}

}  // namespace kiosk::test
