/*
 * Drives the kiosk's own windows in process as a guest would. Tap clicks a control's centre
 * through its top-level window's handle and then processes events. LogIn, EnterNumber and
 * KeypadEnd are built on Tap. WhenModalShows polls every 20 ms for a newly exposed modal window.
 */
#include "guest_steps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "main_window/frm_main.h"
#include "startup/frm_login.h"

namespace kiosk::guest {

void Tap(QWidget& window, QWidget* control, int paceMs) {
  // The control must be inside window, since its centre is mapped into that window's coordinates.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, control->mapTo(&window, control->rect().center()));
  if (paceMs > 0) QTest::qWait(paceMs);
}

bool LogIn(const QString& id, const QString& password) {
  LoginWindow& login = LoginForm();
  if (!QTest::qWaitForWindowExposed(&login)) return false;
  // Without a window manager the first activation comes after a wait.
  for (int i = 0; i < 100 && login.m_FirstActivated; ++i) QTest::qWait(50);
  login.ID->setText(id);
  login.PW->setText(password);
  Tap(login, login.lblLogin, 0);
  return MainFormLoaded();
}

void EnterNumber(MainWindow& w, const QString& digits) {
  Tap(w, w.BTN[0]);
  for (QChar c : digits) Tap(w, w.BTN2[size_t(c.digitValue())]);
}

// Key 14 when it is visible, otherwise key 13.
QWidget* KeypadEnd(MainWindow& w) { return w.BTN2[w.BTN2[14]->isVisibleTo(&w) ? 14 : 13]; }

void WhenModalShows(std::function<void(QWidget&)> step, int seconds) {
  // The window that is modal now (none, or the one the tap is made in).
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto* poll = new QTimer;
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  poll->setInterval(20);
  // The timer has no parent and removes itself with deleteLater on either outcome.
  QObject::connect(poll, &QTimer::timeout, [poll, before, waited, seconds, step = std::move(step)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != before && modal->isVisible() && modal->windowHandle() &&
        modal->windowHandle()->isExposed()) {
      poll->stop();
      poll->deleteLater();
      const auto run = step;  // outlives the timer's closure
      run(*modal);
    } else if (waited->elapsed() > seconds * 1000) {
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start();
}

}  // namespace kiosk::guest
