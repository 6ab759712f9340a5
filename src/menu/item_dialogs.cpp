/*
 * Builds the two modal item dialogs a menu picker opens for one menu: a plain one with a quantity,
 * and one that adds columns of option groups. ItemDialogBase places the window beside the picker
 * and loads its skin. It runs a countdown (Timer3) that unloads the window at the deadline and an
 * auto-repeat timer (AutoIncrement) for held quantity buttons, and it fills the picture and texts
 * from the m_MenuTable row named by m_메뉴IDX. After every change, 금액합계 rebuilds the total and the
 * cart line m_SELECTED with BuildItemLine; the add command appends that line to the picker's cart
 * before closing. OpenItemDialog runs a dialog in its own event loop and reports whether the cart
 * changed, and InstallItemDialogs makes this the installed opener.
 */
#include "menu/item_dialogs.h"

#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <memory>

#include "common/errors.h"
#include "common/files.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/widgets/fonts.h"
#include "common/widgets/picture_requests.h"
#include "common/widgets/pictures.h"
#include "menu/item_dialog_layout.h"
#include "menu/menu_table.h"
#include "platform/message_box.h"

namespace kiosk {
namespace {

namespace L = item_layout;

const QString kFace = QStringLiteral("Mapo당인리발전소");
const QString kTotalFace = QStringLiteral("여기어때 잘난체");

// Boxes are in the parent's coordinates.
void Place(QWidget* w, const L::Box& b) { w->setGeometry(b.left, b.top, b.width, b.height); }

// Failing steps of these handlers are skipped without a word.
Steps Quiet(const char* procedure, ErrorPolicy::Then then) {
  return Steps(QStringLiteral("frmMenuSelectSub"), QString::fromUtf8(procedure), ErrorPolicy::Silent(then));
}

// A flat white panel with text left-aligned and vertically centred. The pressed colour is white
// too, so a touch shows no change.
Panel3D* TextPanel(QWidget* parent, const L::Box& b, double points, bool bold) {
  auto* p = new Panel3D(parent);
  Place(p, b);
  p->setFont(DesignFont(kFace, points, bold));
  p->setBevel(Panel3D::Bevel::None);
  p->setBackColor(Qt::white);
  p->setPressedBackColor(Qt::white);
  p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return p;
}

TouchLabel* Label(QWidget* parent, const L::Box& b, const QFont& font, const QColor& fore, Qt::Alignment a) {
  auto* t = new TouchLabel(parent);
  Place(t, b);
  t->setFont(font);
  t->setForeColor(fore);
  t->setAlignment(a);
  return t;
}

// A bare touch area with no font or colour; the button face comes from the skin beneath it.
TouchLabel* TouchArea(QWidget* parent, const L::Box& b) {
  auto* t = new TouchLabel(parent);
  Place(t, b);
  return t;
}

}  // namespace

// --- CheckRow ---------------------------------------------------------------

CheckRow::CheckRow(QWidget* parent) : TouchControl(parent) {}

// Each setter only stores the value and schedules a repaint.
void CheckRow::setValue(bool on) {
  value_ = on;
  update();
}

void CheckRow::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void CheckRow::setForeColor(const QColor& c) {
  fore_ = c;
  update();
}

// A tap toggles the check.
void CheckRow::onTap() { setValue(!value_); }

// The box side is min(height - 4, 22); a 36-pixel row gives 22, placed 4 px in and (36 - 22) / 2 =
// 7 px down. The tick is drawn at fractions of that side, and the caption starts d + 10 = 32 px
// from the left.
void CheckRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, Qt::white);
  const int d = qMin(r.height() - 4, 22);
  const QRect box(r.x() + 4, r.y() + (r.height() - d) / 2, d, d);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x9A, 0x90, 0x88), 2));
  p.setBrush(value_ ? QColor(0xE8, 0x6A, 0x1E) : QColor(Qt::white));
  p.drawRoundedRect(box, 3, 3);
  if (value_) {
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF a(box.left() + d * 0.22, box.top() + d * 0.52), b(box.left() + d * 0.43, box.top() + d * 0.72),
        c(box.left() + d * 0.8, box.top() + d * 0.3);
    p.drawPolyline(std::array<QPointF, 3>{a, b, c}.data(), 3);
  }
  p.setFont(font());
  p.setPen(fore_);
  p.drawText(r.adjusted(d + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption_);
}

