// The allocation and lock counters the real-time tests rely on: a counter that never counts
// would let every "allocates nothing" and "takes no lock" test pass.

#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"
#include "tests/support/SanitizerBuild.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <semaphore.h>

namespace
{
/** Keeps the optimiser from removing an allocation whose result is never used. */
template <typename T>
void keep (T* pointer)
{
    // Storing the pointer in a static atomic makes it visible outside the function, so the
    // optimiser cannot prove the allocation unused and remove it. Relaxed ordering is enough
    // because nothing ever reads the sink.
    static std::atomic<void*> sink { nullptr };
    sink.store (static_cast<void*> (pointer), std::memory_order_relaxed);
}

// This has to be a macro because GTEST_SKIP returns from the test body it is expanded in. A helper
// function would only return from itself. Where the counter cannot observe locks, the lock tests
// are reported as skipped rather than passing with a count of zero.
#define SKIP_WITHOUT_LOCK_COUNTER()                                                       \
    if (! ScopedLockCounter::isAvailable())                                               \
        GTEST_SKIP() << "this build cannot observe lock calls (ThreadSanitizer owns them)"

// Each test reads the count inside the counter's scope and checks it outside: a failing check
// would itself allocate and lock.

TEST (AllocationCounter, CountsOperatorNew)
{
    // This is declared outside the counter's scope so the value survives the counter's destruction
    // and can be checked afterwards.
    size_t counted;
    {
        ScopedAllocationCounter counter;
        auto* value = new int (7);
        keep (value);
        // The count is read before the delete, so only the allocation is under test, not the
        // matching free.
        counted = counter.count();
        delete value;
    }
    EXPECT_EQ (counted, 1u);
}

TEST (AllocationCounter, CountsMallocCallocAndRealloc)
{
    size_t counted;
    {
        ScopedAllocationCounter counter;
        void* a = std::malloc (100);
        keep (a);
        void* b = std::calloc (10, 10);
        keep (b);
        // Resizing through realloc counts as a third allocation, after malloc and calloc, which is
        // why the expected total is 3.
        b = std::realloc (b, 1000);
        keep (b);
        counted = counter.count();
        std::free (a);
        std::free (b);
    }
    EXPECT_EQ (counted, 3u);
}

TEST (AllocationCounter, CountsAHeapBlock)
{
    size_t counted;
    {
        ScopedAllocationCounter counter;
        // A HeapBlock of 512 floats makes one heap request. Its destructor frees it at the end of
        // the scope, after the count has been read.
        juce::HeapBlock<float> block (512);
        keep (block.get());
        counted = counter.count();
    }
    EXPECT_EQ (counted, 1u);
}

TEST (AllocationCounter, CountsNothingForArithmetic)
{
    // The volatile input keeps the loop from being folded into a constant. Checking that the
    // result is non-zero keeps the loop from being dropped.
    volatile int input = 3;
    size_t counted;
    int result = 0;
    {
        ScopedAllocationCounter counter;
        for (int i = 0; i < 1000; ++i)
            result += input * i;
        counted = counter.count();
    }
    EXPECT_EQ (counted, 0u);
    EXPECT_NE (result, 0);
}

TEST (AllocationCounter, CountsOnlyItsOwnThread)
{
    std::atomic<int> stage { 0 };
    // The other thread spins on an atomic, which neither allocates nor locks. It allocates only
    // once the stage reaches 1, which happens after the counter exists, so its allocation falls
    // inside the counter's lifetime.
    std::thread other ([&stage]
    {
        while (stage.load() != 1) {}
        auto owned = std::make_unique<int[]> (64);
        keep (owned.get());
        stage = 2;
    });

    size_t counted;
    {
        ScopedAllocationCounter counter;
        stage = 1;
        // The thread waits here until the other thread has finished allocating. A counter that
        // counted every thread would then read 1, because make_unique of 64 ints is a single array
        // new.
        while (stage.load() != 2) {}
        counted = counter.count();
    }
    // The join happens after the counter's scope so that the join itself is not counted.
    other.join();
    EXPECT_EQ (counted, 0u);
}

TEST (AllocationCounter, NestedCountersBothCount)
{
    size_t outerCount, innerCount;
    {
        ScopedAllocationCounter outer;
        // This allocation is made before the inner counter exists. The outer counter therefore
        // sees 2 and the inner counter sees 1.
        std::unique_ptr<int> first (new int (1));
        keep (first.get());
        {
            ScopedAllocationCounter inner;
            std::unique_ptr<int> second (new int (2));
            keep (second.get());
            innerCount = inner.count();
        }
        outerCount = outer.count();
    }
    EXPECT_EQ (innerCount, 1u);
    EXPECT_EQ (outerCount, 2u);
}

TEST (LockCounter, CountsAStdMutexLock)
{
    SKIP_WITHOUT_LOCK_COUNTER();
    std::mutex mutex;
    size_t counted;
    {
        // Only the lock call counts. Lock and unlock together give 1, not 2.
        ScopedLockCounter counter;
        mutex.lock();
        mutex.unlock();
        counted = counter.count();
    }
    EXPECT_EQ (counted, 1u);
}

TEST (LockCounter, CountsACriticalSection)
{
    SKIP_WITHOUT_LOCK_COUNTER();
    juce::CriticalSection section;
    size_t counted;
    {
        ScopedLockCounter counter;
        {
            // A ScopedLock and a ScopedTryLock each count once, giving the expected 2.
            const juce::ScopedLock locked (section);
        }
        {
            const juce::ScopedTryLock tried (section);
        }
        counted = counter.count();
    }
    EXPECT_EQ (counted, 2u);
}

TEST (LockCounter, CountsReadAndWriteLocks)
{
    SKIP_WITHOUT_LOCK_COUNTER();
    std::shared_mutex mutex;
    size_t counted;
    {
        ScopedLockCounter counter;
        // The shared lock and the exclusive lock each count once. The unlocks add nothing.
        mutex.lock_shared();
        mutex.unlock_shared();
        mutex.lock();
        mutex.unlock();
        counted = counter.count();
    }
    EXPECT_EQ (counted, 2u);
}

TEST (LockCounter, CountsSemaphoreAndConditionWaits)
{
    SKIP_WITHOUT_LOCK_COUNTER();
    sem_t semaphore;
    // The semaphore starts at 1, so sem_wait returns at once instead of blocking the test.
    ASSERT_EQ (sem_init (&semaphore, 0, 1), 0);
    std::mutex mutex;
    std::condition_variable condition;
    size_t semaphoreCount, conditionCount;
    {
        ScopedLockCounter counter;
        sem_wait (&semaphore);
        semaphoreCount = counter.count();

        std::unique_lock<std::mutex> locked (mutex);
        condition.wait_for (locked, std::chrono::milliseconds (1));
        // Subtracting the semaphore's count leaves only what the mutex and the timed wait added.
        conditionCount = counter.count() - semaphoreCount;
    }
    sem_destroy (&semaphore);
    EXPECT_EQ (semaphoreCount, 1u);
    // The lock, then the timed wait (which takes the mutex back inside the C library).
    EXPECT_EQ (conditionCount, 2u);
}

TEST (LockCounter, CountsAWaitableEventWait)
{
    SKIP_WITHOUT_LOCK_COUNTER();
    juce::WaitableEvent event;
    size_t counted;
    {
        ScopedLockCounter counter;
        // The event is never signalled, so the wait times out after 1 ms. The check asks only for
        // a lower bound on the lock calls inside it.
        event.wait (1);
        counted = counter.count();
    }
    EXPECT_GE (counted, 2u);
}

TEST (LockCounter, CountsNothingForArithmeticOrAtomics)
{
    SKIP_WITHOUT_LOCK_COUNTER();
    volatile int input = 3;
    std::atomic<int> shared { 0 };
    juce::SpinLock spin;
    size_t counted;
    int result = 0;
    {
        ScopedLockCounter counter;
        for (int i = 0; i < 1000; ++i)
            result += input * i;
        shared.fetch_add (result);
        {
            // A SpinLock spins on an atomic instead of calling a lock function, so taking it must
            // add nothing to the count.
            const juce::SpinLock::ScopedLockType locked (spin);
        }
        counted = counter.count();
    }
    EXPECT_EQ (counted, 0u);
    // A non-zero total shows that the arithmetic and the fetch_add really ran inside the counter's
    // scope.
    EXPECT_NE (shared.load(), 0);
}

TEST (LockCounter, CountsOnlyItsOwnThread)
{
    SKIP_WITHOUT_LOCK_COUNTER();
    std::mutex mutex;
    std::atomic<int> stage { 0 };
    std::thread other ([&]
    {
        while (stage.load() != 1) {}
        mutex.lock();
        mutex.unlock();
        stage = 2;
    });

    size_t counted;
    {
        ScopedLockCounter counter;
        stage = 1;
        // The other thread's lock and unlock happen while this thread's counter is alive, yet they
        // must not show up in its count.
        while (stage.load() != 2) {}
        counted = counter.count();
    }
    other.join();
    EXPECT_EQ (counted, 0u);
}

TEST (LockCounter, ReportsWhetherItCanCount)
{
    // This test is not skipped, so it runs in every build. The counter must report itself
    // unavailable exactly when the build is a ThreadSanitizer build.
    EXPECT_EQ (ScopedLockCounter::isAvailable(), ! TAMSEL_THREAD_SANITIZER);
}
} // namespace
