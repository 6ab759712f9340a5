/*
 * Runs the administrator PIN pad as a keypad window of fifteen keys. Each key's taps reach
 * CMD_Click, which edits the hidden entry and then calls Refresh. Refresh redraws the dots and
 * compares the entry with the stored PIN. Confirm closes the pad only after a match, and cancel
 * closes it at once. For the exit caller, Form_Activate starts a 500 ms timer that closes the pad
 * after 15 idle seconds. A match in that mode ends the program without waiting for confirm.
 * Form_Load needs the keys already built, because it records their rest positions and gives them
 * their pictures.
 */
#include "admin/frm_admin_auth.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include "admin/modal.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/process.h"
#include "common/state.h"
#include "common/widgets/fonts.h"
#include "common/widgets/pictures.h"
#include "common/widgets/touch.h"
#include "platform/program_end.h"
#include "platform/program_folder.h"

namespace kiosk {

namespace {

// Seconds without a tap before the exit pad closes itself; the countdown caption shows what is
// left of them.
constexpr int kIdleSeconds = 15;
const QString kForm = QStringLiteral("frm관리자인증");
const QString kPadFont = QStringLiteral("Mapo당인리발전소");
const QString kKeyFont = QStringLiteral("여기어때 잘난체");

struct KeyPlace {
  int index;
  const char16_t* caption;
  int left, top;
};
// Each index from 0 to 14 appears exactly once, so every slot of CMD gets a key. Keys are 140 x 85
// on a grid with a 160 px column pitch and a 100 px row pitch; cancel, erase and confirm sit in
// the right column.
constexpr KeyPlace kKeys[] = {
    {1, u"1", 380, 350},  {2, u"2", 540, 350},   {3, u"3", 700, 350},    {12, u"취소", 860, 350},
    {4, u"4", 380, 450},  {5, u"5", 540, 450},   {6, u"6", 700, 450},    {13, u"지우기", 860, 450},
    {7, u"7", 380, 550},  {8, u"8", 540, 550},   {9, u"9", 700, 550},    {0, u"0", 380, 650},
    {10, u"00", 540, 650}, {11, u"000", 700, 650}, {14, u"확인", 860, 650},
};

// Indexes 12 (cancel), 13 (erase) and 14 (confirm) are command keys; 0 to 11 enter digits.
bool IsCommandKey(int i) { return i >= 12; }

// The key pictures: entry keys 27 at rest, 28 pressed; command keys 29, 30.
int RestPicture(int i) { return IsCommandKey(i) ? 2 : 0; }

// Swallows any exception the step throws, so a failing step ends only itself and not its caller.
void Quietly(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

AdminPinPad::AdminPinPad() : FormBase(Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName(QStringLiteral("frm관리자인증"));
  setWindowTitle(QStringLiteral("관리자 인증"));
  setBackgroundPicture(BackgroundPicture());

  // Display panels ignore the mouse, so they never take a tap.
  auto panel = [this](int x, int y, int w, int h, const QFont& f) {
    auto* p = new Panel3D(this);
    p->setGeometry(x, y, w, h);
    p->setBevel(Panel3D::Bevel::None);
    p->setTransparent(true);
    p->setFont(f);
    p->setAttribute(Qt::WA_TransparentForMouseEvents);
    return p;
  };
  ssp남은시간 = panel(865, 115, 115, 35, DesignFont(kPadFont, 14.25));
  ssp남은시간->setForeColor(QColor(0xE8, 0x6A, 0x1E));
  ssp인증메시지 = panel(570, 161, 370, 35, DesignFont(kPadFont, 14.25));
  ssp인증메시지->setForeColor(QColor(0x1E, 0x6A, 0xE8));
  // This white panel lies exactly over the background's hint text, so showing it once digits exist
  // hides the hint.
  sspRegNum[0] = panel(570, 205, 370, 100, DesignFont(kPadFont, 39.75));
  sspRegNum[0]->setTransparent(false);
  sspRegNum[0]->setBackColor(Qt::white);
  sspRegNum[0]->setForeColor(QColor(0x2D, 0x24, 0x1D));

  for (const KeyPlace& k : kKeys) {
    auto* key = new Panel3D(this);
    const QString caption = QString::fromUtf16(k.caption);
    key->setObjectName(QStringLiteral("CMD_%1").arg(k.index));
    key->setCaption(caption);
    key->setGeometry(k.left, k.top, 140, 85);
    key->setBevel(Panel3D::Bevel::None);
    key->setTransparent(true);
    // Command keys get 26.25 pt. The multi-digit captions "00" and "000" get 36 pt, and single
    // digits get 39.75 pt.
    const double points = IsCommandKey(k.index) ? 26.25 : (caption.size() > 1 ? 36 : 39.75);
    key->setFont(DesignFont(kKeyFont, points, true));
    key->setForeColor(IsCommandKey(k.index) ? Qt::white : QColor(0x2D, 0x24, 0x1D));
    // The index is captured by value, so each of the four handlers knows its key without looking
    // up the sender.
    const int i = k.index;
    CMD[size_t(i)] = key;
    QObject::connect(key, &TouchControl::clicked, this, [this, i] { CMD_Click(i); });
    QObject::connect(key, &TouchControl::doubleClicked, this, [this, i] { CMD_DblClick(i); });
    QObject::connect(key, &TouchControl::pressed, this, [this, i] { CMD_MouseDown(i); });
    QObject::connect(key, &TouchControl::released, this, [this, i] { CMD_MouseUp(i); });
  }

  // The timer is only started by Form_Activate for the exit caller; every tick recomputes the idle
  // time from m_LastKeyTick.
  Close_Timer.setInterval(500);
  QObject::connect(&Close_Timer, &QTimer::timeout, this, [this] { Close_Timer_Timer(); });
  // Runs last because it reads the key positions set just above.
  Form_Load();
}

AdminPinPad::~AdminPinPad() { Close_Timer.stop(); }

void AdminPinPad::Form_Load() {
  Steps s(kForm, QStringLiteral("Form_Load"), ErrorPolicy::Log());
  s(1, [&] { setFixedSize(1024, 768); });
  s(2, [&] { PlaceStaffWindow(*this); });
  // The rest positions first: a pressed key is moved back to them whatever
  // becomes of its pictures.
  s(3, [&] {
    for (size_t i = 0; i < CMD.size(); ++i) m_KeyRest[i] = CMD[i]->pos();
  });
  s(4, [&] {
    for (QPixmap& p : keyPictures_) p = QPixmap();
    // A missing picture leaves the keys with their captions alone.
    for (int n = 27; n <= 30; ++n) {
      // For n = 27 the name is "c027.gif"; the number is padded to three digits with zeros.
      const QString path = QDir(G.m_SkinPath).filePath(QStringLiteral("c%1.gif").arg(n, 3, 10, QChar(u'0')));
      if (FileExists(path)) keyPictures_[size_t(n - 27)] = LoadPicture(path);
    }
  });
  s(5, [&] {
    // Entry keys take keyPictures_[0] and command keys keyPictures_[2]; a slot left empty by a
    // missing file gives an empty picture.
    for (size_t i = 0; i < CMD.size(); ++i) CMD[i]->setPicture(keyPictures_[size_t(RestPicture(int(i)))]);
  });
  // Whatever the load reached, the pad opens empty and unmatched.
  entry_.clear();
  match_ = false;
  ssp남은시간->setCaption(QString());
  ssp인증메시지->setCaption(QString());
  sspRegNum[0]->setCaption(QString());
  sspRegNum[0]->hide();
}

void AdminPinPad::Form_Activate() {
  Quietly([&] {
    // Only the first activation after the opener sets the flag does anything; later activations of
    // the same showing only log and return.
    if (!m_FirstActivated) {
      WriteLog(QStringLiteral("  [frm관리자인증→Form_Activate] Quit"));
      return;
    }
    WriteLog(QStringLiteral("  [frm관리자인증→Form_Activate] Enter"));
    m_FirstActivated = false;
    // Only the exit caller gets the idle time-out; the settings pad stays open until cancel or
    // confirm.
    if (m_Caller == QString::fromUtf16(인증::종료)) {
      m_LastKeyTick = TickCount();
      Close_Timer.start();
    }
  });
}

void AdminPinPad::CMD_Click(int Index) {
  Steps s(kForm, QStringLiteral("CMD_Click"), ErrorPolicy::Sink());
  // Every tap except cancel and a successful confirm restarts the idle count, including an
  // unmatched confirm and an unknown index.
  bool restart = true;
  s(1, [&] {
    // Pressing 1 and then key 11 gives the entry "1000", shown as four dots.
    if (Index >= 0 && Index <= 9) {
      entry_ += QString::number(Index);
    } else if (Index == 10) {
      entry_ += QStringLiteral("00");
    } else if (Index == 11) {
      entry_ += QStringLiteral("000");
    } else if (Index == 13) {
      // Erasing an empty entry leaves it empty.
      entry_.chop(1);
    } else if (Index == 12) {
      // Cancel closes without setting m_AdminOK, so the opener sees a refusal.
      restart = false;
      ClosePad();
      return;
    } else if (Index == 14) {
      // A confirm without a match does nothing else and leaves the pad open.
      if (match_) {
        restart = false;
        G.m_AdminOK = true;
        ClosePad();
      }
      return;
    } else {
      return;
    }
    Refresh();
  });
  // Runs after the step, so the idle clock counts from the end of the tap's work.
  if (restart) Quietly([&] { RestartIdle(); });
}

void AdminPinPad::CMD_DblClick(int Index) {
  // Double taps on cancel and confirm are dropped; on an entry key a double tap counts as one more
  // click.
  if (Index == 12 || Index == 14) return;
  Quietly([&] { CMD_Click(Index); });
}

void AdminPinPad::CMD_MouseDown(int Index) {
  Quietly([&] {
    Panel3D* key = CMD.at(size_t(Index));
    // The pressed picture sits in the slot after the rest picture; the key also shifts 1 px right
    // and down from its rest position.
    key->setPicture(keyPictures_[size_t(RestPicture(Index) + 1)]);
    // An index outside 0 to 14 makes at() throw, and Quietly swallows it.
    key->move(m_KeyRest.at(size_t(Index)) + QPoint(1, 1));
  });
}

void AdminPinPad::CMD_MouseUp(int Index) {
  Quietly([&] {
    Panel3D* key = CMD.at(size_t(Index));
    key->setPicture(keyPictures_[size_t(RestPicture(Index))]);
    key->move(m_KeyRest.at(size_t(Index)));
  });
}

void AdminPinPad::Close_Timer_Timer() {
  Quietly([&] {
    // Whole seconds since the last tap; at 4 seconds the caption reads 11.
    const int32_t elapsed = int32_t(TickDiff(TickCount(), m_LastKeyTick)) / 1000;
    // At 15 seconds or more the timer stops and the pad closes as if cancelled.
    if (elapsed >= kIdleSeconds) {
      LetWindowEventsRun();
      Close_Timer.stop();
      ClosePad();
      return;
    }
    // A negative elapsed time leaves the countdown blank.
    ssp남은시간->setCaption(elapsed >= 0 ? QString::number(kIdleSeconds - elapsed) : QString());
    LetWindowEventsRun();
  });
}

void AdminPinPad::Refresh() {
  sspRegNum[0]->setVisible(!entry_.isEmpty());
  // One "●" per character entered, never the digits themselves.
  sspRegNum[0]->setCaption(QString(entry_.size(), QChar(0x25CF)));
  // An empty entry never matches, not even an empty password.
  match_ = !entry_.isEmpty() && entry_ == G.m_AdminPIN;
  // In the exit pad, the keystroke that completes the PIN ends the program, stopping the companion
  // processes first under dual-monitor use. The return skips the message because the program is
  // ending.
  if (match_ && m_Caller == QString::fromUtf16(인증::종료)) {
    if (G.m_UseDualMonitor) StopCompanion();
    EndProgram(0);
    return;
  }
  ssp인증메시지->setCaption(match_ ? QString::fromUtf16(인증::인증되었습니다) : QString());
}

// Only matters while Close_Timer runs, that is, for the exit pad.
void AdminPinPad::RestartIdle() { m_LastKeyTick = TickCount(); }

void AdminPinPad::ClosePad() {
  Close_Timer.stop();
  // Hiding ends the nested loop of ShowModal, so the opener's call returns.
  hide();
  LetWindowEventsRun();
}

void AdminPinPad::StopCompanion() {
  for (const QString& name : CompanionNames()) {
    // Each name gets its own guard, so a failure on one companion still lets the next be checked.
    Quietly([&] {
      // A companion whose file is absent from the program folder is skipped without looking for
      // its process.
      if (!FileExists(QDir(ProgramFolder()).filePath(name))) return;
      const int32_t pid = IsProcessExist(name);
      // A result of zero or less means the process is not running.
      if (pid <= 0) return;
      KillProcess(pid);
      WriteLog(QStringLiteral("Prepare ... kill ") + name + QStringLiteral(" (PID ") + QString::number(pid) +
               QStringLiteral(")"));
    });
  }
}

QImage AdminPinPad::BackgroundPicture() {
  // Draws, on a fixed 1024 x 768 white canvas, the yellow top bar, the title band above the rule
  // at y 160, the grey left column with its instruction card and the PIN field row.
  QImage img(1024, 768, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x2D, 0x24, 0x1D), grey(0xEE, 0xEC, 0xEA), hint(0xB8, 0xB2, 0xAC), blue(0x1E, 0x6A, 0xE8);
  p.fillRect(QRect(0, 0, 1024, 30), QColor(0xFF, 0xD2, 0x3F));
  p.fillRect(QRect(0, 30, 1024, 130), Qt::white);
  p.setPen(QColor(0xD9, 0xD0, 0xC7));
  p.drawLine(0, 160, 1024, 160);
  auto text = [&](const QRectF& r, const QString& t, const QFont& f, const QColor& c, Qt::Alignment a) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, int(a), t);
  };
  text(QRectF(0, 30, 1024, 130), QStringLiteral("관리자 인증"), PixelFont(QStringLiteral("나눔고딕"), 46, true), ink,
       Qt::AlignCenter);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(700, 75, 120, 40), 20, 20);
  text(QRectF(700, 75, 120, 40), QStringLiteral("관리자용"), PixelFont(QStringLiteral("나눔고딕"), 18, true),
       Qt::white, Qt::AlignCenter);
  // The left column: a hand on a phone and the instruction card.
  p.fillRect(QRect(0, 161, 350, 607), grey);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(130, 210, 90, 150), 14, 14);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(140, 225, 70, 110), 6, 6);
  p.setBrush(QColor(0xF2, 0xB4, 0x8C));
  p.drawEllipse(QRectF(175, 300, 70, 70));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(40, 420, 270, 230), 18, 18);
  const QFont card = PixelFont(QStringLiteral("나눔고딕"), 26, true);
  text(QRectF(40, 450, 270, 50), QStringLiteral("비밀번호 입력 후"), card, ink, Qt::AlignCenter);
  p.setPen(Qt::NoPen);
  p.setBrush(blue);
  p.drawRoundedRect(QRectF(75, 512, 80, 44), 10, 10);
  text(QRectF(75, 512, 80, 44), QStringLiteral("확인"), card, Qt::white, Qt::AlignCenter);
  text(QRectF(165, 510, 130, 50), QStringLiteral("버튼을"), card, ink, Qt::AlignLeft | Qt::AlignVCenter);
  text(QRectF(40, 570, 270, 50), QStringLiteral("눌러주세요"), card, ink, Qt::AlignCenter);
  // The field row.
  p.setPen(QColor(0xD9, 0xD0, 0xC7));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(380, 197, 620, 121), 16, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(grey);
  p.drawRoundedRect(QRectF(395, 232, 160, 52), 26, 26);
  text(QRectF(395, 232, 160, 52), QStringLiteral("비밀번호"), PixelFont(QStringLiteral("나눔고딕"), 24, true), ink,
       Qt::AlignCenter);
  // The hint is drawn in the rectangle of sspRegNum[0], which covers it while digits are entered.
  text(QRectF(570, 205, 370, 100), QStringLiteral("비밀번호를 입력해주세요"),
       PixelFont(QStringLiteral("나눔고딕"), 28), hint, Qt::AlignCenter);
  return img;
}

}  // namespace kiosk