// --- ItemDialogBase ---------------------------------------------------------

ItemDialogBase::ItemDialogBase(const ItemDialogHost& opener, const QString& skinName, int width, int height,
                               QPoint offset)
    : FormBase(Qt::Window | Qt::FramelessWindowHint | Qt::Tool), opener_(opener) {
  // Construction runs the Form_Load steps 1 and 2; each subclass continues the numbering from 3.
  setBackColor(Qt::white);
  Timer3.setInterval(kCountdownTickMs);
  AutoIncrement.setInterval(kAutoRepeatTickMs);
  QObject::connect(&Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
  QObject::connect(&AutoIncrement, &QTimer::timeout, this, [this] { AutoIncrement_Timer(); });
  Steps s = Quiet("Form_Load", ErrorPolicy::Then::Continue);
  s(1, [&] {
    resize(width, height);
    // The window sits at the picker's top-left corner plus the layout's offset.
    move(opener_.pickerTopLeft + offset);
  });
  s(2, [&] {
    const QString skin = QDir(G.m_SkinPath).filePath(skinName);
    // The skin is applied only when its file exists, otherwise the background stays white.
    if (FileExists(skin)) setBackgroundPicture(SkinImage(skin));
  });
}

ItemDialogBase::~ItemDialogBase() = default;

// The row comes from the decimal text in m_메뉴IDX. An index below 0 or past the table's end raises
// a Subscript error instead of returning.
const MenuRow* ItemDialogBase::Row() const {
  const int row = ToLong(m_메뉴IDX);
  if (row < 0 || row >= m_MenuTable.RowCount()) Raise(eno::Subscript, QStringLiteral("Subscript out of range"));
  return &m_MenuTable.rows[size_t(row)];
}

// The close tick is set kItemDialogDeadlineMs after the current tick count, and Timer3 compares
// against it.
void ItemDialogBase::RestartDeadline() { m_CloseTick = DeadlineAfter(TickCount(), kItemDialogDeadlineMs); }

void ItemDialogBase::RestartDeadlineWhenDrawn() {
  // The repaint comes first so that the deadline is counted from after the window has been drawn.
  if (isVisible()) repaint();
  RestartDeadline();
}

void ItemDialogBase::FillPictureAndTexts() {
  Steps s = Quiet("Form_Activate", ErrorPolicy::Then::Continue);
  s(1, [&] {
    // Drawn once decoded; until then, and for a file that is missing or no
    // picture, the placeholder.
    const QString name = MenuPictureName(Row()->at(메뉴열::num));
    ShowPicture(*메뉴사진, name.isEmpty() ? QString() : QDir(G.m_MenuImagePath).filePath(name), false,
                &opener_.placeholder);
  });
  s(2, [&] {
    const MenuRow& r = *Row();
    메뉴이름->setCaption(r[메뉴열::title]);
    메뉴구성->setCaption(r[메뉴열::infotext1]);
    메뉴설명->setCaption(r[메뉴열::infotext2]);
    메뉴가격->setCaption(PriceText(r[메뉴열::price]));
  });
  s(3, [&] {
    // The quantity restarts at 1, and its tag holds the same value for ItemQuantityStep.
    SetNum->setCaption(QStringLiteral("1"));
    SetNumTag = QStringLiteral("1");
  });
}

void ItemDialogBase::Timer3_Timer() {
  Steps s = Quiet("Timer3_Timer", ErrorPolicy::Then::Continue);
  const int32_t remaining = Remaining(m_CloseTick, TickCount());
  // A negative remainder means the deadline passed, so the countdown stops and the window unloads
  // without adding anything.
  if (remaining < 0) {
    s(1, [&] { Timer3.stop(); });
    s(2, [&] { Unload(); });
    return;
  }
  s(3, [&] {
    const QString text = CountdownText(remaining);
    // The caption is reassigned only when the text differs, which avoids a redraw on each tick.
    if (ssp타이머->caption() != text) ssp타이머->setCaption(text);
  });
}

void ItemDialogBase::SetNum_Add_Click(int k) {
  Steps s = Quiet("SetNum_Add_Click", ErrorPolicy::Then::Continue);
  s(1, [&] { RestartDeadline(); });
  s(2, [&] {
    // k comes from the wiring: 0 is the minus area and 1 the plus area. ItemQuantityStep gets the
    // shown quantity, the tag and the direction, and the total is rebuilt after it.
    const int32_t n = ItemQuantityStep(ToLong(SetNum->caption()), ToLong(SetNumTag), k);
    SetNum->setCaption(QString::number(n));
  });
  s(3, [&] { 금액합계(); });
}

void ItemDialogBase::SetNum_Add_MouseDown(int k) {
  // The press records which button is held; m_Repeat.Tick then decides on each AutoIncrement tick
  // whether another step is due.
  m_Repeat.Press(int16_t(k));
  AutoIncrement.start();
}

void ItemDialogBase::SetNum_Add_MouseUp(int) { AutoIncrement.stop(); }

void ItemDialogBase::AutoIncrement_Timer() {
  if (m_Repeat.Tick()) SetNum_Add_Click(m_Repeat.m_PressedIndex);
}

void ItemDialogBase::AppendToPicker() {
  // With no cart pointer this does nothing.
  if (opener_.pickerCart) *opener_.pickerCart = AppendCartLine(*opener_.pickerCart, m_SELECTED);
}

void ItemDialogBase::CloseAfterCommand(int index, bool restartDeadline) {
  // closing_ is set first so that further command taps return at once. The command is re-enabled,
  // and after a 100 ms wait the countdown stops and the window unloads.
  closing_ = true;
  CmdLabel[size_t(index)]->setEnabled(true);
  if (restartDeadline) RestartDeadline();
  WaitMs(100);
  Timer3.stop();
  Unload();
  LetWindowEventsRun();
}

void ItemDialogBase::Unload() {
  // A second call does nothing, so the countdown and a command can both reach this. The window is
  // hidden, not deleted; its owner deletes it.
  if (unloaded_) return;
  unloaded_ = true;
  Timer3.stop();
  AutoIncrement.stop();
  // Our own open message box would keep its loop above ours.
  CloseOwnMessageBoxes();
  hide();
  if (loop_) loop_->quit();
}

void ItemDialogBase::ShowModal() {
  // A window already unloaded is not shown again.
  if (unloaded_) return;
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  // loop_ lets Unload quit this loop.
  loop_ = &loop;
  // This is checked again because an Unload during show() ran before loop_ was set and could not
  // have quit this loop.
  if (!unloaded_) loop.exec();
  loop_ = nullptr;
}

// --- PlainItemDialog --------------------------------------------------------

PlainItemDialog::PlainItemDialog(const ItemDialogHost& opener)
    : ItemDialogBase(opener, QStringLiteral("0504.gif"), L::plain::window.width, L::plain::window.height,
                     G.m_ScreenSize == 1 ? QPoint(L::plain::offsetBX, L::plain::offsetBY)
                                         : QPoint(L::plain::offsetAX, L::plain::offsetAY)) {
  using namespace L::plain;
  // The plain layout's controls are placed from item_layout::plain. SetNum_Add 0 and 1 are minus
  // and plus, CmdLabel 0 is cancel and 3 is add, and indices 1 and 2 stay unset here.
  메뉴사진 = new ImageBox(this);
  Place(메뉴사진, L::plain::메뉴사진);
  메뉴사진->setStretch(true);
  메뉴이름 = TextPanel(this, L::plain::메뉴이름, 24, true);
  메뉴구성 = TextPanel(this, L::plain::메뉴구성, 14.25, false);
  메뉴설명 = TextPanel(this, L::plain::메뉴설명, 12, false);
  메뉴설명->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  메뉴가격 = TextPanel(this, L::plain::메뉴가격, 24, true);
  SetNum_Add[0] = TouchArea(this, minus);
  SetNum_Add[1] = TouchArea(this, plus);
  SetNum = Label(this, L::plain::SetNum, DesignFont(kFace, 21.75), Qt::black, Qt::AlignCenter);
  ssp타이머 = Label(this, L::plain::ssp타이머, DesignFont(kFace, 24), QColor(0, 192, 0), Qt::AlignCenter);
  ssp타이머->setCaption(QStringLiteral("30초"));
  Total = Label(this, L::plain::Total, DesignFont(kTotalFace, 27.75, true), QColor(227, 54, 46),
                Qt::AlignRight | Qt::AlignVCenter);
  CmdLabel[0] = TouchArea(this, cancel);
  CmdLabel[3] = TouchArea(this, add);
  for (int i : {0, 3}) QObject::connect(CmdLabel[size_t(i)], &TouchControl::clicked, this, [this, i] { CmdLabel_Click(i); });
  for (int k : {0, 1}) {
    TouchLabel* b = SetNum_Add[size_t(k)];
    // Double taps are counted, so quick repeated taps each change the quantity.
    b->setCountsDoubleTap(true);  // a double tap makes two steps
    QObject::connect(b, &TouchControl::clicked, this, [this, k] { SetNum_Add_Click(k); });
    QObject::connect(b, &TouchControl::pressed, this, [this, k] { SetNum_Add_MouseDown(k); });
    QObject::connect(b, &TouchControl::released, this, [this, k] { SetNum_Add_MouseUp(k); });
  }
  Steps s = Quiet("Form_Load", ErrorPolicy::Then::Continue);
  s(3, [&] { FormRound(*this, 20); });
  s(4, [&] {
    picCover[0] = new PictureBox(this);
    Place(picCover[0], cover0);
    picCover[0]->setBackColor(Qt::white);
    picCover[1] = new PictureBox(this);
    Place(picCover[1], cover1);
    picCover[1]->setBackColor(QColor(239, 239, 239));
    // The covers are raised over the price texts and show only while G.m_HidePrices is set; the
    // quantity controls and timer are raised again above them.
    for (PictureBox* c : picCover) {
      c->raise();
      c->setVisible(G.m_HidePrices);
    }
    // The quantity controls stay above the covers.
    for (QWidget* w : {static_cast<QWidget*>(SetNum_Add[0]), static_cast<QWidget*>(SetNum),
                       static_cast<QWidget*>(SetNum_Add[1]), static_cast<QWidget*>(ssp타이머)})
      w->raise();
  });
  s(5, [&] {
    RestartDeadline();
    Timer3.start();
  });
}

void PlainItemDialog::Form_Activate() {
  // Only the first activation fills the window; later ones return here so the picture, texts and
  // quantity are not reset.
  if (filled_) return;  // activation comes again after every message box
  filled_ = true;
  FillPictureAndTexts();
  Steps s = Quiet("Form_Activate", ErrorPolicy::Then::Continue);
  s(4, [&] { 금액합계(); });
  s(5, [&] { RestartDeadlineWhenDrawn(); });
}

bool PlainItemDialog::금액합계() {
  Steps s = Quiet("금액합계", ErrorPolicy::Then::End);
  s(1, [&] {
    // The plain dialog passes no option columns, so the line is name, price and quantity only.
    const ItemLine line = BuildItemLine(메뉴이름->caption(), 메뉴가격->caption(), SetNum->caption(), {});
    Total->setCaption(Grouped(line.amount));
    m_SELECTED = line.line;
  });
  return s.ok();
}

void PlainItemDialog::CmdLabel_Click(int index) {
  // Taps are ignored once closing has begun or the window has unloaded.
  if (closing_ || unloaded()) return;
  Steps s = Quiet("CmdLabel_Click", ErrorPolicy::Then::End);
  // The command is disabled before anything else, so a second tap cannot run it twice.
  s(1, [&] { CmdLabel[size_t(index)]->setEnabled(false); });
  s(2, [&] {
    // Add appends before closing so the picker's cart already holds the line when ShowModal
    // returns. Cancel closes without touching the cart, and neither command restarts the deadline
    // here.
    if (index == 3) AppendToPicker();
    if (index == 0 || index == 3) CloseAfterCommand(index, false);
  });
}

// --- OptionItemDialog -------------------------------------------------------

OptionColumn::OptionColumn(QWidget* parent, bool separator) : QWidget(parent), separator_(separator) {
  setAutoFillBackground(false);
}

void OptionColumn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // The last column has no separator; the others draw a dotted line at x = 229, one pixel inside
  // the 230-pixel column.
  if (!separator_) return;
  using namespace L::options;
  p.setPen(QPen(QColor(192, 192, 255), 1, Qt::DotLine));
  p.drawLine(hLineX, hLineTop, hLineX, hLineBottom);
}

