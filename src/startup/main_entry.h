#pragma once

namespace kiosk {

// The program entry, in the order of its steps: command line, the
// one-instance refusal, screen metrics, separators, folders, version line,
// display keys, log pruning, local settings, printer strings, and the login
// window shown modeless. True when the login window is showing: the program
// then lives in its windows (the event loop). False when it must end now.
bool Main();

// The second start's message.
inline constexpr char16_t 이미실행중[] = u"이미 실행중이어서 종료합니다!";

// Deletes every loaded window (the program's end, tests).
void DestroyAllForms();

}  // namespace kiosk
