#pragma once

#include "tests/support/MessageLoop.h"
#include "tests/support/XScreen.h"

#include <juce_graphics/juce_graphics.h>

/** What changes on the X server's screen while the message loop runs: for tests that show a
    plug-in's editor and look at it. Include after every framework header (XScreen.h brings
    Xlib's macros). Message thread only; the images are allocated. */
namespace ScreenChanges
{
/** The smallest rectangle holding every pixel that differs between two images of one size;
    empty when they are the same. */
inline juce::Rectangle<int> differences (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> changed;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                            : changed.getUnion ({ x, y, 1, 1 });

    return changed;
}

/** Runs the message loop until the area of the screen looks the same twice, 50 ms apart
    (whatever was drawing there has finished); false when it still changed after the time. */
inline bool runUntilStill (const XScreen& screen, juce::Rectangle<int> area, int timeoutMilliseconds)
{
    auto last = screen.grab (area);

    return MessageLoop::runUntil ([&]
    {
        MessageLoop::runFor (50);
        auto now = screen.grab (area);
        const auto still = differences (last, now).isEmpty();
        last = now;
        return still;
    }, timeoutMilliseconds);
}
} // namespace ScreenChanges
