/*
 * Error lines go to the general log first and then to one optional watcher, which is kept in a
 * function-local static.
 */
#include "common/util_lib.h"

#include "common/log.h"
#include "platform/codepage.h"

namespace kiosk {
namespace {
// The watcher is built on first use, so setting it never depends on the order in which globals are
// constructed.
std::function<void(const QString&)>& Observer() {
  static std::function<void(const QString&)> f;
  return f;
}
}  // namespace

void UtilLib::ErrorSink(const QString& line, int, int) {
  WriteLog(line, QString());
  if (Observer()) Observer()(line);
}

QString UtilLib::CutAtNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? text : text.left(nul);
}

int UtilLib::AnsiByteWidth(const QString& text) { return AnsiLength(text); }

void UtilLib::SetObserver(std::function<void(const QString&)> observer) { Observer() = std::move(observer); }

}  // namespace kiosk