OptionItemDialog::OptionItemDialog(const ItemDialogHost& opener)
    : ItemDialogBase(opener, QStringLiteral("0505.gif"), L::options::window.width, L::options::window.height,
                     G.m_ScreenSize == 1 ? QPoint(L::options::offsetBX, L::options::offsetBY)
                                         : QPoint(L::options::offsetAX, L::options::offsetAY)) {
  using namespace L::options;
  메뉴사진 = new ImageBox(this);
  Place(메뉴사진, L::options::메뉴사진);
  메뉴사진->setStretch(true);
  메뉴이름 = TextPanel(this, L::options::메뉴이름, 21.75, true);
  메뉴가격 = TextPanel(this, L::options::메뉴가격, 24, false);
  메뉴가격->setTransparent(true);
  메뉴가격->setAlignment(Qt::AlignCenter);
  메뉴설명 = TextPanel(this, L::options::메뉴설명, 12, false);
  메뉴설명->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  메뉴구성 = TextPanel(this, L::options::메뉴구성, 14.25, false);
  lbl선택갯수 = Label(this, L::options::lbl선택갯수, DesignFont(kFace, 14.25), Qt::white, Qt::AlignCenter);
  picBack = new QWidget(this);
  Place(picBack, L::options::picBack);
  // Columns sit side by side at 230 * g inside picBack. Each gets a hidden title and one row set,
  // so row 0 always exists before any layout.
  for (int g = 0; g < kOptionColumns; ++g) {
    Column& c = cols[size_t(g)];
    c.picList = new OptionColumn(picBack, g < kOptionColumns - 1);
    c.picList->setGeometry(columnWidth * g, 0, columnWidth, columnHeight);
    c.AddMenu_Title = Label(c.picList, L::options::title, DesignFont(kFace, 12, true), QColor(36, 88, 144),
                            Qt::AlignLeft | Qt::AlignVCenter);
    c.AddMenu_Title->hide();
    AddRows(g, 0, 1);
  }
  CmdLabel[0] = TouchArea(this, cancel);
  CmdLabel[1] = TouchArea(this, scrollLeft);
  CmdLabel[2] = TouchArea(this, scrollRight);
  CmdLabel[3] = TouchArea(this, add);
  // CmdLabel 0 is cancel, 1 and 2 are the scroll arrows, and 3 is add.
  for (int i = 0; i < 4; ++i)
    QObject::connect(CmdLabel[size_t(i)], &TouchControl::clicked, this, [this, i] { CmdLabel_Click(i); });
  ssp타이머 = Label(this, L::options::ssp타이머, DesignFont(kFace, 24), QColor(0, 192, 0), Qt::AlignCenter);
  ssp타이머->setCaption(QStringLiteral("30초"));
  SetNum_Add[0] = TouchArea(this, minus);
  SetNum = Label(this, L::options::SetNum, DesignFont(kFace, 21.75), Qt::black, Qt::AlignCenter);
  SetNum_Add[1] = TouchArea(this, plus);
  Total = Label(this, L::options::Total, DesignFont(kTotalFace, 27.75, true), QColor(227, 54, 46),
                Qt::AlignRight | Qt::AlignVCenter);
  for (int k : {0, 1}) {
    TouchLabel* b = SetNum_Add[size_t(k)];
    b->setCountsDoubleTap(true);
    QObject::connect(b, &TouchControl::clicked, this, [this, k] { SetNum_Add_Click(k); });
    QObject::connect(b, &TouchControl::pressed, this, [this, k] { SetNum_Add_MouseDown(k); });
    QObject::connect(b, &TouchControl::released, this, [this, k] { SetNum_Add_MouseUp(k); });
  }
  Steps s = Quiet("Form_Load", ErrorPolicy::Then::Continue);
  s(4, [&] { FormRound(*this, 20); });
  s(5, [&] {
    RestartDeadline();
    Timer3.start();
  });
}

