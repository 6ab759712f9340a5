#pragma once
#include <functional>

namespace kiosk {

// Ends the process at once: no further window events, no unloading handlers.
// Nothing is lost by it: every log record is closed when written and the
// per-user settings are synced after each write.
void EndProgram(int code = 0);

// Tests replace the ending with a recorder; the replacement returns, and the
// caller then returns at once as well. nullptr restores the real ending.
void SetEndProgramHandler(std::function<void(int)> handler);

}  // namespace kiosk
