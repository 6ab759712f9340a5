/*
 * Turns a printer byte stream into text by collecting plain bytes and decoding them with FromAnsi
 * whenever an ESC command or the end is reached. Each recognised command adds its marker between
 * the decoded runs.
 */
#include "receipt_text.h"

#include "platform/codepage.h"

namespace kiosk::demo {

QString ReadableReceipt(const QByteArray& bytes) {
  QString out;
  QByteArray text;
  auto flush = [&] {
    out += FromAnsi(text);
    text.clear();
  };
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // An ESC that is the last byte is kept as text. CR is dropped, so CR LF ends up as LF.
    if (c != '\x1B' || i + 1 >= bytes.size()) {
      if (c != '\r') text += c;
      continue;
    }
    flush();
    const char command = bytes[i + 1];
    if (command == '@') {
      i += 1;
    } else if (command == '!' && i + 2 < bytes.size()) {
      const unsigned mode = static_cast<unsigned char>(bytes[i + 2]);
      out += mode == 0x30 ? QStringLiteral("[큰 글씨]") : mode == 0x10 ? QStringLiteral("[높은 글씨]")
                                                                         : QStringLiteral("[보통 글씨]");
      i += 2;
    } else if (command == 'i') {
      out += QStringLiteral("\n---------------- 자름 ----------------\n");
      i += 1;
    } else {
      // Any other command skips only its command byte, so whatever arguments follow it stay in the
      // text.
      i += 1;
    }
  }
  flush();
  return out;
}

}  // namespace kiosk::demo
