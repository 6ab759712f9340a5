// login_window_start <program folder> [--rss]: the kiosk's own start-up up to
// the login window's first paint (Main exactly as the program runs it).
#include "common/widgets/fonts.h"
#include "first_paint.h"
#include "platform/message_box_qt.h"
#include "platform/program_folder.h"
#include "startup/frm_login.h"
#include "startup/main_entry.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  kiosk::BoundThreadMemory();  // as the program's main does
  QApplication app(argc, argv);
  kiosk::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
  kiosk::InstallDefaultFont();
  kiosk::InstallMessageBoxes();
  if (!kiosk::Main()) return 1;
  FirstPaint watch(&kiosk::LoginForm(), argc > 2 && QByteArray(argv[2]) == "--rss");
  const int code = QApplication::exec();
  kiosk::DestroyAllForms();
  return code;
}