void OptionItemDialog::AddRows(int g, int from, int to) {
  using namespace L::options;
  Column& c = cols[size_t(g)];
  for (int i = from; i < to; ++i) {
    // Row i's top is 40 + 40 * i, so row 2 starts at 120.
    const int top = row0.top + rowStep * i;
    auto* o = new Option3D(c.picList);
    o->setGeometry(row0.left, top, row0.width, row0.height);
    auto* k = new CheckRow(c.picList);
    // The radio and the check row share one box; a column shows only the kind its group uses. A
    // tap on the price tag goes to AddMenu_Price_Click with the column and row.
    k->setGeometry(row0.left, top, row0.width, row0.height);
    auto* t = new Panel3D(c.picList);
    t->setGeometry(tag0.left, top, tag0.width, tag0.height);
    for (QWidget* w : {static_cast<QWidget*>(o), static_cast<QWidget*>(k), static_cast<QWidget*>(t)})
      w->setFont(DesignFont(kFace, 12));
    o->setForeColor(QColor(96, 96, 96));
    o->setBackColor(Qt::white);
    k->setForeColor(QColor(96, 96, 96));
    t->setBevel(Panel3D::Bevel::None);
    t->setBackColor(Qt::white);
    t->setForeColor(QColor(96, 96, 96));
    QObject::connect(o, &TouchControl::clicked, this, [this] { 금액합계(); });
    QObject::connect(k, &TouchControl::clicked, this, [this] { 금액합계(); });
    QObject::connect(t, &TouchControl::clicked, this, [this, g, i] { AddMenu_Price_Click(g, i); });
    // Hidden until the layout shows the rows of the column's kind.
    o->hide();
    k->hide();
    t->hide();
    c.AddMenu_Option.push_back(o);
    c.AddMenu_Check.push_back(k);
    c.AddMenu_Price.push_back(t);
  }
}

