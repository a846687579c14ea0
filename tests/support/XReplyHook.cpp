/*
 * Stands in for libxcb's functions that read replies, events and errors. Each definition looks up
 * the next definition of its name with dlsym, calls it, and returns its result unchanged. Before
 * returning, a reply read on the watched connection goes to the test's hook, and errors and one
 * DestroyNotify read on the counted connection are recorded. A connection is recognised by whether
 * a given window's id falls in its resource-id range. The state is file-scope: watch and
 * countErrors write it, and whichever thread reads a connection reads it.
 */
#include "tests/support/XReplyHook.h"

#include <atomic>
#include <cstring>
#include <utility>

#include <dlfcn.h>
#include <xcb/xcb.h>

namespace
{
std::atomic<bool> watching { false };
std::atomic<std::uint32_t> watchedWindow { 0 };
std::function<void (const XReplyHook::Reply&)> hook;   // written only while nothing is watched
// Set on this thread while the hook runs, so any reply read during the hook is passed on without
// calling the hook again.
thread_local bool insideHook = false;

std::atomic<bool> counting { false };
std::atomic<std::uint32_t> countedWindow { 0 };
std::atomic<long> numErrors { 0 };
std::atomic<bool> destroyNotifyRead { false };

using WaitForReply = void* (*) (xcb_connection_t*, std::uint64_t, xcb_generic_error_t**);
using GetSetup = const xcb_setup_t* (*) (xcb_connection_t*);

WaitForReply realWaitForReply()
{
    // RTLD_NEXT skips this program's own definition and finds libxcb's. The static local makes the
    // lookup happen once.
    static const auto function = reinterpret_cast<WaitForReply> (dlsym (RTLD_NEXT, "xcb_wait_for_reply64"));
    return function;
}

bool madeWindow (xcb_connection_t* connection, std::uint32_t window)
{
    // Not replaced here, so RTLD_DEFAULT finds libxcb's. When it is missing, no connection
    // matches, and nothing is watched or counted.
    static const auto getSetup = reinterpret_cast<GetSetup> (dlsym (RTLD_DEFAULT, "xcb_get_setup"));

    if (getSetup == nullptr)
        return false;

    // A client's resource identifiers are its base with bits of the server's mask set.
    const auto* setup = getSetup (connection);
    // With base 0x04000000 and mask 0x001FFFFF, window 0x04000123 clears to 0x04000000 and
    // matches, while 0x05200007 clears to 0x05200000 and does not.
    return setup != nullptr && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool isWatched (xcb_connection_t* connection)
{
    return madeWindow (connection, watchedWindow.load());
}

/** Counts an error, or notes a DestroyNotify, read on the connection whose errors are counted. */
void noteRead (xcb_connection_t* connection, const void* read)
{
    if (read == nullptr || ! counting.load (std::memory_order_acquire) || ! madeWindow (connection, countedWindow.load()))
        return;

    const auto* event = static_cast<const xcb_generic_event_t*> (read);
    // The high bit marks an event sent with SendEvent. With it masked off, type 0 is an X error.
    const auto type = event->response_type & 0x7f;

    if (type == 0)
        ++numErrors;
    else if (type == XCB_DESTROY_NOTIFY && static_cast<const xcb_destroy_notify_event_t*> (read)->window == countedWindow.load())
        destroyNotifyRead = true;
}

// Callers keep the result in a static local, so each name is looked up once.
template <typename Function>
Function realFunction (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using PollForEvent = xcb_generic_event_t* (*) (xcb_connection_t*);
using PollForReply = int (*) (xcb_connection_t*, std::uint64_t, void**, xcb_generic_error_t**);
} // namespace

extern "C" __attribute__ ((visibility ("default")))
void* xcb_wait_for_reply64 (xcb_connection_t* connection, std::uint64_t request, xcb_generic_error_t** error)
{
    auto* reply = realWaitForReply() (connection, request, error);

    // A caller may pass a null error pointer. A null *error (no error) is ignored by noteRead.
    if (error != nullptr)
        noteRead (connection, *error);

    // The cheap flag checks come before isWatched, which asks the connection for its setup.
    if (reply != nullptr && ! insideHook && watching.load (std::memory_order_acquire) && isWatched (connection))
    {
        const auto* bytes = static_cast<const std::uint8_t*> (reply);
        const auto* generic = static_cast<const xcb_generic_reply_t*> (reply);

        insideHook = true;
        // The length field counts 4-byte units beyond the first 32 bytes, so a length of 3 gives
        // 44 bytes.
        hook ({ bytes, 32 + 4 * static_cast<std::size_t> (generic->length) });
        insideHook = false;
    }

    return reply;
}

// libX11 reads events, and the errors of requests without a reply, through these, and the
// errors of requests with one through the two reply functions: each is passed on unchanged.
extern "C" __attribute__ ((visibility ("default")))
xcb_generic_event_t* xcb_poll_for_event (xcb_connection_t* connection)
{
    static const auto real = realFunction<PollForEvent> ("xcb_poll_for_event");
    auto* event = real (connection);
    noteRead (connection, event);
    return event;
}

extern "C" __attribute__ ((visibility ("default")))
xcb_generic_event_t* xcb_poll_for_queued_event (xcb_connection_t* connection)
{
    static const auto real = realFunction<PollForEvent> ("xcb_poll_for_queued_event");
    auto* event = real (connection);
    noteRead (connection, event);
    return event;
}

extern "C" __attribute__ ((visibility ("default")))
xcb_generic_event_t* xcb_wait_for_event (xcb_connection_t* connection)
{
    static const auto real = realFunction<PollForEvent> ("xcb_wait_for_event");
    auto* event = real (connection);
    noteRead (connection, event);
    return event;
}

extern "C" __attribute__ ((visibility ("default")))
int xcb_poll_for_reply64 (xcb_connection_t* connection, std::uint64_t request, void** reply, xcb_generic_error_t** error)
{
    static const auto real = realFunction<PollForReply> ("xcb_poll_for_reply64");
    const auto result = real (connection, request, reply, error);

    // A nonzero result means the request has finished with a reply or an error, so only then can
    // *error hold one.
    if (result != 0 && error != nullptr)
        noteRead (connection, *error);

    return result;
}

namespace XReplyHook
{
std::uint32_t Reply::word (std::size_t offset) const
{
    std::uint32_t value = 0;

    // A size-32 reply gives bytes 28 to 31 at offset 28, but 0 at offset 29. memcpy reads without
    // alignment.
    if (offset + sizeof (value) <= size)
        std::memcpy (&value, bytes + offset, sizeof (value));

    return value;
}

void watch (unsigned long windowOfTheConnection, std::function<void (const Reply&)> onReply)
{
    // Clears the flag before the hook and window are replaced. The flag is stored last with
    // release, so a reader that sees it also sees both.
    stop();
    hook = std::move (onReply);
    watchedWindow = static_cast<std::uint32_t> (windowOfTheConnection);
    watching.store (true, std::memory_order_release);
}

void stop()
{
    watching.store (false, std::memory_order_release);
    hook = nullptr;
}

void countErrors (unsigned long windowOfTheConnection)
{
    // Counting is off while the totals and window are reset, so no read counts against a half-set
    // state.
    counting.store (false, std::memory_order_release);
    numErrors = 0;
    destroyNotifyRead = false;
    countedWindow = static_cast<std::uint32_t> (windowOfTheConnection);
    counting.store (true, std::memory_order_release);
}

long errorsCounted()
{
    return numErrors.load();
}

bool windowsDestroyNotifyRead()
{
    return destroyNotifyRead.load();
}

void stopCounting()
{
    // The totals stay readable after this.
    counting.store (false, std::memory_order_release);
}
} // namespace XReplyHook
