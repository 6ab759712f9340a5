/*
 * Keeps the one message-box service the kiosk calls through MessageBoxes(). Until SetMessageBoxes
 * installs another, a fallback prints each text to standard error, marking critical ones "[!]" and
 * warnings "[?]"; Information falls through to Plain, unmarked.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace kiosk {
namespace {
class StderrBoxes final : public MessageBoxService {
 public:
  void Critical(const QString& text, QWidget*) override { std::fprintf(stderr, "[!] %s\n", text.toUtf8().constData()); }
  void Plain(const QString& text, QWidget*) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
  void Warning(const QString& text, QWidget*) override { std::fprintf(stderr, "[?] %s\n", text.toUtf8().constData()); }
};
StderrBoxes g_default;
MessageBoxService* g_service = &g_default;
}  // namespace

MessageBoxService& MessageBoxes() { return *g_service; }
// A null argument selects the fallback, so MessageBoxes() always has a service.
void SetMessageBoxes(MessageBoxService* service) { g_service = service ? service : &g_default; }

}  // namespace kiosk
