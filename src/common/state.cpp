/*
 * Holds the one shared state and restores its defaults by assigning a freshly built instance.
 */
#include "common/state.h"

namespace kiosk {

SharedState G;

void ResetSharedState() { G = SharedState{}; }

}  // namespace kiosk
