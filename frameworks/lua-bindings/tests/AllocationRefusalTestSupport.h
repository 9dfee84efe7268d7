// A program that links AllocationRefusalTestSupport.cpp replaces the global
// operator new: while a refusal is on, an allocation of at least the given
// size made on the thread that turned it on fails with std::bad_alloc, as
// it would in a process whose address space is spent. Other threads and
// smaller allocations are served as usual.
#pragma once

#include <cstddef>

namespace testing_support {

class LargeAllocationRefusal {
public:
    explicit LargeAllocationRefusal(std::size_t fromBytes);
    ~LargeAllocationRefusal();
    LargeAllocationRefusal(const LargeAllocationRefusal&) = delete;
    LargeAllocationRefusal& operator=(const LargeAllocationRefusal&) = delete;

    // How many allocations were refused so far.
    static int refused();
};

} // namespace testing_support
