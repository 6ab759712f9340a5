/*
 * Holds the system clock and the pointer that CurrentClock returns; SetClock swaps that pointer.
 */
#include "platform/clock.h"

#include <time.h>

namespace kiosk {
namespace {
class SystemClock final : public Clock {
 public:
  QDateTime LocalNow() override { return QDateTime::currentDateTime(); }
  uint64_t Milliseconds() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // CLOCK_MONOTONIC ignores changes to the wall time; nanoseconds are truncated to milliseconds.
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  }
};
SystemClock g_system;
Clock* g_clock = &g_system;
}  // namespace

Clock& CurrentClock() { return *g_clock; }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_system; }

}  // namespace kiosk
