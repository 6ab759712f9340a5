/*
 * Builds and runs the store's login window. The constructor lays out fixed controls, then
 * Form_Load sizes, skins and fills them from the saved login record. The first activation fills
 * the boxes when the record says to remember and, for automatic login, runs the login command
 * itself; otherwise it uncovers the button. The login command posts over HTTPS and falls back to
 * HTTP on a blank reply. On success it saves the record, sets the run's global login values, opens
 * the main window and unloads this one; three failures end the program.
 */
#include "startup/frm_login.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

#include "common/errors.h"
#include "common/files.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/process.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/fonts.h"
#include "common/widgets/line_edit.h"
#include "common/widgets/pictures.h"
#include "common/widgets/touch.h"
#include "main_window/frm_main.h"
#include "menu/menu_pictures.h"
#include "platform/message_box.h"
#include "platform/program_end.h"
#include "platform/user_settings.h"
#include "startup/login_request.h"
#include "startup/saved_login.h"

namespace kiosk {
namespace {

constexpr int kWidth = 450, kHeight = 515;
// The cover over the login button while the command is not available.
const QColor kCover(45, 36, 29);
const QColor kText(0x2D, 0x24, 0x1D);

// A QPointer, so a window deleted elsewhere reads as null and LoginForm builds a new one.
QPointer<LoginWindow>& Instance() {
  static QPointer<LoginWindow> w;
  return w;
}

QString SkinFile(const QString& name) { return QDir(G.m_SkinPath).filePath(name); }

// From here on in the login command, a failing step is skipped silently.
template <class F>
void Quietly(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

QLineEdit* MakeBox(QWidget* parent, const char* name, int left, int top) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(left, top, 342, 38);
  box->setFrame(false);
  box->setAlignment(Qt::AlignCenter);
  box->setFont(DesignFont(QStringLiteral("여기어때 잘난체"), 24, true));
  box->setTextMargins(0, 0, 0, 0);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, kText);
  box->setPalette(palette);
  return box;
}

}  // namespace

// Every control is built before Form_Load runs, since its steps reach the boxes, toggles and wait
// picture.
LoginWindow::LoginWindow() : FormBase(Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("LOGIN"));
  setBackColor(QColor(0xFB, 0xF8, 0xF4));

  lbl앱이름 = new QLabel(this);
  lbl앱이름->setObjectName(QStringLiteral("lbl앱이름"));
  lbl앱이름->setGeometry(130, 170, 166, 21);
  lbl앱이름->setTextFormat(Qt::PlainText);
  lbl앱이름->setAlignment(Qt::AlignCenter);
  lbl앱이름->setFont(DesignFont(QStringLiteral("나눔고딕"), 9));
  QPalette labelPalette = lbl앱이름->palette();
  labelPalette.setColor(QPalette::WindowText, kText);
  lbl앱이름->setPalette(labelPalette);
  lbl앱이름->setText(QStringLiteral("뮤타르노"));

  ID = MakeBox(this, "ID", 51, 243);
  PW = MakeBox(this, "PW", 51, 309);
  PW->setEchoMode(QLineEdit::Password);
  ShowPasswordAsStars(*PW);

  for (int i = 0; i < 2; ++i) {
    auto* t = new Ribbon3D(this);
    t->setObjectName(QStringLiteral("chkLoadValue%1").arg(i));
    t->setGeometry(i == 0 ? 42 : 230, 367, 29, 29);
    // Each toggle passes its own index to the shared click handler.
    connect(t, &TouchControl::clicked, this, [this, i] { chkLoadValue_Click(i); });
    chkLoadValue[size_t(i)] = t;
  }
  // The design's pictures of the first toggle; the load gives them to the second.
  chkLoadValue[0]->setPictureUp(DrawnTogglePicture(QSize(29, 29), false));
  chkLoadValue[0]->setPictureDown(DrawnTogglePicture(QSize(29, 29), true));

  lblLogin = new TouchLabel(this);
  lblLogin->setObjectName(QStringLiteral("lblLogin"));
  lblLogin->setGeometry(50, 439, 350, 76);
  lblLogin->setBackColor(kCover);
  connect(lblLogin, &TouchControl::clicked, this, [this] { lblLogin_Click(); });

  picWait = new PictureBox(this);
  picWait->setObjectName(QStringLiteral("picWait"));
  picWait->resize(100, 100);
  picWait->setBackColor(Qt::white);
  picWait->setBorder(true);
  imgWait = new Panel3D(picWait);
  imgWait->setObjectName(QStringLiteral("imgWait"));
  imgWait->setGeometry(16, 16, 64, 64);
  imgWait->setBevel(Panel3D::Bevel::None);
  imgWait->setBackColor(Qt::white);

  // Enter moves on like Tab: the toggles take the focus too.
  setTabOrder(ID, PW);
  // The tab order runs ID, PW, the remember toggle, then the automatic toggle; the Enter-as-Tab
  // handling in Form_KeyPress follows it.
  setTabOrder(PW, chkLoadValue[0]);
  setTabOrder(chkLoadValue[0], chkLoadValue[1]);
  // Key preview: the window sees every key before the focused control.
  for (QWidget* w : {static_cast<QWidget*>(ID), static_cast<QWidget*>(PW), static_cast<QWidget*>(chkLoadValue[0]),
                     static_cast<QWidget*>(chkLoadValue[1]), static_cast<QWidget*>(this)})
    w->installEventFilter(this);

  // Loading at the end of the constructor leaves the login button covered and disabled until
  // Form_Activate.
  Form_Load();
}

