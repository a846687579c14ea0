#include "AllocationCounter.h"
#include "SanitizerBuild.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace
{
thread_local bool counting = false;
thread_local size_t allocations = 0;
thread_local size_t allocatedBytes = 0;

inline void noteAllocation (size_t bytes)
{
    if (counting)
    {
        ++allocations;
        allocatedBytes += std::min (bytes, SIZE_MAX - allocatedBytes);
    }
}
} // namespace

#if TAMSEL_ADDRESS_SANITIZER || TAMSEL_THREAD_SANITIZER

// The sanitizer's runtime defines malloc and operator new itself and serves them from its own
// allocator: replacing malloc here would hand it memory it never allocated. Its allocator calls
// a hook for every allocation instead, whichever function made it: malloc, calloc, realloc,
// the aligned ones and operator new alike, the same calls the replacements below count.
// (A realloc to size 0 frees without allocating, and so is not counted here.)
#include <cstdio>
#include <cstdlib>

#if __has_include(<sanitizer/allocator_interface.h>)
 #include <sanitizer/allocator_interface.h>
#else
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                         void (*) (const volatile void*));
#endif

namespace
{
void onAllocation (const volatile void*, size_t size)
{
    noteAllocation (size);
}

void onFree (const volatile void*) {}

// Installed while the executable starts, before any test could open a counter.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;

void requireHooks()
{
    // Without the hook every count would read zero, and every "allocates nothing" test pass.
    if (! hooksInstalled)
    {
        std::fputs ("ScopedAllocationCounter: the sanitizer refused the allocation hook\n", stderr);
        std::abort();
    }
}
} // namespace

#else

// The C library's allocator under its own names, which glibc exports for exactly this use:
// replacing malloc and friends in the executable to observe every heap allocation, whether it
// comes from operator new, from the framework's HeapBlock (malloc) or from anything else.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
void requireHooks() {}

/** What calloc asks for; a product that overflows counts as everything. */
size_t bytesOf (size_t count, size_t size)
{
    size_t bytes = 0;
    return __builtin_mul_overflow (count, size, &bytes) ? (size_t) -1 : bytes;
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation (size);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation (bytesOf (count, size));
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    noteAllocation (size);
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation (size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation (size);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation (size);

    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    void* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

void free (void* p)
{
    __libc_free (p);
}
}

#endif

ScopedAllocationCounter::ScopedAllocationCounter()
    : startCount (allocations), startBytes (allocatedBytes), wasCounting (counting)
{
    requireHooks();
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}

size_t ScopedAllocationCounter::count() const
{
    return allocations - startCount;
}

size_t ScopedAllocationCounter::bytes() const
{
    return allocatedBytes - startBytes;
}
