/*
 * Tests error reporting through Steps and ErrorLine. A procedure runs as numbered steps under an
 * ErrorPolicy, and a step that raises or throws is caught. It is reported as an
 * e)module->procedure line carrying its step and error number. Then the procedure either ends or
 * lets the next step run. Sink and Log follow G.m_ProgTest, while the Silent policies fix the
 * outcome themselves.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/state.h"
#include "common/util_lib.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

class Errors : public test::KioskTest {
 protected:
  // Three steps, the second of which fails; returns which steps ran.
  std::vector<int> Run(ErrorPolicy policy, bool* ok) {
    std::vector<int> ran;
    // The first two arguments become the module and procedure that each error line names.
    Steps s(QStringLiteral("StartUp"), QStringLiteral("설정_읽기"), policy);
    s(1, [&] { ran.push_back(1); });
    s(2, [&] {
      ran.push_back(2);
      Raise(eno::TypeMismatch, QStringLiteral("Type mismatch"));
    });
    s(3, [&] { ran.push_back(3); });
    *ok = s.ok();
    return ran;
  }
};

TEST_F(Errors, LineFormat) {
  EXPECT_EQ(ErrorLine(QStringLiteral("lib_misc"), QStringLiteral("GetWinHttp"), 4, 13, QStringLiteral("Type mismatch")),
            QStringLiteral("e)lib_misc->GetWinHttp[Erl:=4, Eno:=13]\r\n   Type mismatch"));
}

TEST_F(Errors, WithoutProgTestTheProcedureEndsAtTheFailingStep) {
  std::vector<QString> sunk;
  UtilLib::SetObserver([&](const QString& l) { sunk.push_back(l); });
  bool ok = true;
  EXPECT_EQ(Run(ErrorPolicy::Sink(), &ok), (std::vector<int>{1, 2}));
  EXPECT_FALSE(ok);
  ASSERT_EQ(sunk.size(), 1u);
  // The observer gets the whole entry as one string joined by CR LF, while the day's log holds it
  // as two lines.
  EXPECT_EQ(sunk[0], QStringLiteral("e)StartUp->설정_읽기[Erl:=2, Eno:=13]\r\n   Type mismatch"));
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("e)StartUp->설정_읽기[Erl:=2, Eno:=13]"),
                                     QStringLiteral("   Type mismatch")}));
}

TEST_F(Errors, WithProgTestTheNextStepRuns) {
  G.m_ProgTest = true;
  bool ok = false;
  EXPECT_EQ(Run(ErrorPolicy::Log(QStringLiteral("_WinHttp")), &ok), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(LogLines(QStringLiteral("_WinHttp")).value(0), QStringLiteral("e)StartUp->설정_읽기[Erl:=2, Eno:=13]"));
  // Log with a name sends the entry to that log only, so the unnamed log stays empty.
  EXPECT_TRUE(LogText().isEmpty());
}

TEST_F(Errors, FixedPoliciesIgnoreProgTest) {
  for (bool progtest : {false, true}) {
    G.m_ProgTest = progtest;
    bool ok = true;
    EXPECT_EQ(Run(ErrorPolicy::Silent(ErrorPolicy::Then::End), &ok), (std::vector<int>{1, 2}));
    EXPECT_EQ(Run(ErrorPolicy::Silent(ErrorPolicy::Then::Continue), &ok), (std::vector<int>{1, 2, 3}));
  }
  EXPECT_TRUE(LogText().isEmpty());
}

TEST_F(Errors, StandardExceptionsAreTrappedWithANumber) {
  Steps s(QStringLiteral("m"), QStringLiteral("p"), ErrorPolicy::Log());
  s(7, [] { throw std::out_of_range("index"); });
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(LogLines().value(0), QStringLiteral("e)m->p[Erl:=7, Eno:=9]"));
}

}  // namespace
}  // namespace kiosk
