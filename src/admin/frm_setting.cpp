/*
 * Runs the staff's settings window. BuildControls lays out seven framed panels of controls, and
 * Form_Load fills the lists and loads the stored values into the controls through Show. Values
 * reads the controls back in the same shape for saving. loading_ is set through the whole load, so
 * the slider and footer handlers skip the changes the load itself makes. The close area saves,
 * restarts the companion under dual-monitor use, shows the main window and hides this one. One
 * instance lives in a static pointer that LoadSettingsWindow creates and UnloadSettingsWindow
 * deletes.
 */
#include "admin/frm_setting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <memory>
#include <vector>

#include "admin/modal.h"
#include "admin/picture_download.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/misc.h"
#include "common/process.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/fonts.h"
#include "common/widgets/pictures.h"
#include "common/widgets/touch.h"
#include "main_window/frm_main.h"

namespace kiosk {

namespace {

// The single settings window; empty until LoadSettingsWindow first runs and again after
// UnloadSettingsWindow.
std::unique_ptr<SettingsWindow>& Instance() {
  static std::unique_ptr<SettingsWindow> w;
  return w;
}

const QString kFont = QStringLiteral("나눔고딕");
const QString kCrLf = QStringLiteral("\r\n");

// Swallows any exception of the step, so one failing control or key does not stop the steps after
// it.
void Quietly(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
  }
}

// Boxes show LF between lines; the values use CR LF.
QString BoxText(const QPlainTextEdit* box) { return box->toPlainText().replace(u'\n', kCrLf); }
// A stored "a\r\nb" shows as two lines, and BoxText turns them back into "a\r\nb".
void SetBoxText(QPlainTextEdit* box, const QString& text) {
  box->setPlainText(QString(text).replace(kCrLf, QStringLiteral("\n")));
}

// Maps checked to 1, partly checked to 2 and unchecked to 0.
int StateOf(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}
// State 2 first makes the box three-state so the partial mark can show; any value other than 0, 1
// or 2 leaves the box as it is.
void SetState(QCheckBox* box, int state) {
  if (state == 2) {
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
  } else if (state == 1) {
    box->setCheckState(Qt::Checked);
  } else if (state == 0) {
    box->setCheckState(Qt::Unchecked);
  }
}

// Leaves nothing selected after filling, so a list shows blank until a stored position is applied.
void Fill(QComboBox* list, const QStringList& items) {
  list->clear();
  list->addItems(items);
  list->setCurrentIndex(-1);
}

// Only -1 (no selection) to count - 1 are applied. With three items, a stored 5 leaves the current
// choice unchanged.
void SetPosition(QComboBox* list, int i) {
  if (i >= -1 && i < list->count()) list->setCurrentIndex(i);
}

}  // namespace

SettingsWindow::SettingsWindow() : FormBase(Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName(QStringLiteral("frmSetting"));
  setWindowTitle(QStringLiteral("frmSetting"));
  BuildControls();
  Form_Load();
}

