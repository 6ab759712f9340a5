#pragma once
#include <string>
#include <vector>

namespace kiosk::test {

// A plain client of an X display, for tests of the real program under a
// virtual X server: what the display shows, keys sent to a window, and
// taps of the pointer as a touch screen makes them (XTest).
// (Kept apart from Qt's headers: Xlib's macros clash with them.)
class XClient {
 public:
  struct TopWindow {
    unsigned long id = 0;
    std::string name;  // _NET_WM_NAME, UTF-8
    int x = 0, y = 0;  // on the screen (no window manager: the root's own child)
    int width = 0, height = 0;
    long pid = 0;  // _NET_WM_PID: the process that made it (0 when not set)
  };

  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool ok() const { return display_ != nullptr; }
  // The top-level windows that are mapped and viewable.
  std::vector<TopWindow> Windows();
  // A press and release of Return, sent to the window.
  void PressReturn(unsigned long window);
  // A press and release of the first button at a point of the screen, as
  // the X server's own input (the program cannot tell it from a touch).
  bool Tap(int x, int y);
  // The colour (0xRRGGBB) the screen shows at a point; -1 when it cannot be read.
  long Pixel(int x, int y);

 private:
  void* display_ = nullptr;
};

}  // namespace kiosk::test
