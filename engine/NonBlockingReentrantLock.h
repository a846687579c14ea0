#pragma once

#include <atomic>
#include <thread>

//==============================================================================
/**
    A reentrant lock that is only ever tried, never waited for.

    The thread that holds it may enter again (each successful tryEnter needs one exit); any
    other thread's tryEnter fails at once. Because no thread ever waits for it, it cannot take
    part in a deadlock, whatever other locks its holder and the other threads hold.

    Lock-free and allocation-free: usable on the audio thread. The holder's data needs no
    further synchronisation: a successful tryEnter sees everything written before the last exit.
*/
class NonBlockingReentrantLock
{
public:
    /** True when the calling thread now holds the lock (it may already have held it). */
    bool tryEnter() noexcept
    {
        const auto self = std::this_thread::get_id();

        if (owner.load (std::memory_order_relaxed) == self)
        {
            ++depth;
            return true;
        }

        auto expected = std::thread::id();

        if (! owner.compare_exchange_strong (expected, self, std::memory_order_seq_cst))
            return false;

        depth = 1;
        return true;
    }

    /** Leaves one level; the outermost exit releases the lock. Only the holder may call it. */
    void exit() noexcept
    {
        if (--depth == 0)
            owner.store (std::thread::id(), std::memory_order_seq_cst);
    }

    /** How many times the holder has entered; only meaningful on the holding thread. */
    int getDepth() const noexcept { return depth; }

private:
    static_assert (std::atomic<std::thread::id>::is_always_lock_free);

    std::atomic<std::thread::id> owner {};
    int depth = 0; // touched by the holder only
};