void SettingsWindow::BuildControls() {
  setFont(PixelFont(kFont, 14));
  struct Place {
    int x, y, w, h;
  };
  // Entry i gives the frame of picBack[i]: 0 the companion panel, 1 dual monitor, 2 printers, 3
  // printing, 4 display options, 5 kiosk texts and 6 screen size.
  const Place places[7] = {{320, 85, 341, 606}, {10, 540, 306, 161}, {665, 370, 351, 376}, {665, 85, 351, 281},
                           {10, 425, 306, 106}, {10, 85, 306, 331},  {10, 705, 306, 41}};
  for (size_t i = 0; i < picBack.size(); ++i) {
    picBack[i] = new PictureBox(this);
    picBack[i]->setGeometry(places[i].x, places[i].y, places[i].w, places[i].h);
    picBack[i]->setBackColor(QColor(0xFB, 0xF8, 0xF4));
    picBack[i]->setBorder(true);
  }
  auto label = [](QWidget* parent, const QString& text, int x, int y, int w = 200, int h = 20) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, w, h);
    return l;
  };
  // A dark 30 px title bar across the top of the panel, inset 1 px inside the border.
  auto header = [&](QWidget* parent, const QString& text) {
    QLabel* h = label(parent, text, 1, 1, parent->width() - 2, 30);
    h->setAlignment(Qt::AlignCenter);
    h->setFont(PixelFont(kFont, 17, true));
    h->setAutoFillBackground(true);
    QPalette pal = h->palette();
    pal.setColor(QPalette::Window, QColor(0x2D, 0x24, 0x1D));
    pal.setColor(QPalette::WindowText, Qt::white);
    h->setPalette(pal);
  };
  // Boxes with both bars do not wrap lines, so long lines scroll sideways; the others wrap.
  auto textBox = [](QWidget* parent, int x, int y, int w, int h, bool bothBars) {
    auto* b = new QPlainTextEdit(parent);
    b->setGeometry(x, y, w, h);
    b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (bothBars) {
      b->setLineWrapMode(QPlainTextEdit::NoWrap);
      b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    return b;
  };
  auto check = [](QWidget* parent, const QString& text, int x, int y, int w = 280) {
    auto* c = new QCheckBox(text, parent);
    c->setGeometry(x, y, w, 26);
    return c;
  };
  // Typed lists are editable, so a value outside the items can still be entered.
  auto list = [](QWidget* parent, int x, int y, int w, bool typed) {
    auto* c = new QComboBox(parent);
    c->setGeometry(x, y, w, 28);
    c->setEditable(typed);
    return c;
  };
  auto line = [](QWidget* parent, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 28);
    e->setAlignment(Qt::AlignCenter);
    return e;
  };

  // Kiosk texts.
  QWidget* p5 = picBack[5];
  header(p5, QStringLiteral("접 수 부"));
  label(p5, QStringLiteral("안내멘트"), 8, 38);
  안내멘트 = textBox(p5, 8, 58, 290, 120, true);
  label(p5, QStringLiteral("호출멘트"), 8, 184);
  호출멘트 = textBox(p5, 8, 204, 290, 118, true);
  // Display options.
  QWidget* p4 = picBack[4];
  뮤타르노_버튼_블링킹 = check(p4, QStringLiteral("뮤타르노 버튼 깜박이게"), 10, 6);
  단가사용안함 = check(p4, QStringLiteral("단가 사용 안함"), 10, 40);
  chkUseLogo = check(p4, QStringLiteral("로고 사용"), 10, 74);
  // Dual monitor.
  QWidget* p1 = picBack[1];
  chkUseDualMonitor = check(p1, QStringLiteral("듀얼모니터 사용"), 10, 6);
  label(p1, QStringLiteral("호출부 좌표 (좌상)"), 10, 38);
  label(p1, QStringLiteral("X:"), 20, 64, 20);
  LeftC = line(p1, 44, 60, 100);
  label(p1, QStringLiteral("Y:"), 160, 64, 20);
  TopC = line(p1, 184, 60, 100);
  label(p1, QStringLiteral("접수부 좌표 (좌상)"), 10, 96);
  label(p1, QStringLiteral("X:"), 20, 122, 20);
  LeftO = line(p1, 44, 118, 100);
  label(p1, QStringLiteral("Y:"), 160, 122, 20);
  TopO = line(p1, 184, 118, 100);
  // Screen size.
  QWidget* p6 = picBack[6];
  const QString sizes[2] = {QStringLiteral("1024x768"), QStringLiteral("1080x960")};
  for (size_t i = 0; i < 2; ++i) {
    opt화면크기[i] = new Option3D(p6);
    opt화면크기[i]->setGeometry(4 + int(i) * 150, 4, 148, 33);
    opt화면크기[i]->setCaption(sizes[i]);
    opt화면크기[i]->setFont(PixelFont(kFont, 15, true));
  }
  // Companion.
  QWidget* p0 = picBack[0];
  header(p0, QStringLiteral("호 출 부"));
  label(p0, QStringLiteral("호출고객"), 8, 38);
  Combo1 = list(p0, 8, 58, 155, false);
  label(p0, QStringLiteral("호출표시시간"), 178, 38);
  Combo2 = list(p0, 178, 58, 155, false);
  label(p0, QStringLiteral("준비중고객"), 8, 94);
  Combo3 = list(p0, 8, 114, 155, false);
  label(p0, QStringLiteral("화면 아래 문구"), 8, 150);
  호출하단문구 = textBox(p0, 8, 170, 325, 100, true);
  label(p0, QStringLiteral("호출시 표시창 문구 (1줄)"), 8, 278);
  호출문구 = textBox(p0, 8, 298, 325, 60, false);
  label(p0, QStringLiteral("알림멘트"), 8, 366);
  알림멘트 = textBox(p0, 8, 386, 325, 84, false);
  label(p0, QStringLiteral("알림 볼륨 설정"), 8, 478);
  Slider1 = new QSlider(Qt::Horizontal, p0);
  Slider1->setGeometry(8, 498, 325, 30);
  Slider1->setRange(0, 100);
  Slider1->setSingleStep(1);
  Slider1->setPageStep(5);
  label(p0, QStringLiteral("알림 종류"), 8, 536);
  Combo4 = list(p0, 8, 556, 325, false);
  Fill(Combo1, Combo1Items());
  Fill(Combo2, Combo2Items());
  Fill(Combo3, Combo3Items());
  // Printing.
  QWidget* p3 = picBack[3];
  접수증출력 = check(p3, QStringLiteral("접수증 출력 ( 첫번째 프린터)"), 10, 6);
  예상대기시간출력 = check(p3, QStringLiteral("예상 대기시간 출력"), 34, 34);
  상품확대 = check(p3, QStringLiteral("상품 확대"), 34, 62);
  label(p3, QStringLiteral("[ 꼬리말 ]"), 34, 94, 100);
  꼬리말확대 = check(p3, QStringLiteral("꼬리말 확대"), 150, 90, 180);
  // Starts at "40" and is rewritten by 꼬리말_Change; it sits left of the footer box with the same
  // height.
  꼬리말길이 = label(p3, QStringLiteral("40"), 6, 122, 40, 116);
  꼬리말길이->setAlignment(Qt::AlignRight | Qt::AlignTop);
  꼬리말 = textBox(p3, 50, 120, 292, 122, true);
  주문서출력 = check(p3, QStringLiteral("주문서 출력"), 10, 248);
  // Printers.
  QWidget* p2 = picBack[2];
  // Row 0 is taller and carries the receipt printer note at y 70.
  const int rowTop[4] = {6, 100, 170, 240};
  for (size_t i = 0; i < 4; ++i) {
    const int y = rowTop[i];
    label(p2, QStringLiteral("프린터 이름:"), 8, y + 4, 100);
    prnName[i] = line(p2, 110, y, 232);
    label(p2, QStringLiteral("포트:"), 8, y + 36, 100);
    prnPort[i] = list(p2, 110, y + 32, 232, true);
  }
  label(p2, QStringLiteral("(접수증 프린터)"), 110, 70, 200);
  label(p2, QStringLiteral("연결속도:"), 8, 318, 100);
  prnConnSpeed = list(p2, 110, 314, 180, true);
  prnConnSpeed->addItems(SpeedItems());
  // The items stay in the list, but the edit field shows nothing until Show sets the stored speed.
  prnConnSpeed->setEditText(QString());
  label(p2, QStringLiteral("bps"), 298, 318, 40);

  cmd서버이미지_불러오기 = new QPushButton(this);
  cmd서버이미지_불러오기->setGeometry(395, 700, 181, 48);
  cmd서버이미지_불러오기->setText(QStringLiteral("메뉴 선택용") + QString(12, u' ') + kCrLf +
                                   QStringLiteral("서버 이미지 불러오기"));
  lblTerminate = new TouchLabel(this);
  lblTerminate->setGeometry(962, 0, 63, 64);
  picWait = new PictureBox(this);
  picWait->setGeometry(462, 334, 100, 100);
  picWait->setBackColor(Qt::white);
  picWait->setBorder(true);
  imgWait = new Panel3D(picWait);
  imgWait->setGeometry(16, 16, 64, 64);
  imgWait->setBevel(Panel3D::Bevel::Inset);
  // The waiting picture stays hidden until a server picture download shows it.
  picWait->hide();

  // Connected after every control exists; the slider and footer handlers still see the load's
  // changes, which loading_ filters.
  QObject::connect(lblTerminate, &TouchControl::clicked, this, [this] { lblTerminate_Click(); });
  QObject::connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_Change(); });
  QObject::connect(꼬리말, &QPlainTextEdit::textChanged, this, [this] { 꼬리말_Change(); });
  QObject::connect(cmd서버이미지_불러오기, &QPushButton::clicked, this, [this] { cmd서버이미지_불러오기_Click(); });
}

