#include <QApplication>

#include "common/widgets/fonts.h"
#include "menu/item_dialogs.h"
#include "menu/menu_picker_window.h"
#include "platform/message_box_qt.h"
#include "startup/main_entry.h"

int main(int argc, char** argv) {
  // Layout pixels are device pixels.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  kiosk::BoundThreadMemory();
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("뮤타르노"));
  kiosk::InstallDefaultFont();
  kiosk::InstallMessageBoxes();
  // The real pickers and their item dialogs; tests of Main install their own makers.
  kiosk::InstallMenuPickers();
  kiosk::InstallItemDialogs();
  if (!kiosk::Main()) return 0;
  const int code = QApplication::exec();
  kiosk::SetMenuPickerMaker({});  // the pickers are windows: gone before the application
  kiosk::DestroyAllForms();
  return code;
}
