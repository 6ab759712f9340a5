#pragma once
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/widgets/boxes.h"
#include "common/widgets/form_base.h"
#include "common/widgets/touch.h"
#include "main_window/main_layout.h"
#include "reception/order_panel.h"

namespace kiosk {

// The frame line around a cart row's quantity (a shape: outline only, no
// fill, takes no touch).
class ShapeBox : public QWidget {
 public:
  explicit ShapeBox(QWidget* parent = nullptr);
  void setLineColor(const QColor& c);
  QColor lineColor() const { return line_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor line_{Qt::black};
};

// The text a control carries besides its caption (the typed digits of the
// number display, a cart row's unit price).
QString Tag(const QWidget* control);
void SetTag(QWidget* control, const QString& tag);

// The main kiosk window: every guest screen as a child panel, in either
// layout. Controls keep the names and indices the rest of the program uses;
// an index that does not exist holds nullptr.
class MainWindow : public FormBase {
 public:
  // Builds the controls and runs the construction (Form_Load). attach runs
  // just before the construction: it wires the handlers and hooks of the
  // rest of the program (the guest's road), so the first reset is theirs.
  explicit MainWindow(const std::function<void(MainWindow&)>& attach = {});
  ~MainWindow() override;

  // Set by the code that shows the window; the next activation clears it.
  bool m_FirstActivated = false;

  // --- Window fields -------------------------------------------------------
  int32_t m_CurrentScreen = 0;  // 0 start, 1 keypad, 2 party size, 3 completion
  QString m_OpenTime, m_CloseTime, m_CloseTimeText;
  bool m_HoursRead = false;  // some reply has carried the opening hours
  int32_t m_PersonTypes = 0;
  int32_t m_WaitTableCount = 0;
  QString m_WaitText, m_WaitMenu;
  bool m_AskPartySize = false;
  int32_t m_CloseCountdown = 0;
  // Rest positions: row 0 Left, row 1 Top, by button index.
  std::array<std::array<int, 10>, 2> m_BtnRest{};
  std::array<std::array<int, 21>, 2> m_Btn2Rest{};
  std::array<std::array<int, 21>, 2> m_Btn3Rest{};

  // --- Controls ------------------------------------------------------------
  // Screens: 0 start, 1 keypad, 2 party size, 3 completion, 4 closed,
  // 5 dimmed backdrop, 6 notice.
  std::array<PictureBox*, 7> picFrame{};
  PictureBox* picFrameMenu = nullptr;  // order panel
  // Information area (window children).
  Panel3D* ssp안내멘트 = nullptr;
  Panel3D* ssp상호2 = nullptr;
  Panel3D* ssp예상대기시간_커버 = nullptr;
  std::array<TouchLabel*, 2> lbl현재대기팀수{};  // 0 window, 1 order panel
  std::array<TouchLabel*, 2> lbl예상대기시간{};
  QTimer Timer_Refresh;  // 15000 ms, from the first activation
  QTimer Timer_Closer;   // 1000 ms, completion countdown
  // Start screen.
  std::array<PictureBox*, 2> picBackCMD{};  // 0 in picFrame(0), 1 in picFrame(1)
  std::array<TouchLabel*, 2> lblConfig{};
  std::array<TouchLabel*, 4> lblTerminate{};  // 0, 1 corners; 2 closed screen; 3 notice
  ImageBox* picLogo = nullptr;
  std::array<Panel3D*, 1> BTN{};
  Panel3D* ssp상호 = nullptr;
  ImageBox* imp상호 = nullptr;
  // Keypad screen.
  std::array<Panel3D*, 2> lblPhone{};  // 0 keypad, 1 party-size screen
  std::array<TouchLabel*, 1> lblPhoneA{};
  std::array<Panel3D*, kKeyCount> BTN2{};
  TouchLabel* lbl개인정보 = nullptr;
  TouchLabel* lbl이용약관 = nullptr;
  std::array<ImageBox*, 3> Image1{};  // 0 and 2
  // Party-size screen.
  std::array<PictureBox*, 4> picFrame2{};  // 0 to 2 counters, 3 seating question
  std::array<Panel3D*, kCounterButtonCount> CMD3{};
  std::array<Option3D*, 2> opt합셕{};
  TouchLabel* lbl합석 = nullptr;
  std::array<Panel3D*, 3> CMD{};  // 2: home button
  std::array<Panel3D*, 2> BTN3{};  // 0 submit, 1 OK
  TouchLabel* lbl고객수T = nullptr;
  // Completion overlay.
  PictureBox* picFrame3 = nullptr;
  TouchLabel* lblWaitTitle = nullptr;
  Panel3D* lblWaitSCM = nullptr;
  TouchLabel* lblCount = nullptr;
  // Closed screen.
  TouchLabel* lb영업시간 = nullptr;
  // Order panel.
  std::array<PictureBox*, 1> picCover{};
  PictureBox* picBack = nullptr;
  OrderListView* picList = nullptr;
  std::array<PictureBox*, kCartRows> SetNum_Frame{};
  std::array<TouchLabel*, kCartRows> SetNum_Sub{};
  std::array<TouchLabel*, kCartRows> SetNum{};
  std::array<ShapeBox*, kCartRows> SetNum_Border{};
  std::array<TouchLabel*, kCartRows> SetNum_Add{};
  std::array<TouchLabel*, kCartRows> Set_Delete{};
  TouchLabel* lbl메뉴추가 = nullptr;
  TouchLabel* lbl주문금액 = nullptr;