void SettingsWindow::Form_Load() {
  // Set before any step, so changes made by the load do not write settings or recompute the footer
  // widths.
  loading_ = true;
  Quietly([&] { setFixedSize(1024, 768); });
  Quietly([&] { PlaceStaffWindow(*this); });
  Quietly([&] {
    // Without the skin picture the window falls back to a plain grey background.
    const QString face = QDir(G.m_SkinPath).filePath(QStringLiteral("0201.gif"));
    if (FileExists(face))
      setBackgroundPicture(LoadPictureImage(face));
    else
      setBackColor(QColor(192, 192, 192));
  });
  Quietly([&] {
    const QString wait = QDir(G.m_SkinPath).filePath(QStringLiteral("0106.gif"));
    if (FileExists(wait)) imgWait->setPicture(LoadPicture(wait));
  });
  Quietly([&] {
    picWait->move(462, 334);
    picWait->hide();
  });
  Quietly([&] { Fill(Combo4, Combo4Items()); });
  // Each port list gets its own guard, so one failure leaves the other three filled.
  for (QComboBox* port : prnPort) {
    Quietly([&] {
      Fill(port, PortItems());
      port->setEditText(QString());
      ComboDisplayNo2(*this, *port, 9);
    });
  }
  SettingsValues v;
  // If loading throws, v stays default-constructed and Show applies those values.
  Quietly([&] { v = LoadSettingsValues(); });
  Quietly([&] { Show(v); });
  loading_ = false;
}

