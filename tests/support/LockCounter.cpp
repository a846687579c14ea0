#include "LockCounter.h"
#include "SanitizerBuild.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

namespace
{
thread_local bool counting = false;
thread_local size_t calls = 0;

#if ! TAMSEL_THREAD_SANITIZER

thread_local bool lookingUp = false;

inline void noteCall() noexcept
{
    if (counting)
        ++calls;
}

[[noreturn]] void fail (const char* what, const char* name) noexcept
{
    // Nothing that could allocate or lock: this may run inside the allocator or a lock call.
    const char prefix[] = "ScopedLockCounter: ";
    (void) ! write (STDERR_FILENO, prefix, sizeof (prefix) - 1);
    (void) ! write (STDERR_FILENO, what, std::strlen (what));
    (void) ! write (STDERR_FILENO, name, std::strlen (name));
    (void) ! write (STDERR_FILENO, "\n", 1);
    abort();
}

/** The definition the executable's replacement hides: the C library's, found on first use.

    Found lazily because the replacements run from the first lock the process takes, possibly
    before this file's static initialisation (objects of this class are constant-initialised,
    so they are usable by then). dlsym might allocate (its error message) but takes no lock
    through the public functions replaced here; should it ever come back into one of them on
    the same thread, that stops the program with a message instead of recursing forever.
*/
template <typename Function>
class NextDefinition
{
public:
    constexpr NextDefinition (const char* symbolName, const char* symbolVersion = nullptr) noexcept
        : name (symbolName), version (symbolVersion)
    {
    }

    Function* get() noexcept
    {
        if (auto* known = resolved.load (std::memory_order_acquire))
            return known;

        if (lookingUp)
            fail ("dlsym came back into the lock functions while looking up ", name);

        lookingUp = true;
        void* found = version != nullptr ? dlvsym (RTLD_NEXT, name, version) : nullptr;

        if (found == nullptr)
            found = dlsym (RTLD_NEXT, name);

        lookingUp = false;

        if (found == nullptr)
            fail ("no definition to forward to for ", name);

        // Several threads may look up at once: they find the same address.
        auto* function = reinterpret_cast<Function*> (found);
        resolved.store (function, std::memory_order_release);
        return function;
    }

private:
    const char* name;
    const char* version;
    std::atomic<Function*> resolved { nullptr };
};

// The condition variable functions exist in glibc in two versions, the old one for binaries
// from before 2.3.2 with another object layout: ask for the current one by name.
constexpr const char* currentCondVersion = "GLIBC_2.3.2";

// Spelled out rather than decltype (pthread_mutex_lock): the C library's declarations carry
// attributes (nonnull) that a template argument cannot.
using MutexCall = int (pthread_mutex_t*);
using MutexUntil = int (pthread_mutex_t*, const timespec*);
using MutexClockUntil = int (pthread_mutex_t*, clockid_t, const timespec*);
using RwlockCall = int (pthread_rwlock_t*);
using RwlockUntil = int (pthread_rwlock_t*, const timespec*);
using RwlockClockUntil = int (pthread_rwlock_t*, clockid_t, const timespec*);
using SpinCall = int (pthread_spinlock_t*);
using SemCall = int (sem_t*);
using SemUntil = int (sem_t*, const timespec*);
using SemClockUntil = int (sem_t*, clockid_t, const timespec*);
using CondWait = int (pthread_cond_t*, pthread_mutex_t*);
using CondUntil = int (pthread_cond_t*, pthread_mutex_t*, const timespec*);
using CondClockUntil = int (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);

NextDefinition<MutexCall> nextMutexLock { "pthread_mutex_lock" };
NextDefinition<MutexCall> nextMutexTrylock { "pthread_mutex_trylock" };
NextDefinition<MutexUntil> nextMutexTimedlock { "pthread_mutex_timedlock" };
NextDefinition<MutexClockUntil> nextMutexClocklock { "pthread_mutex_clocklock" };
NextDefinition<RwlockCall> nextRwlockRdlock { "pthread_rwlock_rdlock" };
NextDefinition<RwlockCall> nextRwlockTryrdlock { "pthread_rwlock_tryrdlock" };
NextDefinition<RwlockUntil> nextRwlockTimedrdlock { "pthread_rwlock_timedrdlock" };
NextDefinition<RwlockClockUntil> nextRwlockClockrdlock { "pthread_rwlock_clockrdlock" };
NextDefinition<RwlockCall> nextRwlockWrlock { "pthread_rwlock_wrlock" };
NextDefinition<RwlockCall> nextRwlockTrywrlock { "pthread_rwlock_trywrlock" };
NextDefinition<RwlockUntil> nextRwlockTimedwrlock { "pthread_rwlock_timedwrlock" };
NextDefinition<RwlockClockUntil> nextRwlockClockwrlock { "pthread_rwlock_clockwrlock" };
NextDefinition<SpinCall> nextSpinLock { "pthread_spin_lock" };
NextDefinition<SpinCall> nextSpinTrylock { "pthread_spin_trylock" };
NextDefinition<SemCall> nextSemWait { "sem_wait" };
NextDefinition<SemCall> nextSemTrywait { "sem_trywait" };
NextDefinition<SemUntil> nextSemTimedwait { "sem_timedwait" };
NextDefinition<SemClockUntil> nextSemClockwait { "sem_clockwait" };
NextDefinition<CondWait> nextCondWait { "pthread_cond_wait", currentCondVersion };
NextDefinition<CondUntil> nextCondTimedwait { "pthread_cond_timedwait", currentCondVersion };
NextDefinition<CondClockUntil> nextCondClockwait { "pthread_cond_clockwait" };

#endif
} // namespace