void OptionItemDialog::Form_Activate() {
  if (filled_) return;  // activation comes again after the refusal message
  filled_ = true;
  FillPictureAndTexts();
  Steps s = Quiet("Form_Activate", ErrorPolicy::Then::Continue);
  // The groups are unpacked from the menu row. lbl선택갯수 then shows how many are non-empty, and each
  // column is laid out in turn, all under step 8.
  s(4, [&] { m_Groups = PackedGroups(*Row()); });
  s(6, [&] { lbl선택갯수->setCaption(QString::number(NonEmptyCount(m_Groups))); });
  for (int g = 0; g < kOptionColumns; ++g) s(8, [&] { Disp_AddMenu(m_Groups, g); });
  s(9, [&] { 금액합계(); });
  s(10, [&] { RestartDeadlineWhenDrawn(); });
}

bool OptionItemDialog::Disp_AddMenu(const std::array<QString, kOptionColumns>& groups, int g) {
  Steps s = Quiet("Disp_AddMenu", ErrorPolicy::Then::End);
  s(1, [&] {
    Column& c = cols.at(size_t(g));
    const std::optional<OptionGroup> group = ParseOptionGroup(groups.at(size_t(g)));
    // A group that does not parse leaves the column as it is: its title and rows stay hidden from
    // construction unless an earlier layout showed them.
    if (!group) return;
    // An earlier layout's rows beyond row 0 go.
    for (size_t i = 1; i < c.AddMenu_Option.size(); ++i) {
      delete c.AddMenu_Option[i];
      delete c.AddMenu_Check[i];
      delete c.AddMenu_Price[i];
    }
    c.AddMenu_Option.resize(1);
    c.AddMenu_Check.resize(1);
    c.AddMenu_Price.resize(1);
    c.AddMenu_Title->show();
    c.AddMenu_Option[0]->hide();
    c.AddMenu_Check[0]->hide();
    c.AddMenu_Price[0]->hide();
    AddRows(g, 1, int(group->choices.size()));
    c.AddMenu_Title->setCaption(ColumnTitle(g, *group));
    c.title = group->title;
    c.minText = group->minText;
    c.prices.clear();
    for (size_t i = 0; i < group->choices.size(); ++i) {
      const OptionChoice& choice = group->choices[i];
      c.prices.push_back(ToLong(choice.price));
      if (group->oneOf) {
        c.AddMenu_Option[i]->setCaption(choice.name);
        // In a one-of group the first choice starts selected; check rows all start unticked.
        c.AddMenu_Option[i]->setValue(i == 0);
        c.AddMenu_Option[i]->show();
      } else {
        c.AddMenu_Check[i]->setCaption(choice.name);
        c.AddMenu_Check[i]->setValue(false);
        c.AddMenu_Check[i]->show();
      }
      c.AddMenu_Price[i]->setCaption(PriceTagText(choice.price));
      c.AddMenu_Price[i]->show();
    }
  });
  return s.ok();
}