void SettingsWindow::Show(const SettingsValues& v) {
  auto step = Quietly;
  step([&] { SetBoxText(안내멘트, v.안내멘트); });
  step([&] { SetBoxText(호출멘트, v.호출멘트); });
  step([&] { SetBoxText(호출하단문구, v.호출하단문구); });
  step([&] { SetBoxText(호출문구, v.호출문구); });
  step([&] { SetBoxText(알림멘트, v.알림멘트); });
  step([&] {
    // A stored volume outside 0 to 100 leaves the slider where it is.
    if (v.slider >= 0 && v.slider <= 100) Slider1->setValue(v.slider);
  });
  step([&] { SetPosition(Combo4, v.combo4); });
  step([&] { SetPosition(Combo1, v.combo1); });
  step([&] { SetPosition(Combo3, v.combo3); });
  step([&] { SetPosition(Combo2, v.combo2); });
  for (size_t i = 0; i < 4; ++i) {
    step([&] { prnName[i]->setText(v.prnName[i]); });
    step([&] { prnPort[i]->setEditText(v.prnPort[i]); });
  }
  step([&] { prnConnSpeed->setEditText(v.prnConnSpeed); });
  step([&] { SetState(접수증출력, v.접수증출력); });
  step([&] { SetState(예상대기시간출력, v.예상대기시간출력); });
  step([&] { SetState(상품확대, v.상품확대); });
  step([&] { SetState(꼬리말확대, v.꼬리말확대); });
  step([&] { SetBoxText(꼬리말, v.꼬리말); });
  step([&] { SetState(주문서출력, v.주문서출력); });
  step([&] { SetState(chkUseDualMonitor, v.chkUseDualMonitor); });
  step([&] { LeftC->setText(v.LeftC); });
  step([&] { TopC->setText(v.TopC); });
  step([&] { LeftO->setText(v.LeftO); });
  step([&] { TopO->setText(v.TopO); });
  step([&] {
    // Turns on the option whose index equals the stored value and turns off the other. A value of
    // 1 selects 1080x960, while -1 or any other value turns both off.
    for (size_t i = 0; i < opt화면크기.size(); ++i) opt화면크기[i]->setValue(int(i) == v.opt화면크기);
  });
  step([&] { SetState(chkUseLogo, v.chkUseLogo); });
  step([&] { SetState(뮤타르노_버튼_블링킹, v.뮤타르노_버튼_블링킹); });
  step([&] { SetState(단가사용안함, v.단가사용안함); });
}

