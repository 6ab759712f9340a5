#pragma once
#include <cstdint>
#include <functional>

namespace kiosk {

// A pause that keeps window events running (WaitMs); tests pass one that
// only records and advances their clock.
using PrintWait = std::function<void(int64_t ms)>;

inline constexpr int kPrintChunkChars = 3500;   // characters per write
inline constexpr int64_t kPrintPauseMs = 2000;  // before every served slot but the first
inline constexpr int64_t kPrintPollMs = 100;    // between output-buffer polls

// Joins the slots that share a port, then sends every waiting text to its
// port at m_BaudRate, 8N1: in chunks of 3500 characters, each followed by
// 100 ms polls until the driver's output queue is empty. A port that cannot
// be opened, or a port text without a usable number ("없음"), gets the
// message "포트를 열 수 없습니다!" (daily log and message box) and the next
// slot goes on. A failed write is reported (frmMain->출력데이터_출력) and the
// next slot goes on too. The port is closed on every way out of a slot.
// True when every slot with a text was either sent or reported as not
// openable; false when an error was reported.
bool 출력데이터_출력(const PrintWait& wait);
bool 출력데이터_출력();

}  // namespace kiosk
