#include "platform/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/message_box.h"

namespace kiosk {
namespace {

class DialogBoxes final : public MessageBoxService {
 public:
  void Critical(const QString& text, QWidget* owner) override { Show(QMessageBox::Critical, text, owner); }
  void Plain(const QString& text, QWidget* owner) override { Show(QMessageBox::NoIcon, text, owner); }
  void Warning(const QString& text, QWidget* owner) override { Show(QMessageBox::Warning, text, owner); }
  void Information(const QString& text, QWidget* owner) override { Show(QMessageBox::Information, text, owner); }

 private:
  static void Show(QMessageBox::Icon icon, const QString& text, QWidget* owner) {
    QWidget* parent = owner ? owner->window() : QApplication::activeWindow();
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // Qt does not count tool windows as open: a box without a parent closing
    // over them would look like the last window closing and end the event
    // loop. Only the program decides when it ends.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
  }
};

}  // namespace

void InstallMessageBoxes() {
  static DialogBoxes boxes;
  SetMessageBoxes(&boxes);
}

}  // namespace kiosk
