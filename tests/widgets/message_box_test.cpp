#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/message_box.h"
#include "platform/message_box_qt.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

using MessageBoxTest = test::WindowTest;

TEST_F(MessageBoxTest, BoxesShowTheirTextPlainWithTheirIcon) {
  InstallMessageBoxes();
  struct Seen {
    QMessageBox::Icon icon;
    Qt::TextFormat format;
    QString text;
  };
  std::vector<Seen> seen;
  auto closeNextBox = [&] {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen.push_back({box->icon(), box->textFormat(), box->text()});
      box->accept();
    });
  };
  const QString server = QStringLiteral("<b>가게</b> & <img src=x>");
  closeNextBox();
  MessageBoxes().Critical(server, nullptr);
  closeNextBox();
  MessageBoxes().Plain(QStringLiteral("로그인에 실패했습니다."), nullptr);
  SetMessageBoxes(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(seen[0].format, Qt::PlainText);
  EXPECT_EQ(seen[0].text, server);
  EXPECT_EQ(seen[1].icon, QMessageBox::NoIcon);
}

// Whoever owns it, closing a box never ends the program: not even a box of
// no window while no window is active (the kiosk's own windows are tool
// windows, which Qt does not count as open).
TEST_F(MessageBoxTest, ClosingABoxNeverEndsTheProgram) {
  InstallMessageBoxes();
  QWidget tool(nullptr, Qt::Tool);
  test::BoxCloser closer;
  for (QWidget* owner : {static_cast<QWidget*>(nullptr), &tool}) {
    EXPECT_EQ(test::QuitsAskedDuring([&] { MessageBoxes().Plain(QStringLiteral("x"), owner); }), 0)
        << (owner ? "owned" : "no owner");
  }
  ASSERT_EQ(closer.parents.size(), 2u);
  EXPECT_EQ(closer.parents[0], nullptr);
  EXPECT_EQ(closer.parents[1], &tool) << "the owner is the box's parent";
}

}  // namespace
}  // namespace kiosk
