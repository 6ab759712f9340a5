#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "menu/menu_table.h"
#include "printing/receipt_input.h"

namespace kiosk {

// The print target of a menu: its printtext ("printer;x;y") of the first row
// whose title equals menuName exactly, rows of category "분류없음" skipped.
// The empty text when no row matches.
QString QIB_메인메뉴_프린터(const MenuTable& table, const QString& menuName);
// The same over the loaded catalogue m_MenuTable.
QString QIB_메인메뉴_프린터(const QString& menuName);

// The day's order number after the stored counter value ("yyyyMMdd" and the
// last number): "0001" for an empty value or another day, else the stored
// number plus one, at least four digits (9999 -> 10000). handedOut, the last
// value handed out in this run in the same form, counts the same way when
// it is not empty, and the larger number wins: a file that refuses the
// write never moves its counter.
QString NextOrderNumber(const QString& stored, const QDate& today, const QString& handedOut = QString());

// Everything the order sheets are made of.
struct OrderSheetInput {
  ReceptionCaptions window;
  QString m_OrderCart;
  QString m_CartSep;
  bool m_BigItems = false;
  std::array<QString, 4> m_PrintSlotName;
  PrinterCodes esc;
  const MenuTable* menus = nullptr;  // the catalogue; nullptr: none loaded
  QDateTime now;                     // date line and counter day
  QString storedCounter;             // 접수증번호 as read
  QString handedOutCounter;          // the last value handed out in this run, "" before the first

  // The window's captions with the cart, settings, codes, catalogue and
  // stored counter of the shared state, at the clock's present time.
  static OrderSheetInput FromShared(const ReceptionCaptions& window);
};

struct OrderSheets {
  bool counterAdvanced = false;      // false only for the empty cart
  QString number;                    // the order number printed
  QString counterValue;              // to store in 접수증번호: today's date and the number
  std::array<QString, 4> sheets;     // per slot; empty when the slot got no line
  QStringList unknownMenus;          // cart lines whose menu the catalogue lacks, in cart order
  std::vector<BuildFault> faults;    // cart parts that did not follow the format
};

// The kitchen order sheets: every cart line goes to each slot whose printer
// name is the first part of its menu's print target. A line whose menu is not
// in the catalogue goes nowhere and is listed in unknownMenus.
OrderSheets BuildOrderSheets(const OrderSheetInput& input);

// Builds the sheets from the window's captions and the shared state, stores
// the counter, logs every line whose menu is unknown once to the general log,
// and logs and queues each sheet on its slot in slot order. A cart fault is
// reported (frmMain->주문서_만들기) and, outside "-progtest", nothing is stored
// or queued and the result is false.
bool 주문서_만들기(const ReceptionCaptions& window);

}  // namespace kiosk