bool OptionItemDialog::금액합계() {
  Steps s = Quiet("금액합계", ErrorPolicy::Then::End);
  s(1, [&] {
    std::vector<ColumnState> states;
    for (int g = 0; g < kOptionColumns; ++g) {
      // Columns that were never laid out are skipped. For the others, every row's caption, parsed
      // price and state go to BuildItemLine.
      if (!laidOut(g)) continue;
      const Column& c = cols[size_t(g)];
      ColumnState st{c.title, c.minText, oneOf(g), {}};
      for (size_t i = 0; i < c.AddMenu_Price.size(); ++i) {
        const int32_t price = c.prices.at(i);
        if (st.oneOf)
          st.rows.push_back({c.AddMenu_Option[i]->caption(), price, c.AddMenu_Option[i]->value()});
        else
          st.rows.push_back({c.AddMenu_Check[i]->caption(), price, c.AddMenu_Check[i]->value()});
      }
      states.push_back(std::move(st));
    }
    const ItemLine line = BuildItemLine(메뉴이름->caption(), 메뉴가격->caption(), SetNum->caption(), states);
    // The minimum-selection result is kept for the add command, which refuses while it is false.
    m_MinOK = line.minOK;
    Total->setCaption(Grouped(line.amount));
    m_SELECTED = line.line;
  });
  return s.ok();
}

