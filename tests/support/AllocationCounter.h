#pragma once

#include <cstddef>

/**
    Counts heap allocations made on the current thread while an instance is alive, and the
    bytes they ask for.
    Every heap allocation counts: operator new, the framework's HeapBlock (malloc) and anything
    else that reaches the C library's allocator. In a normal build the test executable that
    links AllocationCounter.cpp replaces malloc and its relatives; under AddressSanitizer or
    ThreadSanitizer, whose runtimes bring an allocator of their own, it counts through the
    runtime's allocation hook instead.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** Allocations made on this thread since construction. */
    size_t count() const;

    /** The bytes those allocations asked for, freed or not (a realloc counts its new size). */
    size_t bytes() const;

private:
    size_t startCount;
    size_t startBytes;
    bool wasCounting;
};
