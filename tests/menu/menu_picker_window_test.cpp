#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/http.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/widgets/picture_requests.h"
#include "main_window/frm_main.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/message_box_qt.h"
#include "menu/item_dialog_opener.h"
#include "menu/menu_picker_window.h"
#include "menu/menu_pictures.h"
#include "menu/menu_table.h"
#include "menu/picker_catalogue.h"
#include "menu/picker_logic.h"
#include "support/large_photo.h"
#include "support/store_fixture.h"
#include "support/wait_until.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

// Records each call and appends the line it was given (the add command).
class FakeDialogs : public ItemDialogOpener {
 public:
  std::vector<ItemDialogCall> calls;
  QString line = QStringLiteral("새메뉴◈1◈1◈2000◈2000");
  bool timerWasOff = false;
  MenuSelectWindow* picker = nullptr;
  void Open(const ItemDialogCall& call, QString& cart) override {
    calls.push_back(call);
    if (picker) timerWasOff = !picker->Timer3.isActive();
    if (!line.isEmpty()) cart = AppendCartLine(cart, line);
  }
};

QString CartOf(int lines) {
  QString cart;
  for (int i = 1; i <= lines; ++i) cart = AppendCartLine(cart, QStringLiteral("메뉴%1◈1◈1◈1000◈1000").arg(i));
  return cart;
}

// Seven categories; "식사" holds 21 menus, the others one or none.
void FillCatalogue() {
  G.m_Categories = {"식사", "음료", "빈칸", "D", "E", "F", "G"};
  G.m_DisplayMenus.clear();
  m_MenuTable = {};
  auto add = [](const QString& category, const QString& code, const QString& groups) {
    G.m_DisplayMenus << category << QStringLiteral("메뉴 ") + code << "1000" << "" << code << groups << "" << "" << "";
    MenuRow row{};
    row[메뉴열::num] = code;
    m_MenuTable.rows.push_back(row);
  };
  for (int i = 0; i < 21; ++i) add("식사", QString::number(100 + i), i == 1 ? "2" : "0");
  add("음료", "200", "0");
  for (const char* c : {"D", "E", "F", "G"}) add(QString::fromUtf8(c), QString::fromUtf8(c), "0");
}

class PickerTest : public test::WindowTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    clock_.autoAdvance = 0;
    SetItemDialogOpener(&dialogs_);
  }
  void TearDown() override {
    picker_.reset();
    SetItemDialogOpener(nullptr);
    m_MenuTable = {};
    WindowTest::TearDown();
  }
  MenuSelectWindow& Make(bool wide) {
    picker_ = std::make_unique<MenuSelectWindow>(wide);
    dialogs_.picker = picker_.get();
    return *picker_;
  }
  // A visit opened without the service: the catalogue is set by the test.
  MenuSelectWindow& Opened(bool wide, const QString& cart) {
    MenuSelectWindow& p = Make(wide);
    p.m_SELECTED = cart;
    p.show();
    p.m_Category = G.m_Categories.value(0);
    p.Show_MainMenu(p.m_Category, 0);
    p.m_MenuPage = 0;
    p.Show_Menu(p.m_Category, 0);
    p.Draw_Order();
    p.m_CloseTick = DeadlineAfter(TickCount(), 30000);
    p.Timer3.start();
    return p;
  }
  std::unique_ptr<MenuSelectWindow> picker_;
  FakeDialogs dialogs_;
};

