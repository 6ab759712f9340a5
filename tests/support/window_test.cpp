/*
 * Gives window tests their fixture and helpers: SetUp points the per-user folder, the program's
 * end and the globals Main sets at test values, and TearDown waits out picture decodes, destroys
 * the forms and undoes those settings. QuitsAskedDuring runs a step inside a nested event loop
 * while a filter counts and drops Quit events. SlowFirstPaint hooks a widget's first paint to move
 * the fake clock, and BoxCloser polls on a 20 ms timer for a message box to press.
 */
#include "support/window_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

#include "common/state.h"
#include "common/widgets/fonts.h"
#include "platform/program_end.h"
#include "platform/single_instance.h"
#include "platform/user_settings.h"
#include "startup/main_entry.h"
#include "support/system_input.h"

// Widget test binaries get a QApplication with the kiosk's default font.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  kiosk::InstallDefaultFont();
  return app;
}

namespace kiosk::test {

QString GeneratedSkinFolder() { return QStringLiteral(KIOSK_SKIN_DIR); }

void PostTap(QWidget* w) { QueueSystemTap(w); }

namespace {
class QuitWatch : public QObject {
 public:
  int quits = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the application's own Quit events are counted; returning true keeps each from reaching
    // the application, so it cannot end the loop.
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit) return false;
    ++quits;
    return true;
  }
};
}  // namespace

int QuitsAskedDuring(const std::function<void()>& step) {
  QuitWatch watch;
  QCoreApplication::instance()->installEventFilter(&watch);
  // The step is queued so it runs only once exec below has started the loop; capturing by
  // reference holds because exec returns only after the step has run.
  QTimer::singleShot(0, [&] {
    step();
    // A quit asked for by a closing window is posted: let it arrive.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::exit(0);
  });
  QCoreApplication::exec();
  // The filter is removed before watch goes out of scope, so the application keeps no pointer to
  // it.
  QCoreApplication::instance()->removeEventFilter(&watch);
  return watch.quits;
}

SlowFirstPaint::SlowFirstPaint(FakeClock& clock, QWidget* widget, uint64_t ms) : clock_(clock), ms_(ms) {
  widget->installEventFilter(this);
}

bool SlowFirstPaint::eventFilter(QObject*, QEvent* event) {
  // Only the first paint counts: with ms 300 the first paint adds 300 to ticks and later paints
  // add nothing; returning false lets every paint go on.
  if (event->type() == QEvent::Paint && !painted_) {
    painted_ = true;
    clock_.ticks += ms_;
  }
  return false;
}

BoxCloser::BoxCloser() {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // Whatever modal widget is active is checked each tick; only a QMessageBox is pressed, and its
    // parent is noted before the click closes it.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      parents.emplace_back(box->parentWidget());
      box->button(QMessageBox::Ok)->click();
    }
  });
  timer_.start(20);
}

void WindowTest::SetUp() {
  KioskTest::SetUp();
  clock_.autoAdvance = 600;
  SetUserConfigFolder(PathOf(QStringLiteral("user/fsPelvo")));
  // Each requested exit code is recorded instead of ending the program; TearDown sets the handler
  // back to null.
  SetEndProgramHandler([this](int code) { ended_.push_back(code); });
  G.m_Sep = G.m_CartSep = QStringLiteral("◈");
  G.m_TwipsPerPixelX = G.m_TwipsPerPixelY = G.m_TwipsPerPixelX2 = G.m_TwipsPerPixelY2 = 1;
  G.m_SkinPath = PathOf(QStringLiteral("skin2"));
  G.m_MenuImagePath = PathOf(QStringLiteral("menu_img"));
}

void WindowTest::TearDown() {
  WaitForPictures();  // no decode of this test's files runs on into the next test
  // Forms are destroyed before the end handler is cleared, so an end asked for while they close is
  // still recorded rather than taken.
  DestroyAllForms();
  ReleaseInstanceLock();
  SetEndProgramHandler(nullptr);
  SetUserConfigFolder(QString());
  KioskTest::TearDown();
}

void WindowTest::CopySkins() {
  QDir source(GeneratedSkinFolder());
  QDir().mkpath(G.m_SkinPath);
  const QStringList names = source.entryList({QStringLiteral("*.gif")}, QDir::Files);
  // An ASSERT in a void helper returns only from CopySkins, not from the test that called it.
  ASSERT_FALSE(names.isEmpty()) << "no generated skins in " << GeneratedSkinFolder().toStdString();
  // QFile::copy does not overwrite, so a second CopySkins into the same folder fails here.
  for (const QString& name : names)
    ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(G.m_SkinPath).filePath(name)));
}

QString WindowTest::SaveScreenshot(QWidget& widget, const QString& name) {
  QDir dir(QStringLiteral(KIOSK_SCREENSHOT_DIR));
  dir.mkpath(QStringLiteral("."));
  const QString path = dir.filePath(name + QStringLiteral(".png"));
  // The result of save is not checked: the path comes back even when no file was written.
  widget.grab().save(path);
  return path;
}

}  // namespace kiosk::test