void OptionItemDialog::AddMenu_Price_Click(int g, int i) {
  Steps s = Quiet("AddMenu_Price_Click", ErrorPolicy::Then::End);
  s(1, [&] {
    Column& c = cols.at(size_t(g));
    // Tapping a price tag selects that radio in a one-of column or toggles that check, then the
    // total is rebuilt.
    if (oneOf(g)) {
      c.AddMenu_Option.at(size_t(i))->setValue(true);
    } else {
      CheckRow* k = c.AddMenu_Check.at(size_t(i));
      k->setValue(!k->value());
    }
    금액합계();
  });
}

void OptionItemDialog::ChainColumns() {
  // Each column is moved to the right edge of the one before, so moving column 0 moves the whole
  // row of columns.
  for (int g = 1; g < kOptionColumns; ++g) {
    const QWidget* before = cols[size_t(g - 1)].picList;
    cols[size_t(g)].picList->move(before->x() + before->width(), 0);
  }
}

void OptionItemDialog::CmdLabel_Click(int index) {
  using namespace L::options;
  if (closing_ || unloaded()) return;
  Steps s = Quiet("CmdLabel_Click", ErrorPolicy::Then::End);
  s(1, [&] { CmdLabel.at(size_t(index))->setEnabled(false); });
  s(2, [&] {
    if (index == 0) {
      CloseAfterCommand(index, true);
    } else if (index == 1 || index == 2) {
      QWidget* first = cols[0].picList;
      // Both arrows toggle between the same two positions. At -690, three 230-pixel columns are
      // off to the left and columns 3 and 4 sit at 0 and 230. Otherwise the row moves there only
      // if column 3 or 4 is laid out.
      if (first->x() == scrolledLeft) first->move(0, 0);
      else if (laidOut(3) || laidOut(4)) first->move(scrolledLeft, 0);
      ChainColumns();
      // Scrolling does not close the window, so the arrow is re-enabled at once and the deadline
      // restarts.
      CmdLabel[size_t(index)]->setEnabled(true);
      RestartDeadline();
    } else if (index == 3) {
      if (!m_MinOK) {
        MessageBoxes().Information(QStringLiteral("최소 선택 갯수를 확인하세요!"), this);
        // The message box lets the countdown run; if it unloaded the window meanwhile, nothing
        // more is done.
        if (unloaded()) return;  // the countdown closed the window meanwhile
        CmdLabel[3]->setEnabled(true);
        RestartDeadline();
        return;
      }
      AppendToPicker();
      CloseAfterCommand(index, true);
    }
  });
}