INSTANTIATE_TEST_SUITE_P(Layouts, PickerTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wide" : "Narrow"; });

TEST_P(PickerTest, BuildsItsTilesRowsAndCoversWithoutSkins) {
  G.m_HidePrices = true;
  G.m_DeveloperMode = false;
  MenuSelectWindow& p = Make(GetParam());
  const bool wide = GetParam();
  EXPECT_EQ(p.size(), wide ? QSize(1080, 960) : QSize(1024, 768));
  ASSERT_EQ(int(p.picMenu.size()), wide ? 25 : 20);
  ASSERT_EQ(int(p.SetNum_Frame.size()), wide ? 25 : 20);
  EXPECT_EQ(p.picMenu.back()->pos(), wide ? QPoint(627, 739) : QPoint(597, 564));
  EXPECT_EQ(p.SetNum_Frame[3]->y(), wide ? 450 : 420);
  EXPECT_EQ(p.picCover->geometry(), wide ? QRect(930, 820, 150, 50) : QRect(875, 630, 150, 50));
  EXPECT_TRUE(p.picCover->geometry().contains(p.주문금액->geometry().center()));
  EXPECT_FALSE(p.picCover->geometry().intersects(p.picBack->geometry()));
  EXPECT_FALSE(p.picCover->isHidden());
  for (MenuTile* t : p.picMenu) EXPECT_TRUE(t->isHidden() && t->가격->isHidden());
  for (CartRowBox* r : p.SetNum_Frame) EXPECT_TRUE(r->SetPrice->isHidden());
  EXPECT_FALSE(p.주문수->isHidden());
  EXPECT_TRUE(p.lbl컨트롤정보 == nullptr || p.lbl컨트롤정보->isHidden());
  EXPECT_EQ(p.lbl컨트롤정보 != nullptr, wide);
  // The next opening puts a changed setting into effect.
  G.m_HidePrices = false;
  p.ApplyPriceSetting();
  EXPECT_TRUE(p.picCover->isHidden());
  EXPECT_FALSE(p.picMenu[0]->가격->isHidden());
}

TEST_P(PickerTest, TabsPageThroughSevenCategories) {
  FillCatalogue();
  MenuSelectWindow& p = Opened(GetParam(), QString());
  auto captions = [&] {
    QStringList c;
    for (Panel3D* t : p.대분류) c << t->caption();
    return c;
  };
  EXPECT_EQ(captions(), (QStringList{"식사", "음료", "빈칸", "D", "E"}));
  EXPECT_EQ(p.대분류[0]->foreColor(), QColor(Qt::black));
  p.CmdLabel_Click(1);  // next page of tabs selects its first tab
  EXPECT_EQ(captions(), (QStringList{"F", "G", "", "", ""}));
  EXPECT_EQ(p.m_Category, "F");
  EXPECT_EQ(p.picMenu[0]->tag, "F");
  // A blank tab does nothing, not even restart the deadline.
  clock_.ticks += 5000;
  const int32_t deadline = p.m_CloseTick;
  p.대분류_Click(3);
  EXPECT_EQ(p.m_CloseTick, deadline);
  p.CmdLabel_Click(1);
  EXPECT_EQ(captions()[0], "식사");
  EXPECT_EQ(p.m_Category, "식사");
}

TEST_P(PickerTest, TilePagesLabelMarkerAndADoubleTapMovesTwo) {
  FillCatalogue();
  const bool wide = GetParam();
  MenuSelectWindow& p = Opened(wide, QString());
  const PickerLayout& L = p.layout();
  if (wide) {
    EXPECT_TRUE(p.페이지->caption().isEmpty());  // 21 menus fit 25 tiles
    EXPECT_TRUE(p.img페이지->isHidden());
    EXPECT_FALSE(p.picMenu[20]->isHidden());
    EXPECT_TRUE(p.picMenu[21]->isHidden());
    return;
  }
  EXPECT_EQ(p.페이지->caption(), "1/2");
  EXPECT_EQ(p.img페이지->y(), L.markerTops[0]);
  EXPECT_EQ(p.picMenu[0]->가격->caption(), "1,000원");
  EXPECT_EQ(p.picMenu[1]->가격->property("tag").toString(), "2");
  p.CmdLabel_Click(3);
  EXPECT_EQ(p.페이지->caption(), "2/2");
  EXPECT_EQ(p.img페이지->y(), L.markerTops[2]);
  EXPECT_FALSE(p.picMenu[0]->isHidden());
  EXPECT_EQ(p.picMenu[0]->tag, "120");
  for (int i = 1; i < 20; ++i) EXPECT_TRUE(p.picMenu[size_t(i)]->isHidden()) << i;
  // A real double tap on "next page": two pages, back to 2/2 via 1/2.
  ASSERT_TRUE(test::WaitUntilExposed(p, QStringLiteral("the picker")));
  QTest::mouseDClick(p.windowHandle(), Qt::LeftButton, {}, p.CmdLabel[3]->geometry().center());
  EXPECT_EQ(p.페이지->caption(), "2/2");
  // A double tap on cancel acts once and leaves the picker closed.
  QTest::mouseDClick(p.windowHandle(), Qt::LeftButton, {}, p.CmdLabel[6]->geometry().center());
  EXPECT_FALSE(p.isVisible());
}

TEST_P(PickerTest, CountdownClosesAfterThirtySecondsAndCommandsRestartIt) {
  FillCatalogue();
  G.m_OrderCart = "before";
  G.m_OrderSelected = true;
  MenuSelectWindow& p = Opened(GetParam(), QStringLiteral("before◈◈◈") + CartOf(1));
  EXPECT_EQ(p.ssp타이머->caption(), "30초");
  p.Timer3_Timer();
  EXPECT_EQ(p.ssp타이머->caption(), "31초");
  clock_.ticks += 29500;
  p.Timer3_Timer();
  EXPECT_EQ(p.ssp타이머->caption(), "1초");
  p.CmdLabel_Click(3);  // a command restarts the deadline
  clock_.ticks += 29999;
  p.Timer3_Timer();
  EXPECT_TRUE(p.isVisible());
  p.SetNum_Add_Click(0);  // quantity touches do not
  p.Set_Delete_Click(0);
  clock_.ticks += 2;
  p.Timer3_Timer();
  EXPECT_FALSE(p.isVisible());
  EXPECT_FALSE(p.Timer3.isActive());
  EXPECT_FALSE(G.m_OrderSelected);
  EXPECT_EQ(G.m_OrderCart, "before");
}

TEST_P(PickerTest, CancelDropsTheEditsAndHandBackNeedsACart) {
  FillCatalogue();
  G.m_OrderCart = CartOf(2);
  MenuSelectWindow& p = Opened(GetParam(), G.m_OrderCart);
  p.Set_Delete_Click(0);
  p.Set_Delete_Click(0);
  p.CmdLabel_Click(7);  // empty cart: nothing happens
  EXPECT_TRUE(p.isVisible());
  p.CmdLabel_Click(6);
  EXPECT_FALSE(p.isVisible());
  EXPECT_FALSE(G.m_OrderSelected);
  EXPECT_EQ(G.m_OrderCart, CartOf(2));

  p.show();
  p.m_SELECTED = CartOf(3);
  p.CmdLabel_Click(2);
  p.CmdLabel_Click(7);
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(G.m_OrderSelected);
  EXPECT_EQ(G.m_OrderCart, CartOf(3));
  EXPECT_EQ(p.m_MenuPage, 0);  // closing resets the view
  EXPECT_EQ(p.m_Category, "식사");
}

TEST_P(PickerTest, CartListDrawsStepsAndDeletes) {
  MenuSelectWindow& p = Opened(GetParam(), QString());
  p.measureName = [](const QString& name) { return name.startsWith(u"긴") ? 160 : 159; };
  const int pitch = p.layout().cartRowPitch;
  p.m_SELECTED = QStringLiteral("짧은◈1◈97◈1000◈97000◈◈◈긴이름◈1◈1◈500◈500◈◈맵기◈매운맛◈0◈◈◈셋◈1◈2◈10◈20");
  ASSERT_TRUE(p.Draw_Order());
  EXPECT_EQ(p.주문수->caption(), "3");
  EXPECT_EQ(p.주문금액->caption(), "97,520");
  EXPECT_EQ(p.picList->height(), pitch * 3 - 5);
  EXPECT_EQ(p.SetNum_Frame[0]->SetMenuName->y(), 25);
  EXPECT_EQ(p.SetNum_Frame[1]->SetMenuName->y(), 5);
  EXPECT_EQ(p.SetNum_Frame[1]->SetOptionMenu->caption(), "맵기:매운맛");
  EXPECT_TRUE(p.SetNum_Frame[3]->isHidden());
  // Plus at 97 twice (a double tap) gives 99, a third does nothing.
  for (int i = 0; i < 3; ++i) p.SetNum_Add_Click(0);
  EXPECT_TRUE(p.m_SELECTED.startsWith(QStringLiteral("짧은◈1◈99◈1000◈99000◈◈◈")));
  EXPECT_EQ(p.SetNum_Frame[0]->SetPrice->caption(), "99,000원");
  p.SetNum_Sub_Click(1);  // minus at 1
  EXPECT_EQ(p.SetNum_Frame[1]->SetNum->caption(), "1");
  // A redraw inside a redraw is refused.
  p.m_Drawing = true;
  EXPECT_FALSE(p.Draw_Order());
  p.m_Drawing = false;
  // Deleting the second line renumbers the third.
  p.Set_Delete_Click(1);
  EXPECT_EQ(p.SetNum_Frame[1]->SetSerial->caption(), "2");
  EXPECT_EQ(p.SetNum_Frame[1]->SetMenuName->caption(), "셋");
  EXPECT_EQ(p.주문금액->caption(), "99,020");
}

TEST_P(PickerTest, DeletingKeepsTheTopUntilTheListIsShorterThanTheViewport) {
  MenuSelectWindow& p = Opened(GetParam(), QString());
  const int fit = GetParam() ? 4 : 3;  // lines exactly as high as the viewport
  p.m_SELECTED = CartOf(fit + 2);
  p.Draw_Order();
  p.CmdLabel_Click(5);
  const int top = p.picList->y();
  ASSERT_LT(top, 0);
  p.Set_Delete_Click(0);
  p.Set_Delete_Click(0);
  EXPECT_EQ(p.picList->height(), p.picBack->height());
  EXPECT_EQ(p.picList->y(), top);
  p.Set_Delete_Click(0);
  EXPECT_EQ(p.picList->y(), 0);
}

TEST_P(PickerTest, TileTouchOpensTheDialogOfTheMenuAndScrollsToTheNewLine) {
  FillCatalogue();
  MenuSelectWindow& p = Opened(GetParam(), CartOf(5));
  clock_.ticks += 10000;
  p.picMenu_Click(1);
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].m_SRL, "101");
  EXPECT_EQ(dialogs_.calls[0].m_메뉴IDX, "1");
  EXPECT_TRUE(dialogs_.calls[0].withOptions);
  EXPECT_TRUE(dialogs_.timerWasOff);
  EXPECT_TRUE(p.Timer3.isActive());
  EXPECT_EQ(Remaining(p.m_CloseTick, TickCount()), 30000);
  EXPECT_TRUE(p.picShadow->isHidden());
  EXPECT_TRUE(p.m_SELECTED.endsWith(QStringLiteral("◈◈◈새메뉴◈1◈1◈2000◈2000")));
  EXPECT_EQ(p.picList->y(), p.picBack->height() - p.picList->height());
  p.picMenu[0]->메뉴이름->clicked();  // a touch on the tile's name counts too
  EXPECT_EQ(dialogs_.calls.size(), 2u);
  EXPECT_FALSE(dialogs_.calls[1].withOptions);
}

