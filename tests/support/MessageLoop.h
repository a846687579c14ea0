#pragma once

#include "tests/support/SanitizerBuild.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The framework's own dispatcher, which its modal loops call; tests build without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Runs the message loop on the calling (message) thread: timers, asynchronous updates, and the
    window and message events of a hosted plug-in, which reach it through the host's run loop.

    Waits decide on what they saw. A test waits for the condition it needs (runUntil), never for
    a fixed time: on a machine busy with other work (three busy processes per core, say) or
    under a sanitizer, a fixed time may pass before anything ran. Their time limits are generous,
    since a wait that succeeds returns as soon as its condition holds; only a failing test waits
    out the limit. Message thread only. */
namespace MessageLoop
{
/** How many times slower this build runs the framework than the plain one: the time limits of
    the waits are multiplied by it. */
constexpr int sanitizerSlowdown = TAMSEL_THREAD_SANITIZER ? 5 : TAMSEL_ADDRESS_SANITIZER ? 3 : 1;

/** The time limit of a wait for something that follows at once when nothing is wrong (a window
    drawn, a click taken, a focus moved), in milliseconds before the sanitizers' slowdown: long
    enough for a machine three times oversubscribed. */
constexpr int patience = 20000;

/** The time limit for a wait given in milliseconds, in this build. */
constexpr double limitFor (int milliseconds) { return (double) milliseconds * sanitizerSlowdown; }

/** Dispatches messages for about the given time (at least one round of the loop). For tests that
    let something run for a while, never for ones that wait for something to happen. */
inline void runFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    while (juce::Time::getMillisecondCounterHiRes() < end);
}

/** Dispatches every message already waiting, and those that they post in turn, until none is
    left: what a posted message (a click's, an asynchronous update's) has caused has happened when
    it returns, however busy the machine. Returns false when messages kept coming for the whole
    time limit (something posts without end). */
inline bool runPending (int timeoutMilliseconds = patience)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitFor (timeoutMilliseconds);

    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

    return true;
}

/** Dispatches messages until done() holds or the time limit (scaled for the sanitizers) is up.
    Returns the verdict of done()'s last call, which is never called again afterwards: done() may
    itself take samples (run the loop, grab the screen), and a second sample would replace what
    the first one saw. */
inline bool runUntil (const std::function<bool()>& done, int timeoutMilliseconds = patience)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitFor (timeoutMilliseconds);

    for (;;)
    {
        if (done())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}
} // namespace MessageLoop