void LoginWindow::Form_Load() {
  Steps s(QStringLiteral("frmLogin"), QStringLiteral("Form_Load"), ErrorPolicy::Log());
  s(1, [&] {
    resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      // Centred on the primary screen with halves rounded to even: a 1920 x 1080 screen gives x =
      // 735 and y = 282 (from 282.5).
      move(g.x() + int(RoundHalfEven((g.width() - kWidth) / 2.0)),
           g.y() + int(RoundHalfEven((g.height() - kHeight) / 2.0)));
    }
  });
  s(2, [&] {
    const QString file = SkinFile(QStringLiteral("0001.gif"));
    // A missing skin file leaves the background colour; the same holds for the wait picture below.
    if (FileExists(file)) setBackgroundPicture(LoadPictureImage(file));
  });
  s(3, [&] {
    const QString file = SkinFile(QStringLiteral("0106.gif"));
    if (FileExists(file)) imgWait->setPicture(LoadPicture(file));
  });
  s(4, [&] {
    // Centred in the window that step 1 already sized to 450 x 515, which gives (175, 208) for the
    // 100 x 100 picture.
    picWait->move(int(RoundHalfEven((width() - picWait->width()) / 2.0)),
                  int(RoundHalfEven((height() - picWait->height()) / 2.0)));
    picWait->hide();
  });
  s(5, [&] {
    // Copies the first toggle's pictures, so it depends on the constructor having set them.
    chkLoadValue[1]->setPictureUp(chkLoadValue[0]->pictureUp());
    chkLoadValue[1]->setPictureDown(chkLoadValue[0]->pictureDown());
  });
  s(6, [&] { FormRound(*this, 85, false); });
  s(7, [&] {
    SetLoginAvailable(false);
    ID->clear();
    PW->clear();
    chkLoadValue[0]->setValue(false);
    chkLoadValue[1]->setValue(false);
  });
  // The record is read once here; its items are 0 remember, 1 automatic, 2 ID and 3 password.
  s(8, [&] { m_LoginRecord = ReadSavedLogin(); });
  s(9, [&] {
    // value() tolerates a shorter record, so the toggles are set even when Form_Activate later
    // rejects the record for not having four items.
    chkLoadValue[0]->setValue(ToBool(m_LoginRecord.value(0)));
    chkLoadValue[1]->setValue(ToBool(m_LoginRecord.value(1)));
  });
}

void LoginWindow::Form_Activate() {
  Steps s(QStringLiteral("frmLogin"), QStringLiteral("Form_Activate"), ErrorPolicy::Log());
  // Only an activation with m_FirstActivated set goes on; any other activation logs and returns.
  if (!m_FirstActivated) {
    s(1, [&] { WriteLog(QStringLiteral("  [frmLogin→Form_Activate] Quit")); });
    return;
  }
  s(2, [&] {
    WriteLog(QStringLiteral("  [frmLogin→Form_Activate] Enter"));
    m_FirstActivated = false;
  });
  // A record of other than four items leaves the boxes empty and the button covered.
  if (!s.ok() || m_LoginRecord.size() != 4) return;
  s(3, [&] {
    if (ToBool(m_LoginRecord[0])) {
      ID->setText(m_LoginRecord[2]);
      PW->setText(m_LoginRecord[3]);
    }
  });
  bool automatic = false;
  s(4, [&] { automatic = ToBool(m_LoginRecord[1]); });
  if (!s.ok()) return;
  if (automatic) {
    // The wait lets events run, which may delete this window; self detects that before the login
    // runs.
    QPointer<LoginWindow> self(this);
    s(5, [&] {
      ID->setEnabled(false);
      PW->setEnabled(false);
    });
    s(6, [&] { WaitMs(100); });
    if (!self) return;
    s(7, [&] { lblLogin_Click(); });
  } else {
    // Without automatic login, this is the only place where the button is uncovered after loading.
    s(8, [&] { SetLoginAvailable(true); });
  }
}

