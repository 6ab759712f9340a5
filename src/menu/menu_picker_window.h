#pragma once
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/widgets/boxes.h"
#include "common/widgets/form_base.h"
#include "common/widgets/touch.h"
#include "menu/picker_layout.h"
#include "reception/menu_picker.h"

class QEventLoop;

namespace kiosk {

// A menu tile: its background picture, the menu picture, name and price;
// a touch anywhere on it counts as a touch of the tile.
class MenuTile : public TouchControl {
 public:
  explicit MenuTile(QWidget* parent);
  void setPicture(const QPixmap& p);
  const QPixmap& picture() const { return picture_; }
  ImageBox* 메뉴사진;
  Panel3D* 메뉴이름;
  Panel3D* 가격;
  QString tag;  // menu code; "" for a blank tile

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

// A cart row with its eight labels.
class CartRowBox : public PictureBox {
 public:
  explicit CartRowBox(QWidget* parent);
  TouchLabel *SetSerial, *SetMenuName, *SetPrice, *SetOptionMenu, *SetNum_Sub, *SetNum, *SetNum_Add, *Set_Delete;
  QString numTag;  // the line's unit price
};

// The menu picker of one layout: frmMenuSelectMain (1024 x 768) or
// frmMenuSelectMainB (1080 x 960). Built once, hidden between visits.
class MenuSelectWindow : public FormBase, public MenuPicker {
 public:
  explicit MenuSelectWindow(bool wide);
  ~MenuSelectWindow() override;

  // Sent as the catalogue request's checktypes; no opener sets it.
  QString m_Caller;

  // Shows the window and returns once it has hidden itself.
  void ShowModal() override;

  void Form_Activate() override;
  void CmdLabel_Click(int index);
  void CmdLabel_DblClick(int index);
  void Timer3_Timer();
  void Show_MainMenu(const QString& category, int direction);
  void Show_Menu(const QString& category, int direction);
  void 대분류_Click(int index);
  void picMenu_Click(int index);
  bool Draw_Order();
  bool ReGen_Order(int index);
  void Set_Delete_Click(int index);
  void SetNum_Sub_Click(int index);
  void SetNum_Add_Click(int index);
  void lbl컨트롤정보_Click();
  // Price panels, row prices and the total's cover follow m_HidePrices.
  void ApplyPriceSetting();

  const PickerLayout& layout() const { return L; }
  // Width of a cart line's name in the list's font (tests replace it).
  std::function<int(const QString&)> measureName;

  // State of the visit (public for tests, as the other windows).
  QString m_Category;
  int32_t m_MenuPage = 0;
  bool m_Drawing = false;
  int32_t m_CloseTick = 0;
  QTimer Timer3;

  // Controls.
  std::array<Panel3D*, 5> 대분류{};
  std::array<TouchLabel*, 8> CmdLabel{};
  std::vector<MenuTile*> picMenu;
  TouchLabel* 페이지 = nullptr;
  ImageBox* img페이지 = nullptr;
  PictureBox* picBack = nullptr;
  PictureBox* picList = nullptr;
  std::vector<CartRowBox*> SetNum_Frame;
  TouchLabel* 주문수 = nullptr;
  TouchLabel* 주문금액 = nullptr;
  PictureBox* picCover = nullptr;
  TouchLabel* ssp타이머 = nullptr;
  PictureBox* picShadow = nullptr;
  TouchLabel* lbl컨트롤정보 = nullptr;  // 1080 x 960 only
  std::array<QPixmap, 3> imgList;      // normal tab, current tab, placeholder menu picture

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildControls();
  void PlaceOverMainWindow();
  void Close();
  void SetCountdownText(const QString& text);
  // Restarts the 30 seconds once the page is on the screen, so that they
  // count from when the guest can touch it, however long the drawing took.
  void RestartDeadlineWhenDrawn();
  void QuantityStep(int index, int delta);
  struct Named {
    QString name;
    int index;  // -1: not in a numbered set
    QWidget* widget;  // nullptr: a control without a place (timer, image list)
  };
  std::vector<Named> controls_;
  const PickerLayout& L;
  QEventLoop* loop_ = nullptr;
};

// Makes the two pickers the ones the main window opens (start-up).
void InstallMenuPickers();

// Built-in pictures of the picker (used when the skin has none).
QPixmap PickerTabPicture(const QSize& size, bool current);
QPixmap PickerPlaceholderPicture();

}  // namespace kiosk
