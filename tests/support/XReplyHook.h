#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

/**
    Lets a test act between two requests of an X connection it cannot reach: the one that the
    framework's copy inside a plug-in opens for itself.

    XReplyHook.cpp defines libxcb's xcb_wait_for_reply64, through which libX11 waits for the
    reply to each request. A program that exports that name (see tests/CMakeLists.txt) gets the
    calls of every user of libX11 in it, a plug-in's included, before libxcb does; each call is
    passed on unchanged. While a connection is watched, each reply it reads is first shown to the
    test, which may then change the server's state with a connection of its own (destroy a window,
    hide one) before the reader of the reply makes its next request. Nothing happens otherwise.

    The hook runs on the thread that reads the reply; for the framework's connection, the message
    thread. Replies that the test's own requests bring, on other connections, are not shown.

    It also defines libxcb's functions through which libX11 reads events and errors
    (xcb_poll_for_event, xcb_poll_for_queued_event, xcb_wait_for_event, xcb_poll_for_reply64),
    each passed on unchanged, and can count the errors that one connection reads, on any thread.
*/
namespace XReplyHook
{
/** A reply as the server sent it: 32 bytes, and four bytes for each unit of its length beyond. */
struct Reply
{
    const std::uint8_t* bytes;
    std::size_t size;

    /** The 32-bit value at a byte offset (0 beyond the reply). */
    std::uint32_t word (std::size_t offset) const;
};

/** From now on, until stop(), shows onReply every reply read on the connection whose client
    made the given window (the one that hands out that window's resource identifiers).
    Message thread. */
void watch (unsigned long windowOfTheConnection, std::function<void (const Reply&)> onReply);

/** Stops watching. Message thread. */
void stop();

/** From now on, until stopCounting(), counts the X errors read on the connection whose client
    made the given window, and notes when that connection reads the DestroyNotify of that window.
    Message thread. */
void countErrors (unsigned long windowOfTheConnection);

/** The errors counted so far. Any thread. */
long errorsCounted();

/** Whether the counted window's DestroyNotify has been read. Any thread. */
bool windowsDestroyNotifyRead();

/** Stops counting. Message thread. */
void stopCounting();
} // namespace XReplyHook
