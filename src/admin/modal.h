#pragma once
#include <functional>

class QWidget;

namespace kiosk {

// Shows the window modal over the others and returns once it is hidden or
// gone; the main window's timers keep running meanwhile.
void ShowModal(QWidget& window);

// Tests: called with the shown window in place of the nested event loop;
// ShowModal returns when the driver returns. nullptr restores the loop.
void SetModalDriver(std::function<void(QWidget&)> driver);

// The place of the staff's 1024 x 768 windows: centred over the 1080 x 960
// main window or at its corner under dual-monitor use, else centred on the
// screen.
void PlaceStaffWindow(QWidget& window);

}  // namespace kiosk
