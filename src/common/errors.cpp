/*
 * Raises and traps the program's numbered errors. Raise throws a KioskError. When a step throws,
 * Steps::Trap formats a single error line, sends it to the policy's destination, and decides
 * whether the procedure's remaining steps are skipped.
 */
#include "common/errors.h"

#include <stdexcept>

#include "common/log.h"
#include "common/state.h"

namespace kiosk {

void Raise(int number, const QString& description) { throw KioskError(number, description); }

QString ErrorLine(const QString& module, const QString& procedure, int erl, int number,
                  const QString& description, const QString& prefix) {
  return prefix + module + QStringLiteral("->") + procedure + QStringLiteral("[Erl:=") + QString::number(erl) +
         QStringLiteral(", Eno:=") + QString::number(number) + QStringLiteral("]\r\n   ") + description;
}

Steps::Steps(QString module, QString procedure, ErrorPolicy policy)
    : module_(std::move(module)), procedure_(std::move(procedure)), policy_(std::move(policy)) {}

void Steps::Trap(int erl, int number, const QString& description) {
  // Marked as failed even when the policy continues, so failed() and ok() can differ.
  failed_ = true;
  const QString line = ErrorLine(module_, procedure_, erl, number, description, policy_.prefix);
  switch (policy_.to) {
    case ErrorPolicy::To::Sink: G.m_Util2.ErrorSink(line, 3, 2); break;
    case ErrorPolicy::To::Log: WriteLog(line, policy_.suffix); break;
    case ErrorPolicy::To::Nowhere: break;
  }
  switch (policy_.then) {
    // Ends the procedure unless the -progtest flag, G.m_ProgTest, is set.
    case ErrorPolicy::Then::ProgTestDecides: ended_ = !G.m_ProgTest; break;
    case ErrorPolicy::Then::End: ended_ = true; break;
    case ErrorPolicy::Then::Continue: break;
  }
}

}  // namespace kiosk