TEST_P(PickerTest, TileTouchRefusesAFullCartAndAnUnknownMenu) {
  FillCatalogue();
  const int rows = GetParam() ? 25 : 20;
  MenuSelectWindow& p = Opened(GetParam(), CartOf(rows));
  p.picMenu_Click(0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "메뉴 갯수 한계만큼 주문되었습니다!");
  EXPECT_EQ(boxes_.boxes[0].owner, &p);
  p.m_SELECTED = CartOf(rows - 1);
  p.Draw_Order();
  m_MenuTable = {};
  p.picMenu_Click(0);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[1].text, "메뉴 오류입니다!\r\n\r\n프로그램 종료 후 다시 시작하세요");
  EXPECT_TRUE(boxes_.boxes[1].critical);
  EXPECT_TRUE(dialogs_.calls.empty());
  EXPECT_TRUE(p.picMenu[0]->isEnabled());
}

TEST_P(PickerTest, TilesShowTheMenuPictureOrThePlaceholder) {
  FillCatalogue();
  QDir().mkpath(G.m_MenuImagePath);
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QDir(G.m_MenuImagePath).filePath("100.png")));
  G.m_DisplayMenus[4 + 9] = "../100";  // a code that would leave the folder
  MenuSelectWindow& p = Opened(GetParam(), QString());
  test::WaitForPictures();
  EXPECT_EQ(p.picMenu[0]->메뉴사진->picture().toImage().pixelColor(60, 35), QColor(Qt::red));
  EXPECT_EQ(p.picMenu[1]->메뉴사진->picture().toImage(), p.imgList[2].toImage());
}