  // Button pictures, numbered from 1 (b001 to b011 of the layout).
  const QPixmap& imgBtn(int number) const;
  int imgBtnCount() const { return int(imgBtn_.size()); }

  // --- Procedures ----------------------------------------------------------
  // The window's construction; false when a step ended it (logged).
  bool Form_Load();
  void Form_Activate() override;
  // The reset between guests; false when a step ended it (reported).
  bool Init_Form(bool bFull);
  // How many resets have begun: a procedure that lets window events in can
  // tell whether the guest it serves was reset under it.
  uint64_t Resets() const { return resets_; }

  // Decodes the logo ahead of its next draw (the download has written it).
  void PrefetchLogo() const;

  // Start button blinking (pictures 11 and 1 in turn).
  void SetStartButtonBlinking(bool on);
  bool StartButtonBlinking() const { return blink_.isActive(); }
  // One blink step, as the blink timer does it.
  void BlinkTick();

  // The layout the window is laid out in.
  const MainLayout& CurrentLayout() const { return *layout_; }

  // Builds cart row index (1 to kCartRows - 1) with the properties of row 0,
  // hidden; the construction builds them all.
  void CreateCartRow(int index);

  // The cart list: drawing, quantity and delete buttons, scrolling.
  bool Draw_Order() { return orderPanel_->Draw_Order(); }
  bool ReGen_Order(int i) { return orderPanel_->ReGen_Order(i); }
  void Set_Delete_Click(int i) { orderPanel_->Set_Delete_Click(i); }
  void SetNum_Sub_Click(int i) { orderPanel_->SetNum_Sub_Click(i); }
  void SetNum_Add_Click(int i) { orderPanel_->SetNum_Add_Click(i); }
  void Scroll_Order(int direction) { orderPanel_->Scroll_Order(direction); }
  void picList_MouseUp(double y) { orderPanel_->picList_MouseUp(y); }

  // --- Procedures of other parts of the program ---------------------------
  // The reception settings and waiting figures, the opening hours and the
  // timers' work are supplied by the reception code; until it is attached
  // they do nothing and report success.
  std::function<bool()> onLoadSetting;
  std::function<bool()> onLoadOpeningHours;
  std::function<void()> onRefreshTick;
  std::function<void()> onCloserTick;
  bool Load_Setting();
  bool Load_매장운영시간();

  // --- Staff corners and auxiliary commands -------------------------------
  // Settings (index other than 0) behind the PIN pad; index 0 does nothing.
  void lblConfig_Click(int Index);
  void picLogo_Click();
  // 0, 1: end the program behind the PIN pad; 2: hide the closed screen
  // (only while the opening-hours gate is on); 3: hide the notice screen.
  void lblTerminate_Click(int Index);
  // The menu picker of the layout, opened again from the order panel.
  void lbl메뉴추가_Click();
  // The privacy and terms pages in the system browser.
  void lbl개인정보_Click();
  void lbl이용약관_Click();
  void opt합셕_MouseDown(int Index);
  void opt합셕_MouseUp(int Index);
  // The dimmed backdrop around modal windows (1080 x 960 layout only).
  void ShowBackdrop();
  void HideBackdrop();
  void Timer_Refresh_Timer();
  void Timer_Closer_Timer();

 protected:
  // A press on the window's own surface drags the window.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void WireStaffCorners();
  void ApplyDesignLooks();
  // Step 8 of the reset: places and skins every screen for the layout.
  void ApplyLayout(const MainLayout& l);
  void PlaceWindow(const MainLayout& l);
  void LoadButtonPictures(const QStringList& files);
  // A skin file of the skin folder, when it exists as a file.
  bool SkinExists(const QString& file) const;
  QPixmap Skin(const QString& file) const;
  // A picture file of the skin folder, decoded again only when the file
  // changed since it was last read.
  QPixmap SkinPicture(const QString& path) const;

  const MainLayout* layout_;
  std::unique_ptr<OrderPanel> orderPanel_;
  std::vector<QPixmap> imgBtn_;
  struct Decoded {
    QDateTime modified;
    qint64 size = 0;
    QPixmap picture;
  };
  mutable std::map<QString, Decoded> decoded_;
  QWidget* seatingChoices_ = nullptr;
  QTimer blink_;
  bool blinkOn_ = false;
  uint64_t resets_ = 0;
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
