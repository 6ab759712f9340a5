#pragma once
// A guest's touches on the kiosk's own windows, in the same process: what
// the demo's scripted guest and the catalogue benchmark share.
#include <QString>
#include <functional>

class QWidget;

namespace kiosk {
class MainWindow;

namespace guest {

// A tap at the control's centre, through its window (press, release), then
// `paceMs` of window events: a person's pace, and the repaint.
void Tap(QWidget& window, QWidget* control, int paceMs = 60);

// Types the account into the login window and taps its login key; true when
// the main window is then loaded. The login window must be showing.
bool LogIn(const QString& id, const QString& password);

// From the start screen: the start key, then each digit on the keypad.
void EnterNumber(MainWindow& w, const QString& digits);

// The key that ends the keypad: the menu key on the pre-order road.
QWidget* KeypadEnd(MainWindow& w);

// Runs `step` inside the next modal window's own loop, once that window is
// shown on screen (a modal window's showing returns only when it closes, so
// its steps must be queued before the tap that opens it). `step` gets the
// window; nothing runs when none appears within `seconds`.
void WhenModalShows(std::function<void(QWidget&)> step, int seconds = 20);

}  // namespace guest
}  // namespace kiosk