// A 48-megapixel photo is drawn in its tile, decoded at the tile's size.
TEST_P(PickerTest, ALargePhotoIsDrawnInItsTile) {
  FillCatalogue();
  QDir().mkpath(G.m_MenuImagePath);
  WriteFileBytes(QStringLiteral("menu_img/100.png"), test::LargePhoto());
  MenuSelectWindow& p = Opened(GetParam(), QString());
  test::WaitForPictures();
  const QImage shown = p.picMenu[0]->메뉴사진->picture().toImage();
  ASSERT_EQ(shown.size(), p.picMenu[0]->메뉴사진->size());
  EXPECT_TRUE(test::Near(shown.pixelColor(10, 35), Qt::red));
  EXPECT_TRUE(test::Near(shown.pixelColor(shown.width() - 10, 35), Qt::blue));
}

TEST_P(PickerTest, TheTimeOutClosesThePickersOwnBoxBeforeHiding) {
  FillCatalogue();
  MenuSelectWindow& p = Opened(GetParam(), CartOf(GetParam() ? 25 : 20));
  InstallMessageBoxes();
  const auto openBox = []() -> QMessageBox* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
  };
  bool boxShown = false, boxOutlived = false;
  QTimer::singleShot(0, &p, [&] {
    boxShown = openBox() != nullptr;
    clock_.ticks += 31000;
    p.Timer3_Timer();
  });
  // A box left open by the time-out is closed here, so that the test ends.
  QTimer::singleShot(1500, &p, [&] {
    if (QMessageBox* box = openBox()) {
      boxOutlived = true;
      box->accept();
    }
  });
  p.picMenu_Click(0);  // the full cart's box
  SetMessageBoxes(&boxes_);
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(boxOutlived);
  EXPECT_FALSE(p.isVisible());
  EXPECT_FALSE(G.m_OrderSelected);
}

