#pragma once
#include <string>
#include <vector>

namespace kiosk::test {

// A plain client of an X display, for tests of the real program under a
// virtual X server: what the display shows, and keys sent to a window.
// (Kept apart from Qt's headers: Xlib's macros clash with them.)
class XClient {
 public:
  struct TopWindow {
    unsigned long id = 0;
    std::string name;  // _NET_WM_NAME, UTF-8
    int x = 0, y = 0;  // on the screen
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
  // A tap of the first mouse button at (x, y) on the screen, as the X server
  // takes one from a device (XTEST): the window under it gets it when it
  // next reads its events.
  void Tap(int x, int y);

 private:
  void* display_ = nullptr;
};

}  // namespace kiosk::test