void LoginWindow::Form_KeyPress(int& KeyAscii) {
  Steps s(QStringLiteral("frmLogin"), QStringLiteral("Form_KeyPress"), ErrorPolicy::Log());
  if (KeyAscii != 13) return;
  QWidget* focused = nullptr;
  s(1, [&] { focused = focusWidget(); });
  if (!s.ok()) return;
  // Enter in the password box runs the login when the button is enabled and leaves KeyAscii at 13,
  // so the key is not swallowed.
  if (focused && focused->objectName() == u"PW") {
    s(2, [&] {
      if (lblLogin->isEnabled()) lblLogin_Click();
    });
    return;
  }
  // Anywhere else, Enter is swallowed and a posted Tab moves the focus on.
  s(3, [&] { KeyAscii = 0; });
  s(4, [&] { SendKeysShell(QStringLiteral("{TAB}"), false); });
  s(5, [&] { LetWindowEventsRun(); });
}

void LoginWindow::SendKeysShell(const QString& keys, bool wait) {
  try {
    QWidget* target = QApplication::focusWidget();
    // Uses the application's focus widget when it belongs to this window, and otherwise this
    // window's own focus widget.
    if (!target || target->window() != this) target = focusWidget();
    if (!target) return;
    auto send = [&](int key, const QString& text) {
      QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
      if (keys.mid(i, 5).compare(QStringLiteral("{TAB}"), Qt::CaseInsensitive) == 0) {
        send(Qt::Key_Tab, QStringLiteral("\t"));
        // Skips the rest of "{TAB}"; with the loop's increment, five characters are consumed.
        i += 4;
      } else {
        // Any other character is sent on its own, as text with no key code.
        send(0, keys.mid(i, 1));
      }
    }
    // The events are posted, so without wait they are handled only when the event loop next runs.
    if (wait) LetWindowEventsRun();
  } catch (...) {
  }
}

void LoginWindow::chkLoadValue_Click(int Index) {
  Steps s(QStringLiteral("frmLogin"), QStringLiteral("chkLoadValue_Click"), ErrorPolicy::Log());
  s(1, [&] {
    // Any click on the automatic toggle also turns the remember toggle on.
    if (Index == 1) chkLoadValue[0]->setValue(true);
  });
}

// Both conditions must hold; SetLoginAvailable changes them together.
bool LoginWindow::LoginAvailable() const { return lblLogin->isEnabled() && !lblLogin->opaque(); }

