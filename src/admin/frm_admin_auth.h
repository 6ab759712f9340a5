#pragma once
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>

#include "common/widgets/form_base.h"

namespace kiosk {

class Panel3D;

// The administrator PIN pad: a modal keypad in front of the settings window
// (caller "설정") and the program's end (caller "종료"). The PIN is the store
// account's password (m_AdminPIN); it is never shown, only one "●" per digit.
// Built afresh for every use.
class AdminPinPad : public FormBase {
 public:
  AdminPinPad();
  ~AdminPinPad() override;

  // Set by the opener before every showing.
  bool m_FirstActivated = false;
  QString m_Caller;

  // Controls.
  Panel3D* ssp남은시간 = nullptr;
  Panel3D* ssp인증메시지 = nullptr;
  std::array<Panel3D*, 1> sspRegNum{};
  std::array<Panel3D*, 15> CMD{};
  QTimer Close_Timer;  // 500 ms, the exit pad's idle time-out

  // Handlers (tests call them directly).
  void Form_Load();
  void Form_Activate() override;
  void CMD_Click(int Index);
  void CMD_DblClick(int Index);
  void CMD_MouseDown(int Index);
  void CMD_MouseUp(int Index);
  void Close_Timer_Timer();

  // The state of the entry: its length and whether it matches (the digits
  // themselves are not handed out).
  int EntryLength() const { return int(entry_.size()); }
  bool Matched() const { return match_; }
  QPoint KeyRest(int Index) const { return m_KeyRest.at(size_t(Index)); }

  // The fixed background picture with the pad's texts.
  static QImage BackgroundPicture();

 private:
  void Refresh();
  void RestartIdle();
  void ClosePad();
  void StopCompanion();
  QString entry_;
  bool match_ = false;
  std::array<QPoint, 15> m_KeyRest{};
  int32_t m_LastKeyTick = 0;
  std::array<QPixmap, 4> keyPictures_{};  // c027 .. c030
};
using frm관리자인증 = AdminPinPad;

namespace 인증 {
inline constexpr char16_t 설정[] = u"설정";
inline constexpr char16_t 종료[] = u"종료";
inline constexpr char16_t 인증되었습니다[] = u"인증되었습니다.";
}  // namespace 인증

}  // namespace kiosk