TEST_P(PickerTest, EveryOpeningCoversTheMainWindowWhereItNowStands) {
  CopySkins();
  MainWindow& main = MainForm();
  main.move(40, 30);
  MenuSelectWindow& p = Make(GetParam());
  EXPECT_EQ(p.pos(), QPoint(40, 30));
  main.move(200, 120);  // the settings moved it
  QPoint during;
  QTimer::singleShot(0, &p, [&] {
    during = p.pos();
    p.CmdLabel_Click(6);
  });
  p.ShowModal();
  EXPECT_EQ(during, QPoint(200, 120));
  DestroyMainForm();
}

TEST_P(PickerTest, CartRowNameStandsAtItsLabelTopClearOfTheAmount) {
  MenuSelectWindow& p = Opened(GetParam(), QStringLiteral("라면◈1◈1◈4500◈4500◈◈◈얼큰 해물 칼국수 곱빼기 정식◈1◈2◈12000◈"
                                                       "24000◈◈맵기◈매운맛◈0◈◈토핑◈치즈◈1000◈계란◈500"));
  CartRowBox* row = p.SetNum_Frame[0];
  ASSERT_EQ(row->SetMenuName->y(), 25);
  ASSERT_EQ(row->SetPrice->y(), 54);
  const QImage shot = row->grab().toImage();
  // Above the quantity buttons only the name is dark and only the amount red.
  int nameTop = -1, nameBottom = -1, priceTop = -1;
  for (int y = 0; y < 99; ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() < 90 && c.green() < 90 && c.blue() < 90) {
        if (nameTop < 0) nameTop = y;
        nameBottom = y;
      }
      if (priceTop < 0 && c.red() > 170 && c.green() < 120 && c.blue() < 120) priceTop = y;
    }
  ASSERT_GE(nameTop, 0);
  ASSERT_GE(priceTop, 0);
  EXPECT_LE(nameTop - row->SetMenuName->y(), 8) << nameTop;
  EXPECT_GE(priceTop - nameBottom, 8) << nameBottom << " " << priceTop;
  SaveScreenshot(*p.picBack, GetParam() ? "menu_picker_cart_rows_wide" : "menu_picker_cart_rows_narrow");
}

// A picture file that is no picture shows the placeholder like a missing one,
// and every later tile of the page is still filled.
TEST_P(PickerTest, APictureThatCannotBeReadShowsThePlaceholderAndTheRestFill) {
  FillCatalogue();
  QDir().mkpath(G.m_MenuImagePath);
  const QDir pictures(G.m_MenuImagePath);
  QImage green(40, 20, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(pictures.filePath("104.png")));
  for (const auto& [name, bytes] : {std::pair{"101.png", QByteArray("<html>")}, std::pair{"102.png", QByteArray()}}) {
    QFile f(pictures.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  MenuSelectWindow& p = Opened(GetParam(), QString());
  test::WaitForPictures();
  const int shown = std::min(int(p.picMenu.size()), 21);  // "식사" holds 21
  for (int t = 0; t < shown; ++t) {
    EXPECT_EQ(p.picMenu[size_t(t)]->tag, QString::number(100 + t)) << t;
    EXPECT_TRUE(p.picMenu[size_t(t)]->isVisibleTo(&p)) << t;
    EXPECT_EQ(p.picMenu[size_t(t)]->메뉴이름->caption(), QStringLiteral("메뉴 ") + QString::number(100 + t)) << t;
  }
  for (int t : {1, 2, 3}) EXPECT_EQ(p.picMenu[size_t(t)]->메뉴사진->picture().toImage(), p.imgList[2].toImage()) << t;
  EXPECT_EQ(p.picMenu[4]->메뉴사진->picture().toImage().pixelColor(60, 35), QColor(Qt::green));
  // A tile can be ordered from.
  p.picMenu_Click(3);
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].m_SRL, "103");
}

// A picture of one colour as a menu's picture file (a new file each time:
// the download writes beside it and renames).
void SavePicture(const QString& code, QColor colour) {
  QDir().mkpath(G.m_MenuImagePath);
  QImage picture(80, 40, QImage::Format_RGB32);
  picture.fill(colour);
  const QDir folder(G.m_MenuImagePath);
  ASSERT_TRUE(picture.save(folder.filePath(code + ".new"), "PNG"));
  ASSERT_TRUE(QFile::remove(folder.filePath(code + ".png")) || !QFile::exists(folder.filePath(code + ".png")));
  ASSERT_TRUE(QFile::rename(folder.filePath(code + ".new"), folder.filePath(code + ".png")));
}

