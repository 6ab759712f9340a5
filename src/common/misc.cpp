/*
 * Holds the program's tolerant conversions of text and variants to numbers and truth values, a
 * wrapping millisecond tick counter, and waits that keep window events running while user input
 * stays queued. It also holds a recursive-descent evaluator for simple arithmetic and a splitter
 * for telephone numbers. A failure in the evaluator is raised inside a Steps step and logged, and
 * the caller gets 0.
 */
#include "common/misc.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "common/errors.h"
#include "common/log.h"
#include "platform/clock.h"

namespace kiosk {

// Under the default rounding mode nearbyint rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double value) { return int64_t(std::nearbyint(value)); }

int32_t ToLong(const QString& value) {
  const QString lower = value.toLower();
  if (lower == u"true") return -1;
  if (lower == u"false") return 0;
  QString t = value;
  // Commas are dropped wherever they stand: "1,234" reads as 1234.
  t.remove(u',');
  int s = 0, e = int(t.size());
  while (s < e && t[s] == u' ') ++s;
  while (e > s && t[e - 1] == u' ') --e;
  // The leading run of digits, signs and points.
  int runEnd = s;
  // The run may hold signs and points anywhere, but the parse below stops at the first one out of
  // place: "1-2" reads as 1 and "12abc" as 12.
  while (runEnd < e) {
    const QChar c = t[runEnd];
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.') ++runEnd;
    else break;
  }
  // Read [sign] digits [. digits] exactly, then round the decimal halves to even.
  int i = s;
  bool negative = false;
  if (i < runEnd && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  QString whole, fraction;
  while (i < runEnd && t[i].isDigit()) whole += t[i++];
  if (i < runEnd && t[i] == u'.') {
    ++i;
    while (i < runEnd && t[i].isDigit()) fraction += t[i++];
  }
  // No digit at all ("abc", "-", ".") gives 0.
  if (whole.isEmpty() && fraction.isEmpty()) return 0;
  while (whole.size() > 1 && whole[0] == u'0') whole.remove(0, 1);
  // More than 11 significant digits is out of int32 range for certain, and the check keeps
  // toLongLong far from overflow.
  if (whole.size() > 11) return 0;
  int64_t n = whole.isEmpty() ? 0 : whole.toLongLong();
  if (!fraction.isEmpty()) {
    const int first = fraction[0].digitValue();
    bool rest = false;
    for (int k = 1; k < fraction.size(); ++k) rest = rest || fraction[k] != u'0';
    // Rounding uses the magnitude before the sign is applied, so it stays symmetric: "2.5" gives
    // 2, "3.5" gives 4, "2.51" gives 3 and "-2.5" gives -2.
    if (first > 5 || (first == 5 && (rest || (n % 2) == 1))) ++n;
  }
  if (negative) n = -n;
  // An out-of-range value such as "3000000000" gives 0, not a wrapped number.
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return 0;
  return int32_t(n);
}

int32_t ToLong(const char16_t* value) { return ToLong(QString::fromUtf16(value)); }
int32_t ToLong(bool value) { return value ? -1 : 0; }

int32_t ToLong(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::nearbyint(value);
  // The range is checked on the value after rounding, so 2147483647.4 still passes.
  if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max())) return 0;
  return int32_t(r);
}

int32_t ToLong(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return 0;
  return int32_t(value);
}

int32_t ToLong(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool: return ToLong(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float: return ToLong(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // A UInt above the int32 maximum reaches the range check through int64 and gives 0.
    case QMetaType::Short: return ToLong(int64_t(value.toLongLong()));
    // Any other type goes through its text, and a null variant gives 0.
    default: return value.isNull() ? 0 : ToLong(value.toString());
  }
}

bool ToBool(bool value) { return value; }

bool ToBool(const QString& value) {
  const QString lower = value.toLower();
  // Any other text counts only as the number it holds: "no" and "" are false, "2" is true.
  if (lower == u"true" || lower == u"yes" || lower == u"t" || lower == u"y") return true;
  return ToLong(value) != 0;
}

bool ToBool(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  // A null variant turns into "" and so into false.
  if (value.typeId() == QMetaType::QString || value.isNull()) return ToBool(value.toString());
  return ToLong(value) != 0;
}

bool IsNumericOrEmpty(const QString& value) {
  if (value.isEmpty()) return true;
  // Also accepts "D" exponents and loose separators ("1,2,3"), as well as ".5" and "5."; text that
  // is only blanks fails.
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*[+-]?(\d[\d,]*(\.\d*)?|\.\d+)([eEdD][+-]?\d+)?\s*$)"));
  return re.match(value).hasMatch();
}

// The counter wraps about every 49.7 days (2^32 ms).
int32_t TickCount() { return int32_t(uint32_t(CurrentClock().Milliseconds() & 0xFFFFFFFFu)); }

// Unsigned subtraction survives the wrap: TickDiff(INT32_MIN, INT32_MAX) is 1.
uint32_t TickDiff(int32_t later, int32_t earlier) { return uint32_t(later) - uint32_t(earlier); }

