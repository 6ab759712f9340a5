// The main window's staff corners (settings, the program's end, hiding the
// closed and notice screens) and the guest's auxiliary commands.
#include "main_window/staff_corners.h"

#include <QDesktopServices>
#include <QPointer>

#include "admin/frm_admin_auth.h"
#include "admin/frm_setting.h"
#include "admin/modal.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "common/widgets/pictures.h"
#include "main_window/frm_main.h"
#include "main_window/reset_rules.h"
#include "reception/menu_picker.h"
#include "startup/server_switches.h"
#include "startup/startup_settings.h"

namespace kiosk {

namespace {

// This is a function-local static, so it exists from first use. It stays empty until
// SetBrowserOpener installs a function.
std::function<void(const QUrl&)>& Opener() {
  static std::function<void(const QUrl&)> o;
  return o;
}

// Nothing here is reported: a failing step is skipped.
template <class F>
void Quietly(F&& step) {
  // Every exception is swallowed, so each wrapped step of the handlers below runs whether or not
  // the ones before it threw.
  try {
    step();
  } catch (...) {
  }
}

// This is empty when m_BaseURL has no host, and DetailsPageUrl then returns an invalid address.
QString ServiceHost() { return QUrl(G.m_BaseURL).host(); }

// The pad, built afresh for the visit, shown modal.
void AskPin(const char16_t* caller) {
  // The pad lives on the stack and is destroyed once ShowModal returns, so nothing of it survives
  // the visit.
  AdminPinPad pad;
  pad.m_FirstActivated = true;
  pad.m_Caller = QString::fromUtf16(caller);
  ShowModal(pad);
}

}  // namespace

QUrl DetailsPageUrl(const QString& page) {
  const QString host = ServiceHost();
  if (host.isEmpty()) return QUrl();
  QUrl url;
  const QUrl configured(ReadServerSettings().httpsBase);
  // The configured https base is used whole only when it is https and its host matches ignoring
  // case. Otherwise the address is rebuilt: an http m_BaseURL with port 8080 yields https on the
  // same host with no port, since only an https base passes its port on.
  if (configured.scheme() == u"https" && configured.host().compare(host, Qt::CaseInsensitive) == 0) {
    url = configured;
  } else {
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    const QUrl base(G.m_BaseURL);
    if (base.scheme() == u"https" && base.port() > 0) url.setPort(base.port());
  }
  url.setPath(page);
  return url;
}

bool OpenDetailsPage(const QString& page) {
  const QUrl url = DetailsPageUrl(page);
  // The address is checked again after building, so an unparsable base or any host mismatch opens
  // nothing and returns false.
  if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() ||
      url.host().compare(ServiceHost(), Qt::CaseInsensitive) != 0)
    return false;
  // An installed opener takes precedence over the system handler.
  if (Opener())
    Opener()(url);
  else
    QDesktopServices::openUrl(url);
  return true;
}

void SetBrowserOpener(std::function<void(const QUrl&)> opener) { Opener() = std::move(opener); }

void MainWindow::WireStaffCorners() {
  for (int k = 0; k < 2; ++k)
    QObject::connect(lblConfig[size_t(k)], &TouchControl::clicked, this, [this, k] { lblConfig_Click(k); });
  QObject::connect(picLogo, &TouchControl::clicked, this, [this] { picLogo_Click(); });
  for (int k = 0; k < 4; ++k)
    QObject::connect(lblTerminate[size_t(k)], &TouchControl::clicked, this, [this, k] { lblTerminate_Click(k); });
  QObject::connect(lbl메뉴추가, &TouchControl::clicked, this, [this] { lbl메뉴추가_Click(); });
  QObject::connect(lbl개인정보, &TouchControl::clicked, this, [this] { lbl개인정보_Click(); });
  QObject::connect(lbl이용약관, &TouchControl::clicked, this, [this] { lbl이용약관_Click(); });
  for (int k = 0; k < 2; ++k) {
    QObject::connect(opt합셕[size_t(k)], &TouchControl::pressed, this, [this, k] { opt합셕_MouseDown(k); });
    QObject::connect(opt합셕[size_t(k)], &TouchControl::released, this, [this, k] { opt합셕_MouseUp(k); });
  }
}

