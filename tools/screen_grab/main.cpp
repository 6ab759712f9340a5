// screen_grab <file.png>: saves what the X display ($DISPLAY) shows of its
// windows, for the demo's screenshots under Xvfb: the part of the screen that
// the mapped top-level windows cover (the whole screen when none is mapped).
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace {

// The bounding box of the mapped children of the root window. Without a
// window manager these are the programs' own windows.
QRect MappedWindows(xcb_connection_t* c, xcb_window_t root) {
  QRect box;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return box;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    std::free(a);
    if (!shown) continue;
    if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr)) {
      box |= QRect(g->x, g->y, g->width, g->height);
      std::free(g);
    }
  }
  std::free(tree);
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screen_grab <file.png>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  QRect area = screen->geometry();
  int number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &number);
  if (c && !xcb_connection_has_error(c)) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) {
      const QRect windows = MappedWindows(c, it.data->root) & area;
      if (!windows.isEmpty()) area = windows;
    }
  }
  if (c) xcb_disconnect(c);
  const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
