#pragma once
#include <QStringList>
#include <array>
#include <cstdint>

#include "common/widgets/form_base.h"

class QLabel;
class QLineEdit;

namespace kiosk {

class Panel3D;
class PictureBox;
class Ribbon3D;
class TouchLabel;

// The store login window, the first window of every run: 450 x 515, no
// border, rounded corners. It logs in to the store's web service, fixes the
// run's login values, keeps the saved login record, and opens the main
// window.
class LoginWindow : public FormBase {
 public:
  // Loads the window (Form_Load).
  LoginWindow();

  // Set by the opener before showing; the first activation clears it.
  bool m_FirstActivated = false;

  // Controls (the names are the controls' object names as well).
  QLineEdit* ID = nullptr;
  QLineEdit* PW = nullptr;
  std::array<Ribbon3D*, 2> chkLoadValue{};  // 0 remember, 1 automatic login
  TouchLabel* lblLogin = nullptr;
  QLabel* lbl앱이름 = nullptr;
  PictureBox* picWait = nullptr;
  Panel3D* imgWait = nullptr;

  void Form_Load();
  void Form_Activate() override;
  // Enter handling; KeyAscii set to 0 swallows the key.
  void Form_KeyPress(int& KeyAscii);
  void chkLoadValue_Click(int Index);
  // The login command.
  void lblLogin_Click();
  // Sends key strokes ("{TAB}" or plain characters) to the focused control;
  // with wait, they are handled before it returns. Failures are ignored.
  void SendKeysShell(const QString& keys, bool wait);

  const QStringList& LoginRecord() const { return m_LoginRecord; }
  int32_t FailCount() const { return m_FailCount; }
  // The button is uncovered and takes the login command.
  bool LoginAvailable() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetLoginAvailable(bool on);
  QStringList m_LoginRecord;
  int32_t m_FailCount = 0;
};
using frmLogin = LoginWindow;

// The login window of the run, loaded on first use.
LoginWindow& LoginForm();
bool LoginFormLoaded();
// Hidden at once, deleted when the event loop next runs.
void UnloadLoginForm();
// Deleted at once (the program's end, tests).
void DestroyLoginForm();

// The message texts of the login.
namespace 로그인문구 {
inline constexpr char16_t 실패[] = u"로그인에 실패했습니다.";
inline constexpr char16_t 세번실패[] = u"로그인에 3번 실패하여 종료합니다.";
}  // namespace 로그인문구

}  // namespace kiosk
