/*
 * Replaces the global operator new so a test can make large allocations on one thread fail:
 * LargeAllocationRefusal stores the size threshold and thread, the operator checks both and counts
 * each refusal.
 */
#include "AllocationRefusalTestSupport.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> refuseFrom{0};  // 0: refuse nothing
std::atomic<DWORD> refusingThread{0};
std::atomic<int> refusedCount{0};

} // namespace

namespace testing_support {

LargeAllocationRefusal::LargeAllocationRefusal(std::size_t fromBytes) {
    refusingThread = ::GetCurrentThreadId();
    refuseFrom = fromBytes;
}

LargeAllocationRefusal::~LargeAllocationRefusal() { refuseFrom = 0; }

int LargeAllocationRefusal::refused() { return refusedCount.load(); }

} // namespace testing_support

void* operator new(std::size_t size) {
    const std::size_t from = refuseFrom.load();
    // With the threshold at 8 MiB, a 9 MiB request on the refusing thread throws; a 1 KiB one, or
    // 9 MiB elsewhere, is served.
    if (from != 0 && size >= from && ::GetCurrentThreadId() == refusingThread.load()) {
        ++refusedCount;
        throw std::bad_alloc();
    }
    for (;;) {
        // malloc(0) may return null, so a zero-size request asks for one byte.
        if (void* block = std::malloc(size != 0 ? size : 1)) return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