#if ! TAMSEL_THREAD_SANITIZER

// The replacements: count, then call the C library's definition with the same arguments.
// Their noexcept clauses repeat the C library's declarations.
// Under AddressSanitizer they take the place of the runtime's own wrappers of these functions
// (weak definitions, which only pass the call on there); under ThreadSanitizer, whose wrappers
// record every lock to find races and inversions, there are none.
extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    noteCall();
    return nextMutexLock.get() (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    noteCall();
    return nextMutexTrylock.get() (mutex);
}

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* until) noexcept
{
    noteCall();
    return nextMutexTimedlock.get() (mutex, until);
}

int pthread_mutex_clocklock (pthread_mutex_t* mutex, clockid_t clock, const timespec* until) noexcept
{
    noteCall();
    return nextMutexClocklock.get() (mutex, clock, until);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    noteCall();
    return nextRwlockRdlock.get() (lock);
}

int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock) noexcept
{
    noteCall();
    return nextRwlockTryrdlock.get() (lock);
}

int pthread_rwlock_timedrdlock (pthread_rwlock_t* lock, const timespec* until) noexcept
{
    noteCall();
    return nextRwlockTimedrdlock.get() (lock, until);
}

int pthread_rwlock_clockrdlock (pthread_rwlock_t* lock, clockid_t clock, const timespec* until) noexcept
{
    noteCall();
    return nextRwlockClockrdlock.get() (lock, clock, until);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    noteCall();
    return nextRwlockWrlock.get() (lock);
}

int pthread_rwlock_trywrlock (pthread_rwlock_t* lock) noexcept
{
    noteCall();
    return nextRwlockTrywrlock.get() (lock);
}

int pthread_rwlock_timedwrlock (pthread_rwlock_t* lock, const timespec* until) noexcept
{
    noteCall();
    return nextRwlockTimedwrlock.get() (lock, until);
}

int pthread_rwlock_clockwrlock (pthread_rwlock_t* lock, clockid_t clock, const timespec* until) noexcept
{
    noteCall();
    return nextRwlockClockwrlock.get() (lock, clock, until);
}

int pthread_spin_lock (pthread_spinlock_t* lock) noexcept
{
    noteCall();
    return nextSpinLock.get() (lock);
}

int pthread_spin_trylock (pthread_spinlock_t* lock) noexcept
{
    noteCall();
    return nextSpinTrylock.get() (lock);
}

int sem_wait (sem_t* semaphore)
{
    noteCall();
    return nextSemWait.get() (semaphore);
}

int sem_trywait (sem_t* semaphore) noexcept
{
    noteCall();
    return nextSemTrywait.get() (semaphore);
}

int sem_timedwait (sem_t* semaphore, const timespec* until)
{
    noteCall();
    return nextSemTimedwait.get() (semaphore, until);
}

int sem_clockwait (sem_t* semaphore, clockid_t clock, const timespec* until)
{
    noteCall();
    return nextSemClockwait.get() (semaphore, clock, until);
}

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    noteCall();
    return nextCondWait.get() (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until)
{
    noteCall();
    return nextCondTimedwait.get() (condition, mutex, until);
}

int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* until)
{
    noteCall();
    return nextCondClockwait.get() (condition, mutex, clock, until);
}
}

#endif

ScopedLockCounter::ScopedLockCounter()
    : startCount (calls), wasCounting (counting)
{
    counting = true;
}

ScopedLockCounter::~ScopedLockCounter()
{
    counting = wasCounting;
}

size_t ScopedLockCounter::count() const
{
    return calls - startCount;
}

bool ScopedLockCounter::isAvailable()
{
    return ! TAMSEL_THREAD_SANITIZER;
}
