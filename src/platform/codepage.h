#pragma once
#include <QByteArray>
#include <QString>

namespace kiosk {

// The ANSI code page of the kiosk's files and printers: Windows code page 949
// (glibc iconv "CP949", not Qt's IBM-949 decoder). Lengths are explicit, so
// NUL bytes pass through.

// A character the code page cannot write becomes "?".
QByteArray ToAnsi(const QString& text);
// A byte sequence that is not code page 949 becomes U+FFFD per bad byte.
QString FromAnsi(const QByteArray& bytes);
// Byte length of text in the code page.
int AnsiLength(const QString& text);
// Length in bytes of the code-page character that starts at bytes[i]
// (1 or 2; 1 for a lone lead byte at the end).
int AnsiCharLength(const QByteArray& bytes, int i);

}  // namespace kiosk
