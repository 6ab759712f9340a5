#pragma once
#include <QString>
#include <array>

#include "admin/settings_values.h"
#include "common/widgets/form_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace kiosk {

class Option3D;
class Panel3D;
class PictureBox;
class TouchLabel;

// The staff's editor of the configuration file, 1024 x 768, borderless.
// Loading it reads the file into its controls (and writes the defaults of
// empty companion keys); the close area writes every key back, puts the new
// display settings into effect, restarts the companion program under
// dual-monitor use and unloads the window.
class SettingsWindow : public FormBase {
 public:
  SettingsWindow();  // runs Form_Load

  // Controls.
  std::array<PictureBox*, 7> picBack{};
  QPlainTextEdit* 안내멘트 = nullptr;
  QPlainTextEdit* 호출멘트 = nullptr;
  QPlainTextEdit* 호출하단문구 = nullptr;
  QPlainTextEdit* 호출문구 = nullptr;
  QPlainTextEdit* 알림멘트 = nullptr;
  QPlainTextEdit* 꼬리말 = nullptr;
  QLabel* 꼬리말길이 = nullptr;
  QCheckBox* 뮤타르노_버튼_블링킹 = nullptr;
  QCheckBox* 단가사용안함 = nullptr;
  QCheckBox* chkUseLogo = nullptr;
  QCheckBox* chkUseDualMonitor = nullptr;
  QLineEdit* LeftC = nullptr;
  QLineEdit* TopC = nullptr;
  QLineEdit* LeftO = nullptr;
  QLineEdit* TopO = nullptr;
  std::array<Option3D*, 2> opt화면크기{};
  QComboBox* Combo1 = nullptr;
  QComboBox* Combo2 = nullptr;
  QComboBox* Combo3 = nullptr;
  QComboBox* Combo4 = nullptr;
  QSlider* Slider1 = nullptr;
  QCheckBox* 접수증출력 = nullptr;
  QCheckBox* 예상대기시간출력 = nullptr;
  QCheckBox* 상품확대 = nullptr;
  QCheckBox* 꼬리말확대 = nullptr;
  QCheckBox* 주문서출력 = nullptr;
  std::array<QLineEdit*, 4> prnName{};
  std::array<QComboBox*, 4> prnPort{};
  QComboBox* prnConnSpeed = nullptr;
  QPushButton* cmd서버이미지_불러오기 = nullptr;
  TouchLabel* lblTerminate = nullptr;
  PictureBox* picWait = nullptr;
  Panel3D* imgWait = nullptr;

  // Handlers.
  void Form_Load();
  void Form_Activate() override;
  void lblTerminate_Click();
  void Slider1_Change();
  void 꼬리말_Change();
  void cmd서버이미지_불러오기_Click();

  // The controls as values, and back.
  SettingsValues Values() const;
  void Show(const SettingsValues& v);

  // The close steps ran: the opener unloads the window.
  bool Closed() const { return closed_; }

 private:
  void BuildControls();
  bool closed_ = false;
  bool loading_ = false;
};
using frmSetting = SettingsWindow;

// The settings window of the main window's settings corner: loaded there
// before the PIN is asked and kept, hidden, after a refused PIN.
SettingsWindow& LoadSettingsWindow();
SettingsWindow* LoadedSettingsWindow();
// Deleted (never from inside its own handlers).
void UnloadSettingsWindow();

}  // namespace kiosk
