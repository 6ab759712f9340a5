#pragma once
#include <QDateTime>
#include <cstdint>

namespace kiosk {

// Wall time and the monotonic millisecond counter, replaceable by tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime LocalNow() = 0;
  // Milliseconds since an arbitrary start (the system's 64-bit tick count).
  virtual uint64_t Milliseconds() = 0;
};

Clock& CurrentClock();
// nullptr restores the system clock. The caller keeps ownership.
void SetClock(Clock* clock);

}  // namespace kiosk
