/*
 * EndProgram passes the code to a handler when one is set and then returns; otherwise it flushes
 * every stdio stream and calls _exit, which skips atexit handlers and static destructors.
 */
#include "platform/program_end.h"

#include <unistd.h>

#include <cstdio>

namespace kiosk {
namespace {
std::function<void(int)>& Handler() {
  static std::function<void(int)> h;
  return h;
}
}  // namespace

void EndProgram(int code) {
  if (Handler()) {
    Handler()(code);
    return;
  }
  std::fflush(nullptr);
  ::_exit(code);
}

void SetEndProgramHandler(std::function<void(int)> handler) { Handler() = std::move(handler); }

}  // namespace kiosk