QColor TileColour(const MenuSelectWindow& p, int tile) {
  return p.picMenu[size_t(tile)]->메뉴사진->picture().toImage().pixelColor(60, 35);
}

// Each picture is decoded once for the size it is drawn at: later openings,
// tabs and pages draw it at once from what was decoded; a file written anew
// is decoded again, once.
TEST_P(PickerTest, APictureIsDecodedOnceAcrossOpeningsAndTabsAndAgainWhenItsFileChanges) {
  FillCatalogue();
  for (int code = 100; code < 105; ++code) SavePicture(QString::number(code), Qt::red);
  SavePicture("200", Qt::green);
  const int64_t before = PictureDecodes();
  MenuSelectWindow& p = Opened(GetParam(), QString());
  test::WaitForPictures();
  EXPECT_EQ(PictureDecodes() - before, 5);
  EXPECT_EQ(TileColour(p, 0), QColor(Qt::red));
  p.대분류_Click(1);  // "음료"
  test::WaitForPictures();
  EXPECT_EQ(TileColour(p, 0), QColor(Qt::green));
  EXPECT_EQ(PictureDecodes() - before, 6);
  // Back, a page on and back, a new visit: drawn at once, decoded no more.
  p.대분류_Click(0);
  EXPECT_EQ(TileColour(p, 0), QColor(Qt::red));
  p.CmdLabel_Click(3);
  p.CmdLabel_Click(2);
  p.CmdLabel_Click(6);
  MenuSelectWindow& again = Opened(GetParam(), QString());
  for (int t = 0; t < 5; ++t) EXPECT_EQ(TileColour(again, t), QColor(Qt::red)) << t;
  test::WaitForPictures();
  EXPECT_EQ(PictureDecodes() - before, 6);
  // The download replaces one: that one is decoded again.
  SavePicture("101", Qt::blue);
  again.Show_Menu(again.m_Category, 0);
  test::WaitForPictures();
  EXPECT_EQ(TileColour(again, 1), QColor(Qt::blue));
  EXPECT_EQ(TileColour(again, 0), QColor(Qt::red));
  EXPECT_EQ(PictureDecodes() - before, 7);
}

// A tile whose picture is not decoded yet shows the placeholder, and its
// picture as soon as it is; one that shows another menu by then keeps what
// it shows.
TEST_P(PickerTest, ATileShowsThePlaceholderUntilItsPictureIsDecoded) {
  FillCatalogue();
  SavePicture("100", Qt::red);
  SavePicture("101", Qt::blue);
  MenuSelectWindow& p = Opened(GetParam(), QString());
  // No window event has run: nothing decoded can have arrived.
  EXPECT_EQ(p.picMenu[0]->메뉴사진->picture().toImage(), p.imgList[2].toImage());
  test::WaitForPictures();
  EXPECT_EQ(TileColour(p, 0), QColor(Qt::red));
  SavePicture("100", Qt::green);  // a new version, not decoded yet
  p.Show_Menu(p.m_Category, 0);
  p.대분류_Click(1);  // before it arrives the tile shows "200", which has no picture
  test::WaitForPictures();
  EXPECT_EQ(p.picMenu[0]->tag, "200");
  EXPECT_EQ(p.picMenu[0]->메뉴사진->picture().toImage(), p.imgList[2].toImage());
}

// Pictures on disk are decoded ahead of the first opening, tiles and item
// dialogs alike: the first guest's picker draws them at once.
TEST_P(PickerTest, PicturesDecodedAheadAreDrawnAtTheFirstOpening) {
  FillCatalogue();
  for (int code = 100; code < 105; ++code) SavePicture(QString::number(code), Qt::red);
  PrefetchMenuPictures();
  test::WaitForPictures();
  const int64_t before = PictureDecodes();
  MenuSelectWindow& p = Opened(GetParam(), QString());
  for (int t = 0; t < 5; ++t) EXPECT_EQ(TileColour(p, t), QColor(Qt::red)) << t;
  const QString path = QDir(G.m_MenuImagePath).filePath("100.png");
  EXPECT_TRUE(DecodedPictures().Holds({path, QSize(245, 163), false}, *VersionOfFile(path)));
  test::WaitForPictures();
  EXPECT_EQ(PictureDecodes(), before);
}