// --- Opening ----------------------------------------------------------------

bool OpenItemDialog(int menuRow, const QString& srl, QString& selected, bool wide, const QPoint& pickerTopLeft,
                    const QPixmap& placeholder) {
  const QString before = selected;
  // The host points at selected, so an add writes straight into the caller's string.
  ItemDialogHost opener{pickerTopLeft, placeholder, &selected};
  std::unique_ptr<ItemDialogBase> dialog;
  // wide chooses the option dialog; the dialog is destroyed when this function returns.
  if (wide) dialog = std::make_unique<OptionItemDialog>(opener);
  else dialog = std::make_unique<PlainItemDialog>(opener);
  dialog->m_SRL = srl;
  dialog->m_메뉴IDX = QString::number(menuRow);
  dialog->ShowModal();
  // The result is true only if the text changed, which means an add appended a line.
  return selected != before;
}

void ItemDialogWindows::Open(const ItemDialogCall& call, QString& cart) {
  // Without a picker the dialog is placed from (0, 0) plus the offset.
  OpenItemDialog(ToLong(call.m_메뉴IDX), call.m_SRL, cart, call.withOptions, call.picker ? call.picker->pos() : QPoint(),
                 call.placeholder);
}

void InstallItemDialogs() {
  // A static instance stays alive for the program's run, so the pointer handed over stays valid.
  static ItemDialogWindows windows;
  SetItemDialogOpener(&windows);
}

}  // namespace kiosk
