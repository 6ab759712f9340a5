#pragma once
#include <QString>
#include <QStringView>
#include <optional>

#include "common/http.h"
#include "common/reply.h"
#include "reception/reception_logic.h"

namespace kiosk {

// What one reply of the reception-settings page carries. A missing count
// keeps the labels' texts; the others have their "missing" value.
struct ReceptionReply {
  bool carried = false;               // the reply holds any of the page's tags
  std::optional<QString> count;       // waiting teams, "분" removed
  QString minutes = QStringLiteral("0");  // expected wait; "0" without the time tag
  int32_t personTypes = 0;            // counter panel to show; 0 (the total) when missing
  std::optional<bool> askPartySize;   // waitnotpersonuseYN not exactly "Y"
  QString waitMenu;                   // "Y": the pre-order road
  int32_t waitTableCount = 0;
  QString waitText;                   // seating prompt, lines converted
  QString waitSCM;                    // completion message, lines converted
};
ReceptionReply ReadReceptionReply(QStringView reply);

// The waiting figures alone (the 15-second poll).
struct WaitFigures {
  bool carried = false;  // count or time is there
  std::optional<QString> count;
  QString minutes = QStringLiteral("0");
};
WaitFigures ReadWaitFigures(QStringView reply);

// The opening hours of the opening-hours reply (a missing tag reads "");
// std::nullopt when it carries none of the four tags (the store could not
// be reached): the hours last read stay.
std::optional<OpeningHours> ReadOpeningHours(QStringView reply);

// A logged request: tag, address, "?" and the body with its password masked.
QString RequestLogLine(const QString& tag, const QString& address, const FormBody& body);
// The line of a poll whose reply repeats the previous one.
QString SameReplyLogLine(const QString& tag, uint32_t elapsedMs);
// The reply line of a changed waiting-figures reply: the reply from its
// first "count[" on, the whole reply when it has none.
QString WaitFiguresReplyLogLine(const QString& reply);

// The registration body, fields in the service's order; only the order text
// is escaped.
FormBody RegistrationBody(const QString& id, const QString& password, const QString& personCount,
                          const QString& phone, const QString& orderText, bool sameTable);

enum class RegistrationVerdict { Registered, AlreadyRegistered, Refused };
// "성공" anywhere wins over "이미"; anything else (the empty reply of a
// transport failure included) is refused.
RegistrationVerdict ReadRegistrationVerdict(QStringView reply);
// Whether a registration without a reply may still be on the store: its
// request reached an open connection and then the transport failed (a
// time-out or a reset after sending).
bool RegistrationUnconfirmed(const HttpOutcome& outcome);

// What the 15-second refresh does to the closed and notice screens.
// withinHours: std::nullopt before any reply has carried the hours, when the
// gate has nothing to go by and changes nothing.
struct RefreshGate {
  bool showClosed = false;
  bool hideClosed = false;
  std::optional<bool> notice;  // show or hide the notice screen
  bool reset = false;          // Init_Form(False), which shows the closed screen
};
// With the gate on, the hours cover any screen but the completion screen
// (3); with it off, only the start screen and the keypad (0, 1) are reset.
RefreshGate RefreshGateAfter(bool hoursGate, bool directIn, std::optional<bool> withinHours, bool closedVisible,
                             int currentScreen);

// Whether the refresh may rewrite what the party-size and completion
// screens show and read (counter panel, party-size settings, seating
// prompt, completion message, countdown).
bool GuestScreensFree(int currentScreen);

}  // namespace kiosk
