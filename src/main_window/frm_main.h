#pragma once
#include "common/widgets/form_base.h"

namespace kiosk {

// The main kiosk window. For now it only exists: it is loaded and shown by
// the store login and logs its activations; its screens come later.
class MainWindow : public FormBase {
 public:
  MainWindow();
  // Set by the code that shows the window; the next activation clears it.
  bool m_FirstActivated = false;

  void Form_Load();
  void Form_Activate() override;
};
using frmMain = MainWindow;

// The window of the run, loaded on first use.
MainWindow& MainForm();
bool MainFormLoaded();
// Hidden at once, deleted when the event loop next runs.
void UnloadMainForm();
// Deleted at once (the program's end, tests).
void DestroyMainForm();

}  // namespace kiosk
