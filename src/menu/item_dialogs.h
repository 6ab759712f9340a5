#pragma once
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

#include "common/widgets/boxes.h"
#include "common/widgets/form_base.h"
#include "common/widgets/touch.h"
#include "menu/item_dialog_opener.h"
#include "menu/item_logic.h"

class QEventLoop;

namespace kiosk {

// What the picker that opens an item dialog lends it.
struct ItemDialogHost {
  QPoint pickerTopLeft;           // the current layout's picker
  QPixmap placeholder;            // the picker's placeholder picture (image 3)
  QString* pickerCart = nullptr;  // the picker's m_SELECTED; the add command appends to it
};

// A choice row of a check column: a box with a check mark and the choice
// name; each tap toggles it.
class CheckRow : public TouchControl {
 public:
  explicit CheckRow(QWidget* parent = nullptr);
  bool value() const { return value_; }
  void setValue(bool on);
  void setCaption(const QString& caption);
  const QString& caption() const { return caption_; }
  void setForeColor(const QColor& c);

 protected:
  void onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool value_ = false;
  QString caption_;
  QColor fore_{Qt::black};
};

// What both item dialogs share: the picture and texts, the quantity with its
// held-button repeat, the 30-second countdown, closing and the modal show.
// The opener owns the dialog and deletes it after ShowModal returns.
class ItemDialogBase : public FormBase {
 public:
  ~ItemDialogBase() override;

  QString m_SRL;       // the touched tile's menu code (not read here)
  QString m_메뉴IDX;   // the menu's row of m_MenuTable, in digits
  QString m_SELECTED;  // this dialog's cart line

  ImageBox* 메뉴사진 = nullptr;
  Panel3D* 메뉴이름 = nullptr;
  Panel3D* 메뉴구성 = nullptr;
  Panel3D* 메뉴설명 = nullptr;
  Panel3D* 메뉴가격 = nullptr;
  std::array<TouchLabel*, 2> SetNum_Add{};  // 0 minus, 1 plus
  TouchLabel* SetNum = nullptr;
  QString SetNumTag;  // the minimum quantity
  TouchLabel* ssp타이머 = nullptr;
  TouchLabel* Total = nullptr;
  std::array<TouchLabel*, 4> CmdLabel{};  // 0 cancel, 3 add (1, 2: scroll, option dialog only)
  QTimer Timer3;         // countdown, 500 ms
  QTimer AutoIncrement;  // held quantity button, 50 ms

  int32_t m_CloseTick = 0;
  AutoRepeat m_Repeat;

  virtual bool 금액합계() = 0;
  virtual void CmdLabel_Click(int index) = 0;

  void Timer3_Timer();
  void AutoIncrement_Timer();
  void SetNum_Add_Click(int k);
  void SetNum_Add_MouseDown(int k);
  void SetNum_Add_MouseUp(int k);

  // Shows the dialog modally; returns once it has been unloaded.
  void ShowModal();
  bool unloaded() const { return unloaded_; }

 protected:
  ItemDialogBase(const ItemDialogHost& opener, const QString& skinName, int width, int height, QPoint offset);
  void RestartDeadline();
  // The same once what the activation filled in is on the screen: the 30
  // seconds count from when the guest can touch it.
  void RestartDeadlineWhenDrawn();
  // Activation steps shared by both dialogs: picture, texts, quantity.
  void FillPictureAndTexts();
  // The add command's append to the picker's cart.
  void AppendToPicker();
  // Closing after cancel or add: waits 100 ms with window events running.
  void CloseAfterCommand(int index, bool restartDeadline);
  void Unload();
  const MenuRow* Row() const;

  ItemDialogHost opener_;
  bool filled_ = false;
  // Cancel or add has begun closing: every further command is ignored (a
  // second tap during the closing wait would otherwise add the line again).
  bool closing_ = false;

 private:
  QEventLoop* loop_ = nullptr;
  bool unloaded_ = false;
};

// The plain item dialog: a menu without option groups.
class PlainItemDialog : public ItemDialogBase {
 public:
  explicit PlainItemDialog(const ItemDialogHost& opener);

  std::array<PictureBox*, 2> picCover{};  // price covers (hide-prices setting)

  void Form_Activate() override;
  bool 금액합계() override;
  void CmdLabel_Click(int index) override;
};

// A group column of the option dialog: white, with its dotted separator.
class OptionColumn : public QWidget {
 public:
  OptionColumn(QWidget* parent, bool separator);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool separator_;
};

// The item dialog with up to five option groups side by side.
class OptionItemDialog : public ItemDialogBase {
 public:
  explicit OptionItemDialog(const ItemDialogHost& opener);

  struct Column {
    OptionColumn* picList = nullptr;
    TouchLabel* AddMenu_Title = nullptr;
    std::vector<Option3D*> AddMenu_Option;  // radio rows, row 0 from the start
    std::vector<CheckRow*> AddMenu_Check;   // check rows
    std::vector<Panel3D*> AddMenu_Price;    // price tags
    QString title;    // bare group title
    QString minText;  // minimum text as stored
    std::vector<int32_t> prices;  // each choice's stored price, as its tag shows it
  };
  std::array<Column, kOptionColumns> cols;
  QWidget* picBack = nullptr;
  TouchLabel* lbl선택갯수 = nullptr;
  bool m_MinOK = true;
  std::array<QString, kOptionColumns> m_Groups;

  void Form_Activate() override;
  bool Disp_AddMenu(const std::array<QString, kOptionColumns>& groups, int g);
  bool 금액합계() override;
  void CmdLabel_Click(int index) override;
  void AddMenu_Price_Click(int g, int i);

  bool laidOut(int g) const { return !cols[size_t(g)].AddMenu_Title->isHidden(); }
  bool oneOf(int g) const { return !cols[size_t(g)].AddMenu_Option[0]->isHidden(); }

 private:
  void AddRows(int g, int from, int to);
  void ChainColumns();
};

// The names the rest of the kiosk uses for the two dialogs.
using frmMenuSelectSubA = PlainItemDialog;
using frmMenuSelectSubB = OptionItemDialog;

// Opens the item dialog for the menu of row menuRow of m_MenuTable (the
// option dialog when wide, i.e. the menu has option groups), modally, and
// waits until it has closed. On add, its line is appended to `selected`;
// returns whether a line was added.
bool OpenItemDialog(int menuRow, const QString& srl, QString& selected, bool wide, const QPoint& pickerTopLeft = {},
                    const QPixmap& placeholder = {});

// The picker's item-dialog seam served by the two dialogs above.
class ItemDialogWindows final : public ItemDialogOpener {
 public:
  void Open(const ItemDialogCall& call, QString& cart) override;
};

// Installs ItemDialogWindows as the picker's opener (once, at start).
void InstallItemDialogs();

}  // namespace kiosk