SettingsValues SettingsWindow::Values() const {
  SettingsValues v;
  v.안내멘트 = BoxText(안내멘트);
  v.호출멘트 = BoxText(호출멘트);
  v.호출하단문구 = BoxText(호출하단문구);
  v.호출문구 = BoxText(호출문구);
  v.알림멘트 = BoxText(알림멘트);
  v.slider = Slider1->value();
  v.combo4 = Combo4->currentIndex();
  v.combo1 = Combo1->currentIndex();
  v.combo3 = Combo3->currentIndex();
  v.combo2 = Combo2->currentIndex();
  for (size_t i = 0; i < 4; ++i) {
    v.prnName[i] = prnName[i]->text();
    // currentText holds a typed port as well as a chosen item.
    v.prnPort[i] = prnPort[i]->currentText();
  }
  v.prnConnSpeed = prnConnSpeed->currentText();
  v.접수증출력 = StateOf(접수증출력);
  v.예상대기시간출력 = StateOf(예상대기시간출력);
  v.상품확대 = StateOf(상품확대);
  v.꼬리말확대 = StateOf(꼬리말확대);
  v.꼬리말 = BoxText(꼬리말);
  v.주문서출력 = StateOf(주문서출력);
  v.chkUseDualMonitor = StateOf(chkUseDualMonitor);
  v.LeftC = LeftC->text();
  v.TopC = TopC->text();
  v.LeftO = LeftO->text();
  v.TopO = TopO->text();
  // Stays -1 when no option is on; when several are on, the first wins.
  v.opt화면크기 = -1;
  for (size_t i = 0; i < opt화면크기.size(); ++i) {
    if (opt화면크기[i]->value()) {
      v.opt화면크기 = int(i);
      break;
    }
  }
  v.chkUseLogo = StateOf(chkUseLogo);
  v.뮤타르노_버튼_블링킹 = StateOf(뮤타르노_버튼_블링킹);
  v.단가사용안함 = StateOf(단가사용안함);
  return v;
}

void SettingsWindow::Form_Activate() {
  Quietly([&] {
    LetWindowEventsRun();
    // Repaints every child as well as the window itself.
    for (QWidget* w : findChildren<QWidget*>()) w->update();
    update();
  });
}

void SettingsWindow::lblTerminate_Click() {
  // A second tap after the close steps ran is ignored, so the values are written only once.
  if (closed_) return;
  closed_ = true;
  Quietly([&] { SaveSettingsValues(Values()); });
  Quietly([&] {
    // Reads the dual-monitor flag at the moment of the tap, after the values were saved.
    if (G.m_UseDualMonitor) RestartCompanion();
  });
  Quietly([&] {
    if (MainFormLoaded()) MainForm().show();
  });
  // Unloading: hidden here, deleted by the opener once its modal show returned.
  Quietly([&] { hide(); });
}

void SettingsWindow::Slider1_Change() {
  // Skipped during the load. Otherwise every slider move writes the volume key at once, without
  // waiting for the close area.
  if (loading_) return;
  Quietly([&] { WriteSetting(QString::fromUtf16(키::alramsound), QString::number(Slider1->value())); });
}

void SettingsWindow::꼬리말_Change() {
  // An empty footer at load keeps the column's initial text.
  if (loading_ && 꼬리말->document()->isEmpty()) return;
  // The widths text arrives with CR LF and is shown one item per line in the narrow label.
  Quietly([&] { 꼬리말길이->setText(FooterWidths(BoxText(꼬리말)).replace(kCrLf, QStringLiteral("\n"))); });
}

void SettingsWindow::cmd서버이미지_불러오기_Click() {
  // The run lets window events in at every picture check: the window's
  // controls take no tap until it ends (a second run would nest in this one,
  // the close area would write and hide the window in the middle of it).
  std::vector<QPointer<QWidget>> heldOff;
  // Only direct children are disabled, and only those that were enabled are recorded. Re-enabling
  // therefore leaves controls that were already disabled as they were, and picWait stays live.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == picWait || !w->isEnabled()) continue;
    w->setEnabled(false);
    heldOff.emplace_back(w);
  }
  WaitPanel wait;
  wait.show = [this] {
    picWait->raise();
    picWait->show();
    LetWindowEventsRun();
  };
  wait.hide = [this] { picWait->hide(); };
  Quietly([&] { DownloadServerPictures(wait); });
  // QPointer skips any child deleted during the run.
  for (const QPointer<QWidget>& w : heldOff)
    if (w) w->setEnabled(true);
}

SettingsWindow& LoadSettingsWindow() {
  // Created on the first call only; later calls return the same window until it is unloaded.
  if (!Instance()) Instance() = std::make_unique<SettingsWindow>();
  return *Instance();
}

// Returns null when no window is loaded.
SettingsWindow* LoadedSettingsWindow() { return Instance().get(); }

void UnloadSettingsWindow() { Instance().reset(); }

}  // namespace kiosk
