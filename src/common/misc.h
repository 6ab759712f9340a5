#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>

namespace kiosk {

// Tolerant conversion to a signed 32-bit number: "true" -1, "false" 0,
// commas and outer blanks dropped, the leading number read, halves to even,
// 0 for anything unreadable or out of range.
int32_t ToLong(const QString& value);
int32_t ToLong(const char16_t* value);
int32_t ToLong(bool value);
int32_t ToLong(double value);
int32_t ToLong(int64_t value);
int32_t ToLong(const QVariant& value);

// True, "true", "yes", "t", "y" (any case) or a value ToLong reads as non-zero.
bool ToBool(const QString& value);
bool ToBool(bool value);
bool ToBool(const QVariant& value);

// The empty text, or a whole number text (sign, digits with thousands
// separators, decimal point, exponent, blanks around).
bool IsNumericOrEmpty(const QString& value);

// The low 32 bits of the millisecond counter, as a signed number. Differences
// of two readings are taken with TickDiff (modulo 2^32).
int32_t TickCount();
uint32_t TickDiff(int32_t later, int32_t earlier);

// Lets pending window events run (painting, timers, queued calls) but no
// user input: a tap or key made meanwhile stays queued until the procedure
// that lets them run is done, and then acts on the screen that is up. Every
// wait in the middle of a procedure goes through here or WaitMs.
void LetWindowEventsRun();

// Waits ms milliseconds while window events keep being processed, user
// input excepted (as LetWindowEventsRun).
void WaitMs(int64_t ms);

// Arithmetic over decimal numbers with + - * / (unary + -) and parentheses;
// anything else, and division by zero, gives 0 and an error line.
double vbEval(const QString& expression);

// Splits a telephone number: 0 not a number, 1 a number, 2 a mobile number.
int16_t SplitPhoneNumber(const QString& text, QString& prefix, QString& middle, QString& last);

// Rounds to a whole number, halves to the even neighbour.
int64_t RoundHalfEven(double value);

}  // namespace kiosk
