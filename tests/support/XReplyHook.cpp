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
thread_local bool insideHook = false;

using WaitForReply = void* (*) (xcb_connection_t*, std::uint64_t, xcb_generic_error_t**);
using GetSetup = const xcb_setup_t* (*) (xcb_connection_t*);

WaitForReply realWaitForReply()
{
    static const auto function = reinterpret_cast<WaitForReply> (dlsym (RTLD_NEXT, "xcb_wait_for_reply64"));
    return function;
}

bool isWatched (xcb_connection_t* connection)
{
    static const auto getSetup = reinterpret_cast<GetSetup> (dlsym (RTLD_DEFAULT, "xcb_get_setup"));

    if (getSetup == nullptr)
        return false;

    // A client's resource identifiers are its base with bits of the server's mask set.
    const auto* setup = getSetup (connection);
    return setup != nullptr && (watchedWindow.load() & ~setup->resource_id_mask) == setup->resource_id_base;
}
} // namespace

extern "C" __attribute__ ((visibility ("default")))
void* xcb_wait_for_reply64 (xcb_connection_t* connection, std::uint64_t request, xcb_generic_error_t** error)
{
    auto* reply = realWaitForReply() (connection, request, error);

    if (reply != nullptr && ! insideHook && watching.load (std::memory_order_acquire) && isWatched (connection))
    {
        const auto* bytes = static_cast<const std::uint8_t*> (reply);
        const auto* generic = static_cast<const xcb_generic_reply_t*> (reply);

        insideHook = true;
        hook ({ bytes, 32 + 4 * static_cast<std::size_t> (generic->length) });
        insideHook = false;
    }

    return reply;
}

namespace XReplyHook
{
std::uint32_t Reply::word (std::size_t offset) const
{
    std::uint32_t value = 0;

    if (offset + sizeof (value) <= size)
        std::memcpy (&value, bytes + offset, sizeof (value));

    return value;
}

void watch (unsigned long windowOfTheConnection, std::function<void (const Reply&)> onReply)
{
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
} // namespace XReplyHook