// A catalogue larger than the pictures decoded ahead may hold: they stop at
// their cap, and asking again decodes nothing more (nothing is pushed out
// and decoded again and again while the start screen waits).
TEST_F(PickerTest, PicturesDecodedAheadStopAtTheirCap) {
  QDir().mkpath(G.m_MenuImagePath);
  const int menus = int(kPrefetchCap / DrawnBytes(kTilePicture)) + 100;
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  m_MenuTable = {};
  for (int i = 0; i < menus; ++i) {
    MenuRow row{};
    row[메뉴열::num] = QString::number(1000 + i);
    m_MenuTable.rows.push_back(row);
    ASSERT_TRUE(picture.save(QDir(G.m_MenuImagePath).filePath(row[메뉴열::num] + ".png"), "PNG"));
  }
  const int64_t before = PictureDecodes();
  PrefetchMenuPictures();
  test::WaitForPictures();
  const int64_t decoded = PictureDecodes() - before;
  EXPECT_GT(decoded, 0);
  EXPECT_LE(decoded * DrawnBytes(kTilePicture), kPrefetchCap);
  EXPECT_LE(DecodedPictures().Bytes(), kDecodedPicturesCap);
  PrefetchMenuPictures();
  test::WaitForPictures();
  EXPECT_EQ(PictureDecodes() - before, decoded);
}

// The 30 seconds count from when the guest can touch the page: a page that
// takes longer than that to draw never closes the picker under the guest.
TEST_P(PickerTest, TheCountdownStartsWhenThePageHasBeenDrawn) {
  FillCatalogue();
  MenuSelectWindow& p = Opened(GetParam(), QString());
  QCoreApplication::processEvents();
  struct Touch {
    const char* name;
    std::function<void()> touch;
  };
  for (const Touch& t : std::vector<Touch>{{"tab", [&] { p.대분류_Click(1); }},
                                           {"next tile page", [&] { p.CmdLabel_Click(3); }},
                                           {"next tab page", [&] { p.CmdLabel_Click(1); }},
                                           {"item dialog closed", [&] { p.picMenu_Click(0); }}}) {
    SCOPED_TRACE(t.name);
    test::SlowFirstPaint slow(clock_, &p, 31000);
    t.touch();
    QCoreApplication::processEvents();
    ASSERT_TRUE(slow.painted());
    p.Timer3_Timer();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.ssp타이머->caption(), "31초");
  }
}

TEST_P(PickerTest, ScreenshotWithSkins) {
  CopySkins();
  FillCatalogue();
  MenuSelectWindow& p =
      Opened(GetParam(), QStringLiteral("김치찌개◈1◈2◈8000◈16000◈◈◈돈까스◈1◈1◈9500◈9500◈◈소스◈데미글라스◈0◈◈◈콜라◈1◈1◈2000◈2000"));
  p.Timer3_Timer();
  const QString path = SaveScreenshot(p, GetParam() ? "menu_picker_wide" : "menu_picker_narrow");
  EXPECT_TRUE(QFile::exists(path));
}

class PickerDumpTest : public test::WindowTest {};
TEST_F(PickerDumpTest, OneBlockPerTileAndRowInTheFileOfTheSecond) {
  G.m_DeveloperMode = true;
  MenuSelectWindow p(true);
  EXPECT_FALSE(p.lbl컨트롤정보->isHidden());
  p.lbl컨트롤정보_Click();
  const QString text = FromAnsi(FileBytes("CtlInfo_240305-090507.txt"));
  EXPECT_TRUE(text.contains("With picMenu(24)\r\n\t.Left = 627\r\n\t.Top = 739\r\n\t.Width = 132\r\n\t.Height = 141\r\nEnd With"))
      << text.left(400).toStdString();
  EXPECT_TRUE(text.contains("With SetNum_Frame(24)"));
  EXPECT_TRUE(text.contains("With 주문금액\r\n"));
  // Every tile's and every row's own controls, in their container's coordinates.
  for (int i : {0, 24}) {
    for (const char* child : {"메뉴사진", "메뉴이름", "가격", "SetSerial", "SetMenuName", "SetPrice", "SetOptionMenu",
                              "SetNum_Sub", "SetNum", "SetNum_Add", "Set_Delete"})
      EXPECT_TRUE(text.contains(QStringLiteral("With %1(%2)\r\n").arg(QString::fromUtf8(child)).arg(i))) << child << i;
  }
  EXPECT_TRUE(text.contains("With 가격(24)\r\n\t.Left = 0\r\n\t.Top = 114\r\n\t.Width = 132\r\n\t.Height = 24\r\nEnd With"));
  EXPECT_TRUE(text.contains("With SetNum(3)\r\n\t.Left = 43\r\n\t.Top = 100\r\n\t.Width = 101\r\n\t.Height = 28\r\nEnd With"));
  // Controls without a place have their block alone.
  EXPECT_TRUE(text.contains("With Timer3\r\nEnd With\r\n"));
  EXPECT_TRUE(text.contains("With imgList\r\nEnd With\r\n"));
}

