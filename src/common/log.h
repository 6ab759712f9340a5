#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

namespace kiosk {

// Appends "[yyMMdd-hhmmss.zzz]" text CR LF to the day file
// <program folder>/<yyMMdd><suffix>.log in code page 949. Never fails towards
// the caller. A record that file does not take (another user's, a read-only
// or full folder) goes to the file of the same name in the per-user folder,
// whose general log says once per file and run why; one that neither takes
// is lost.
void WriteLog(const QString& text, const QString& suffix = QString());
// WriteLog, for callers that must not see any error at all.
void WriteLogSafe(const QString& text, const QString& suffix = QString());

// The day file name for a date: "yyMMdd" + suffix + ".log".
QString DailyLogName(const QDate& date, const QString& suffix);

// Keeps the 21 last files (by name, that is by date) up to today's that
// match pattern ("?" is one character) in the program folder, and every one
// named for a day after today; true when it ran to its end.
bool 로그_파일_삭제(const QString& pattern);

// Ascending sort by character code between two indexes (-2: the array's bound).
void QuickSort(QStringList& items, int first, int last);
void SwapItems(QStringList& items, int i, int j);

// Appends text and CR LF to path (empty: CtlInfo.txt in the program folder).
void WriteControlInfo(const QString& text, const QString& path = QString());

}  // namespace kiosk
