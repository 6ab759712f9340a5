#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kiosk {

// Receipt columns: code page 949 bytes. A character of U+0000..U+00FF counts
// one column while cutting and splitting, every other UTF-16 unit two.

int DisplayWidth(const QString& s);
// The leading part of s, at most w columns, in code page 949 bytes.
QByteArray CutToWidth(const QString& s, int w);
// Exactly w columns: s cut to w, blanks on the right / on the left / around.
QString PadRightToWidth(const QString& s, int w);
QString PadLeftToWidth(const QString& s, int w);
QString CenterToWidth(const QString& s, int w);
// Segments of at most w columns, in order; nullopt for a negative width.
std::optional<QStringList> SplitByWidth(const QString& s, int w);
// The segments of s joined by CR LF, the last one padded to n columns.
QString WrapToWidth(const QString& s, int w, int n);

}  // namespace kiosk
