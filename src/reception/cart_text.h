#pragma once
#include <QString>
#include <QStringList>

namespace kiosk::cart_text {

// Splitting and joining of the cart text with the separators built from the
// one-character cart separator: lines at three, parts at two, fields at one.
inline QString LineSep(const QString& sep) { return sep + sep + sep; }
inline QString PartSep(const QString& sep) { return sep + sep; }

// The empty cart has no lines.
inline QStringList Lines(const QString& cart, const QString& sep) {
  if (cart.isEmpty()) return {};
  return cart.split(LineSep(sep));
}
inline QStringList Parts(const QString& line, const QString& sep) { return line.split(PartSep(sep)); }
inline QStringList Fields(const QString& part, const QString& sep) { return part.split(sep); }

}  // namespace kiosk::cart_text
