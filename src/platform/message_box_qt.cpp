#include "platform/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/message_box.h"

namespace kiosk {
namespace {

class DialogBoxes final : public MessageBoxService {
 public:
  void Critical(const QString& text) override { Show(QMessageBox::Critical, text); }
  void Plain(const QString& text) override { Show(QMessageBox::NoIcon, text); }
  void Warning(const QString& text) override { Show(QMessageBox::Warning, text); }
  void Information(const QString& text) override { Show(QMessageBox::Information, text); }

 private:
  static void Show(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
};

}  // namespace

void InstallMessageBoxes() {
  static DialogBoxes boxes;
  SetMessageBoxes(&boxes);
}

}  // namespace kiosk
