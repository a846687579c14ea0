#pragma once

#include <cstddef>

/**
    Counts the blocking-primitive calls made on the current thread while an instance is alive:
    locking a pthread mutex, read-write lock or spin lock (plain, try, timed), waiting on a POSIX
    semaphore or on a condition variable. std::mutex, std::condition_variable, std::shared_mutex,
    juce::CriticalSection and juce::WaitableEvent all come down to these. juce::SpinLock and
    other locks built on atomics alone are not seen.

    The test executable that links LockCounter.cpp replaces those functions and passes each call
    on to the C library's own. That is impossible under ThreadSanitizer, whose runtime replaces
    the same functions to follow every lock: there count() stays 0 and isAvailable() says so.
*/
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();

    /** Calls made on this thread since construction. */
    size_t count() const;

    /** False in builds where the calls cannot be observed; a test should skip itself then. */
    static bool isAvailable();

private:
    size_t startCount;
    bool wasCounting;
};
