#pragma once

namespace kiosk {

// The program entry, in the order of its steps: command line, the
// one-instance refusal, screen metrics, separators, folders, version line,
// display keys, log pruning, local settings, printer strings, and the login
// window shown modeless. True when the login window is showing: the program
// then lives in its windows (the event loop). False when it must end now.
bool Main();

// Keeps threads from taking address space the program cannot spare, so that
// a short memory (an address-space limit, say) fails only allocations the
// program checks. Every thread's malloc arena would reserve 64 MB of its
// own: all share one. Qt's drawing and image conversions hand their work to
// its shared thread pool and wait for it, for ever when a thread it needed
// could not start: the pool gets its one thread here, for good. Called first
// by main (before any thread) and again by Main.
void BoundThreadMemory();

// The second start's message.
inline constexpr char16_t 이미실행중[] = u"이미 실행중이어서 종료합니다!";

// Deletes every loaded window (the program's end, tests).
void DestroyAllForms();

}  // namespace kiosk
