/*
 * Talks Xlib to one display, opened by the constructor, held as an opaque pointer and closed by
 * the destructor. Windows lists the root's direct children that are viewable, with their geometry
 * and their _NET_WM_NAME and _NET_WM_PID properties; PressReturn sends synthetic key events to one
 * window; Tap drives the pointer through the XTest extension; Pixel reads one pixel of the root
 * window. When the display did not open, each call does nothing or returns empty, false or -1.
 */
#include "support/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kiosk::test {
namespace {
Display* Of(void* d) { return static_cast<Display*>(d); }
// A window can go between listing and asking about it: Xlib's own handler
// would end the test program.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  // The handler is process-wide: it covers every display and stays in place after this client is
  // gone.
  XSetErrorHandler(IgnoreErrors);
}

XClient::~XClient() {
  if (display_) XCloseDisplay(Of(display_));
}

std::vector<XClient::TopWindow> XClient::Windows() {
  std::vector<TopWindow> result;
  if (!display_) return result;
  Display* d = Of(display_);
  Window root = DefaultRootWindow(d), parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // root serves as both the window queried and a return slot, which gets the same root back.
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return result;
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom netPid = XInternAtom(d, "_NET_WM_PID", False);
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a{};
    // A child that vanished since the list makes this call fail, and it is skipped.
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    TopWindow w;
    w.id = children[i];
    w.x = a.x;
    w.y = a.y;
    w.width = a.width;
    w.height = a.height;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so at most 4096 bytes of the name are read and a longer one
    // is cut.
    if (XGetWindowProperty(d, children[i], netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      w.name.assign(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    // data is cleared so a failed pid request is not mistaken for the name's buffer, which was
    // already freed.
    data = nullptr;
    if (XGetWindowProperty(d, children[i], netPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      // Xlib hands 32-bit properties over as longs.
      if (format == 32 && items == 1) w.pid = *reinterpret_cast<const long*>(data);
      XFree(data);
    }
    result.push_back(w);
  }
  if (children) XFree(children);
  return result;
}

void XClient::PressReturn(unsigned long window) {
  if (!display_) return;
  Display* d = Of(display_);
  XKeyEvent e{};
  e.display = d;
  e.window = window;
  e.root = DefaultRootWindow(d);
  e.subwindow = None;
  e.time = CurrentTime;
  e.x = e.y = e.x_root = e.y_root = 1;
  e.same_screen = True;
  e.keycode = XKeysymToKeycode(d, XK_Return);
  e.type = KeyPress;
  // XSendEvent marks these events as sent, so a program can tell them from real typing, unlike
  // Tap's.
  XSendEvent(d, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  e.type = KeyRelease;
  XSendEvent(d, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
  // Without a flush the events could wait in Xlib's buffer.
  XFlush(d);
}

bool XClient::Tap(int x, int y) {
  if (!display_) return false;
  Display* d = Of(display_);
  int event = 0, error = 0, major = 0, minor = 0;
  // Without XTest nothing is sent and false is returned.
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) return false;
  // Motion comes first so the press lands at x, y; CurrentTime here means no delay.
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  // XSync waits until the server has handled the events, so they are in its queue when Tap
  // returns.
  XSync(d, False);
  return true;
}

long XClient::Pixel(int x, int y) {
  if (!display_) return -1;
  Display* d = Of(display_);
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  // Only the low 24 bits are kept, which give 0xRRGGBB on a 24-bit TrueColor screen such as the
  // virtual display's.
  const long pixel = long(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return pixel;
}

}  // namespace kiosk::test
