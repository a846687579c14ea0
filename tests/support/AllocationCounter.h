#pragma once

#include <cstddef>

/**
    Counts heap allocations made on the current thread while an instance is alive.
    The test executable that links AllocationCounter.cpp replaces malloc and its relatives, so
    every heap allocation counts: operator new and the framework's HeapBlock alike.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** Allocations made on this thread since construction. */
    size_t count() const;

private:
    size_t startCount;
    bool wasCounting;
};
