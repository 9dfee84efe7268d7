// The update controller's clock. Nothing else lives in this file: a test
// program that defines updateClockNs itself never pulls this one from the library.
#include "update/controller/UpdateClock.h"

#include <chrono>

int64_t updateClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