void MainWindow::ShowBackdrop() {
  // Only screen size 1 uses backdrop frame 5; other sizes skip both showing and hiding it.
  if (G.m_ScreenSize != 1) return;
  // Queued window events run first; then frame 5 is shown, raised above its siblings and dimmed.
  Quietly([&] { LetWindowEventsRun(); });
  Quietly([&] { picFrame[5]->show(); });
  Quietly([&] { picFrame[5]->raise(); });
  Quietly([&] { DimBackground(*picFrame[5], 0, 0, 0); });
}

void MainWindow::HideBackdrop() {
  if (G.m_ScreenSize != 1) return;
  Quietly([&] { picFrame[5]->hide(); });
}

void MainWindow::lblConfig_Click(int Index) {
  // Index 0 asks for nothing and only reaches the HideBackdrop at the end.
  if (Index != 0) {
    // Guarded: nothing that runs while the pad is up may leave it dangling.
    QPointer<SettingsWindow> settings;
    Quietly([&] { settings = &LoadSettingsWindow(); });
    // The flag is cleared before the pad, so only a PIN accepted during this visit lets the
    // settings open.
    Quietly([&] { G.m_AdminOK = false; });
    Quietly([&] { ShowBackdrop(); });
    Quietly([&] { AskPin(인증::설정); });
    // If the settings window is deleted while the pad is up, the QPointer becomes null and nothing
    // opens.
    if (G.m_AdminOK && settings) {
      Quietly([&] {
        ShowModal(*settings);
        // Unloaded by its own close; deleted here, outside its handlers.
        if (settings && settings->Closed()) UnloadSettingsWindow();
      });
      // After the settings close, the guidance text is rebuilt from bottomtext2, the settings are
      // read again and the form is re-initialised. Each is a separate step, so one failure does
      // not stop the rest.
      Quietly([&] {
        ssp안내멘트->setCaption(GuidanceText(ReadSetting(QString::fromUtf16(키::bottomtext2))));
        ssp안내멘트->show();
      });
      Quietly([&] { 설정_읽기(); });
      Quietly([&] { Init_Form(true); });
      Quietly([&] { Load_Setting(); });
      Quietly([&] { 설정_읽기2(); });
    }
  }
  // This runs for every index, also when the PIN was refused.
  Quietly([&] { HideBackdrop(); });
}

void MainWindow::picLogo_Click() { lblConfig_Click(1); }

void MainWindow::lblTerminate_Click(int Index) {
  switch (Index) {
    case 0:
    case 1:
      // Corners 0 and 1 share the PIN path; once the pad returns, only the backdrop is removed
      // here.
      Quietly([&] { G.m_AdminOK = false; });
      Quietly([&] { ShowBackdrop(); });
      // A matching PIN ends the program inside the pad.
      Quietly([&] { AskPin(인증::종료); });
      Quietly([&] { HideBackdrop(); });
      break;
    case 2:
      Quietly([&] {
        // picFrame[4] is hidden only while the hours gate is on; case 3 hides picFrame[6]
        // unconditionally.
        if (G.m_HoursGate) picFrame[4]->hide();
      });
      break;
    case 3: Quietly([&] { picFrame[6]->hide(); }); break;
    default: break;
  }
}

void MainWindow::lbl메뉴추가_Click() {
  Quietly([&] { ShowBackdrop(); });
  Quietly([&] {
    MenuPicker& picker = MenuPickerFor(G.m_ScreenSize == 1);
    picker.m_FirstActivated = true;
    // The picker starts from a copy of the order cart.
    picker.m_SELECTED = G.m_OrderCart;
    picker.ShowModal();
  });
  Quietly([&] { HideBackdrop(); });
  // The order is drawn twice, 50 ms apart, once the picker has closed.
  Quietly([&] { Draw_Order(); });
  Quietly([&] { WaitMs(50); });
  Quietly([&] { Draw_Order(); });
}

void MainWindow::lbl개인정보_Click() {
  Quietly([&] { OpenDetailsPage(QString::fromUtf16(페이지::details_Info2)); });
}

void MainWindow::lbl이용약관_Click() {
  Quietly([&] { OpenDetailsPage(QString::fromUtf16(페이지::details_Info1)); });
}

void MainWindow::opt합셕_MouseDown(int Index) {
  // A pressed row turns darker grey (192) and goes back to lighter grey (231) on release.
  Quietly([&] { opt합셕.at(size_t(Index))->setBackColor(QColor(192, 192, 192)); });
}

void MainWindow::opt합셕_MouseUp(int Index) {
  Quietly([&] { opt합셕.at(size_t(Index))->setBackColor(QColor(231, 231, 231)); });
}

}  // namespace kiosk