void LoginWindow::SetLoginAvailable(bool on) {
  lblLogin->setOpaque(!on);
  lblLogin->setEnabled(on);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Form_KeyPress may run the login, which can delete the control; the guard checks that it
      // still exists.
      QPointer<QObject> control(watched);
      int ascii = 13;
      Form_KeyPress(ascii);
      // KeyAscii 0 means Enter was handled as Tab, so the key is consumed here.
      if (ascii == 0) return true;
      // The control gets the key now, and it ends there: a line edit ignores
      // Enter, and Qt would pass the same key on to this window's filter.
      if (control && control != this) control->event(event);
      key->accept();
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

void LoginWindow::lblLogin_Click() {
  Steps s(QStringLiteral("frmLogin"), QStringLiteral("lblLogin_Click"), ErrorPolicy::Log());
  QPointer<LoginWindow> self(this);
  s(1, [&] {
    picWait->raise();
    picWait->show();
    // Events run so the wait picture appears before the request is posted.
    LetWindowEventsRun();
  });
  if (!self) return;
  LoginAttempt https;
  // PostLogin records its outcome in s; the command goes on only if it succeeded and the window
  // still exists.
  PostLogin(s, LoginAttempt::Scheme::Https, ID->text(), PW->text(), https);
  if (!s.ok() || !self) return;

  // From here on a failing step is skipped and the next one runs.
  QString reply = https.reply;
  Quietly([&] {
    if (!IsBlankReply(reply)) return;
    // A blank HTTPS reply is retried over HTTP unless HttpFallbackRefusal gives a reason, which is
    // logged instead.
    const QString refusal = HttpFallbackRefusal(https);
    if (!refusal.isEmpty()) {
      WriteLog(QStringLiteral("logins() ... ") + refusal, QStringLiteral("_WinHttp"));
      return;
    }
    Steps again(QStringLiteral("frmLogin"), QStringLiteral("lblLogin_Click"),
                ErrorPolicy::Silent(ErrorPolicy::Then::End));
    LoginAttempt http;
    PostLogin(again, LoginAttempt::Scheme::Http, ID->text(), PW->text(), http);
    reply = http.reply;
  });
  if (!self) return;
  Quietly([&] { picWait->hide(); });

  bool success = false;
  // Success is any reply containing "성공"; anything else, including a blank reply, counts as a
  // failure.
  Quietly([&] { success = reply.contains(QStringLiteral("성공")); });
  if (success) {
    Quietly([&] {
      // A record that cannot be saved does not stop the login, but it is logged.
      Steps record(QStringLiteral("frmLogin"), QStringLiteral("lblLogin_Click"),
                   ErrorPolicy{ErrorPolicy::To::Log, QString(), ErrorPolicy::Then::Continue});
      record(10, [&] {
        const QString text =
            BuildSavedLogin(chkLoadValue[0]->value(), chkLoadValue[1]->value(), ID->text(), PW->text());
        // A failed write raises a file error that this record's policy logs and then passes over.
        if (int err = 0; !WriteSavedLogin(text, &err)) RaiseFileError(err, UserSettingsFile());
      });
    });
    Quietly([&] {
      // The store number and name change only when the reply carries their tags; otherwise the
      // previous globals stay.
      if (const auto no = ReplyTag(reply, QStringLiteral("번호"))) G.m_StoreNo = *no;
    });
    Quietly([&] {
      if (const auto name = ReplyTag(reply, QStringLiteral("storename"))) G.m_StoreName = *name;
    });
    Quietly([&] {
      G.m_LoginID = ID->text();
      G.m_LoginPassword = PW->text();
      G.m_AdminPIN = PW->text();
    });
    Quietly([&] {
      // The window is hidden and events run before the catalogue load, so it disappears first.
      hide();
      LetWindowEventsRun();
    });
    Quietly([&] { LoadCatalogue(); });
    Quietly([&] { ReadServerSwitches(); });
    Quietly([&] {
      if (G.m_UseDualMonitor) RestartCompanion();
    });
    Quietly([&] {
      MainWindow& main = MainForm();
      // Set before show, so the main window's first activation sees it.
      main.m_FirstActivated = true;
      main.show();
    });
    // While the start screen waits for the first guest.
    Quietly([&] { PrefetchMenuPictures(); });
    // Deferred deletion lets this call return on a live object.
    Quietly([&] { UnloadLoginForm(); });
    return;
  }

  Quietly([&] { ++m_FailCount; });
  // On this window's third failure, the program ends with code 0 after the message.
  if (m_FailCount >= 3) {
    Quietly([&] { MessageBoxes().Critical(QString::fromUtf16(로그인문구::세번실패), this); });
    EndProgram(0);
    return;
  }
  Quietly([&] { MessageBoxes().Plain(QString::fromUtf16(로그인문구::실패), this); });
  // The message box may let this window be deleted; in that case the guard skips the re-enabling.
  if (!self) return;
  Quietly([&] {
    ID->setEnabled(true);
    PW->setEnabled(true);
    // Re-enables the boxes that automatic login disabled and uncovers the button.
    SetLoginAvailable(true);
  });
}

LoginWindow& LoginForm() {
  // A window is created on first use, and again on any use after the previous one was unloaded or
  // destroyed.
  if (!Instance()) Instance() = new LoginWindow;
  return *Instance();
}

bool LoginFormLoaded() { return !Instance().isNull(); }

void UnloadLoginForm() {
  if (LoginWindow* w = Instance().data()) {
    // The pointer is cleared before the deferred delete, so LoginFormLoaded is false at once and
    // LoginForm would build a new window.
    Instance().clear();
    w->hide();
    w->deleteLater();
  }
}

void DestroyLoginForm() {
  if (LoginWindow* w = Instance().data()) {
    Instance().clear();
    // Unlike UnloadLoginForm, this deletes the window at once, so it is gone when the call
    // returns.
    delete w;
  }
}

}  // namespace kiosk