// A whole visit against the local store service.
class PickerVisit : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    G.m_Sep = G.m_CartSep = QStringLiteral("◈");
    G.m_SkinPath = PathOf("skin2");
    G.m_MenuImagePath = PathOf("menu_img");
  }
};

TEST_F(PickerVisit, FirstActivationLoadsTheCatalogueLaterOnesOnlyLog) {
  MenuSelectWindow p(false);
  p.m_FirstActivated = true;
  p.m_SELECTED = CartOf(2);
  p.show();
  p.Form_Activate();
  EXPECT_FALSE(p.m_FirstActivated);
  EXPECT_TRUE(p.isEnabled());
  EXPECT_TRUE(p.Timer3.isActive());
  ASSERT_FALSE(G.m_Categories.isEmpty());
  EXPECT_EQ(p.m_Category, G.m_Categories[0]);
  EXPECT_EQ(p.대분류[0]->caption(), G.m_Categories[0]);
  EXPECT_FALSE(p.picMenu[0]->isHidden());
  EXPECT_GT(m_MenuTable.RowCount(), 0);
  EXPECT_EQ(p.주문수->caption(), "2");
  const QStringList http = LogLines("_WinHttp");
  const QString request = QStringLiteral("menuloading3() ... ") + G.m_BaseURL + "/shop/menuloading3.php?ID=" +
                          G.m_LoginID + "&PassWord=********&checktypes=";
  EXPECT_TRUE(http.contains(request)) << http.join("\n").toStdString();
  EXPECT_TRUE(http.contains("menuloading3() ... ResponseStr:"));
  EXPECT_FALSE(LogText("_WinHttp").contains(G.m_LoginPassword + "&"));
  p.Form_Activate();
  const QStringList general = LogLines();
  EXPECT_TRUE(general.contains("  [MenuSelectMain→Form_Activate] Enter"));
  EXPECT_TRUE(general.contains("  [MenuSelectMain→Form_Activate] Quit"));
}

// The first page too: its countdown starts once it is on the screen.
TEST_F(PickerVisit, ASlowFirstPageStillLeavesTheGuestThirtySeconds) {
  MenuSelectWindow p(false);
  p.m_FirstActivated = true;
  p.show();
  QCoreApplication::processEvents();  // on the screen, still empty
  test::SlowFirstPaint slow(clock_, &p, 31000);
  p.Form_Activate();
  QCoreApplication::processEvents();
  ASSERT_TRUE(slow.painted());
  p.Timer3_Timer();
  EXPECT_TRUE(p.isVisible());
  EXPECT_GT(Remaining(p.m_CloseTick, TickCount()), 29000);
}

TEST_F(PickerVisit, NoCatalogueEverLeavesTabsBlankAndTheGuestCanOnlyLeave) {
  G.m_BaseURL = RefusedBaseUrl();
  SetHttpTimeouts({2000, 8000});
  MenuSelectWindow p(false);
  p.m_FirstActivated = true;
  p.show();
  p.Form_Activate();
  EXPECT_TRUE(G.m_Categories.isEmpty());
  for (Panel3D* t : p.대분류) EXPECT_TRUE(t->caption().isEmpty());
  for (MenuTile* t : p.picMenu) EXPECT_TRUE(t->isHidden());
  EXPECT_TRUE(p.Timer3.isActive());
  EXPECT_TRUE(p.isEnabled());
}

}  // namespace
}  // namespace kiosk

namespace kiosk {
namespace {

TEST_F(PickerVisit, TheModalShowingStartsTheVisitAndReturnsWhenThePickerHides) {
  G.m_OrderCart = CartOf(1);
  auto owner = std::make_unique<MenuSelectWindow>(false);
  MenuPicker& picker = *owner;  // as the main window sees it
  picker.m_FirstActivated = true;
  picker.m_SELECTED = G.m_OrderCart + QStringLiteral("◈◈◈") + CartOf(1);
  QTimer::singleShot(600, owner.get(), [&] { owner->CmdLabel_Click(7); });
  picker.ShowModal();
  EXPECT_FALSE(owner->isVisible());
  EXPECT_FALSE(picker.m_FirstActivated);  // the visit started
  EXPECT_TRUE(G.m_OrderSelected);
  EXPECT_EQ(G.m_OrderCart, picker.m_SELECTED);
}

}  // namespace
}  // namespace kiosk
