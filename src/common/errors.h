#pragma once
#include <QString>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

namespace kiosk {

// Error numbers in the classic runtime's numbering, so error lines read the
// same as those of the rest of the installed base.
namespace eno {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int Subscript = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int DiskFull = 61;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectRequired = 424;
}  // namespace eno

// A failing statement.
class KioskError : public std::exception {
 public:
  KioskError(int number, QString description)
      : number_(number), description_(std::move(description)), utf8_(description_.toUtf8()) {}
  int number() const { return number_; }
  const QString& description() const { return description_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  int number_;
  QString description_;
  QByteArray utf8_;
};

// Throws KioskError(number, description).
[[noreturn]] void Raise(int number, const QString& description);

// "e)" module "->" procedure "[Erl:=" n ", Eno:=" e "]" CR LF "   " description
QString ErrorLine(const QString& module, const QString& procedure, int erl, int number,
                  const QString& description, const QString& prefix = QStringLiteral("e)"));

// Where a trapped error goes and what happens next.
struct ErrorPolicy {
  enum class To { Sink, Log, Nowhere };
  enum class Then { ProgTestDecides, End, Continue };
  To to = To::Sink;
  QString suffix;  // log suffix for To::Log
  Then then = Then::ProgTestDecides;
  QString prefix = QStringLiteral("e)");

  static ErrorPolicy Sink() { return {}; }
  static ErrorPolicy Log(QString suffix = {}) { return {To::Log, std::move(suffix)}; }
  static ErrorPolicy Silent(Then then) { return {To::Nowhere, {}, then}; }
};

// The trap of one procedure. Each statement runs as a numbered step:
//
//   Steps s("StartUp", "설정_읽기", ErrorPolicy::Sink());
//   s(1, [&] { ... });
//   s(2, [&] { ... });
//   return s.ok();
//
// A step that throws is reported by the policy; with "-progtest" the next step
// runs, otherwise the remaining steps are skipped and ok() is false.
class Steps {
 public:
  Steps(QString module, QString procedure, ErrorPolicy policy = ErrorPolicy::Sink());

  template <class F>
  Steps& operator()(int erl, F&& statement) {
    if (ended_) return *this;
    try {
      std::forward<F>(statement)();
    } catch (const KioskError& e) {
      Trap(erl, e.number(), e.description());
    } catch (const std::bad_alloc&) {
      Trap(erl, eno::OutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::out_of_range& e) {
      Trap(erl, eno::Subscript, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
      Trap(erl, eno::InvalidCall, QString::fromUtf8(e.what()));
    }
    return *this;
  }

  // Ran to its end (no error ended it).
  bool ok() const { return !ended_; }
  // Some step failed (reported), whether or not it ended the procedure.
  bool failed() const { return failed_; }
  // The procedure ends here from the outside (an early return of its own).
  void End() { ended_ = true; }
  bool ended() const { return ended_; }

 private:
  void Trap(int erl, int number, const QString& description);

  QString module_, procedure_;
  ErrorPolicy policy_;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace kiosk
