// The update controller's clock, in nanoseconds: the steady clock. The
// progress display's speed and the gateway's wait for the TLS warm-up read
// it. Alone in UpdateClock.cpp, so that a test program can link its own in
// its place and move time itself.
#pragma once

#include <cstdint>

int64_t updateClockNs();