namespace {

// Input a pass held back is handed out once the event loop runs again only
// if something wakes the loop: the queue that holds it does not count as
// work of its own, so without this it would wait for the next window event.
void WakeForHeldInput() {
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

}  // namespace

void LetWindowEventsRun() {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  WakeForHeldInput();
}

void WaitMs(int64_t ms) {
  // A zero or negative wait returns at once.
  if (ms <= 0) return;
  try {
    const int32_t start = TickCount();
    for (;;) {
      const int64_t passed = TickDiff(TickCount(), start);
      if (passed >= ms) return;
      // Waits in slices of at most 20 ms, so ms = 50 runs 20, 20 and 10, and each slice takes the
      // time again from the tick counter.
      const int slice = int(std::min<int64_t>(ms - passed, 20));
      if (QCoreApplication::instance()) {
        // Sleeps until an event or the slice ends, handling events meanwhile.
        QEventLoop loop;
        QTimer::singleShot(slice, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        WakeForHeldInput();
      } else {
        // With no application object there is no event loop to keep running, so the thread just
        // sleeps.
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
      }
    }
  } catch (...) {
  }
}

namespace {

// Recursive descent over: expr = term {(+|-) term}; term = unary {(*|/) unary};
// unary = (+|-) unary | primary; primary = number | "(" expr ")".
class Evaluator {
 public:
  explicit Evaluator(const QString& text) : t_(text) {}

  double Run() {
    const double v = Expr();
    Skip();
    // Anything left after the expression fails: "2 3" or "1e3" gives Type mismatch.
    if (p_ != t_.size()) Fail();
    return v;
  }

 private:
  [[noreturn]] void Fail() { Raise(eno::TypeMismatch, QStringLiteral("Type mismatch")); }
  // Every literal and every step stays within a double: beyond it lie only
  // infinities and NaN, which are no waiting time.
  static double Finite(double v) {
    if (!std::isfinite(v)) Raise(eno::Overflow, QStringLiteral("Overflow"));
    return v;
  }
  void Skip() {
    while (p_ < t_.size() && t_[p_].isSpace()) ++p_;
  }
  bool Eat(char16_t c) {
    Skip();
    if (p_ < t_.size() && t_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  double Expr() {
    double v = Term();
    for (;;) {
      // The loop makes the operators left-associative: "8-3-2" is 3.
      if (Eat(u'+')) v = Finite(v + Term());
      else if (Eat(u'-')) v = Finite(v - Term());
      else return v;
    }
  }
  double Term() {
    double v = Unary();
    for (;;) {
      if (Eat(u'*')) {
        v = Finite(v * Unary());
      } else if (Eat(u'/')) {
        const double d = Unary();
        // A zero divisor is raised before the division, so it never becomes an infinity.
        if (d == 0) Raise(eno::DivisionByZero, QStringLiteral("Division by zero"));
        v = Finite(v / d);
      } else {
        return v;
      }
    }
  }
  double Unary() {
    // Each unary sign and each level of parentheses passes through here, so more than 200 of them
    // stop the recursion before the stack runs out.
    if (++depth_ > 200) Raise(eno::OutOfMemory, QStringLiteral("Expression too deeply nested"));
    double v;
    if (Eat(u'-')) v = -Unary();
    else if (Eat(u'+')) v = Unary();
    else v = Primary();
    --depth_;
    return v;
  }
  double Primary() {
    if (Eat(u'(')) {
      const double v = Expr();
      if (!Eat(u')')) Fail();
      return v;
    }
    Skip();
    const qsizetype start = p_;
    while (p_ < t_.size() && t_[p_].isDigit() && t_[p_].unicode() < 128) ++p_;
    if (p_ < t_.size() && t_[p_] == u'.') {
      ++p_;
      while (p_ < t_.size() && t_[p_].isDigit() && t_[p_].unicode() < 128) ++p_;
    }
    const QString number = t_.mid(start, p_ - start);
    if (number.isEmpty() || number == u".") Fail();
    return Finite(number.toDouble());
  }

  // A reference: the evaluator lives only while vbEval runs, inside the lifetime of its argument.
  const QString& t_;
  qsizetype p_ = 0;
  int depth_ = 0;
};

}  // namespace

double vbEval(const QString& expression) {
  double result = 0;
  Steps s(QStringLiteral("lib_misc"), QStringLiteral("vbEval"),
          ErrorPolicy{ErrorPolicy::To::Log, {}, ErrorPolicy::Then::End});
  s(1, [&] { result = Evaluator(expression).Run(); });
  return s.ok() ? result : 0;
}

int16_t SplitPhoneNumber(const QString& text, QString& prefix, QString& middle, QString& last) {
  // The outputs are cleared first, so a result of 0 leaves all three empty.
  prefix.clear();
  middle.clear();
  last.clear();
  QString t = text;
  int s = 0, e = int(t.size());
  while (s < e && t[s] == u' ') ++s;
  while (e > s && t[e - 1] == u' ') --e;
  t = t.mid(s, e - s);
  t.remove(u'-');
  t.remove(u')');
  const int n = int(t.size());
  if (n <= 6) return 0;
  // Seven or eight characters: no prefix and the last four apart, so "1234567" gives "123" and
  // "4567". The text is not checked to be numeric here.
  if (n == 7 || n == 8) {
    middle = t.left(n - 4);
    last = t.right(4);
    return 1;
  }
  // "021234567" gives "02", "123" and "4567".
  if ((n == 9 || n == 10) && t.startsWith(QStringLiteral("02"))) {
    prefix = QStringLiteral("02");
    last = t.right(4);
    middle = t.mid(2, n - 6);
    return 1;
  }
  // Ten to twelve numeric characters: a four-character prefix only at twelve, so "01012345678"
  // gives "010", "1234", "5678" and returns 2.
  if (n < 10 || n > 12 || !IsNumericOrEmpty(t)) return 0;
  prefix = t.left(n == 12 ? 4 : 3);
  last = t.right(4);
  middle = t.mid(prefix.size(), n - prefix.size() - 4);
  static const QStringList mobile{QStringLiteral("010"), QStringLiteral("011"), QStringLiteral("016"),
                                  QStringLiteral("017"), QStringLiteral("018"), QStringLiteral("019")};
  return mobile.contains(prefix) ? 2 : 1;
}

}  // namespace kiosk
