#pragma once

#include "tests/support/MessageLoop.h"
#include "tests/support/XScreen.h"

#include <juce_graphics/juce_graphics.h>

#include <cstring>

/** What changes on the X server's screen while the message loop runs: for tests that show a
    plug-in's editor and look at it. Include after every framework header (XScreen.h brings
    Xlib's macros). Message thread only; the images are allocated. */
namespace ScreenChanges
{
/** The smallest rectangle holding every pixel that differs between two images of one size;
    empty when they are the same. Images of different sizes or formats differ everywhere. */
inline juce::Rectangle<int> differences (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat() || ! a.isValid() || ! b.isValid())
        return a.getBounds().getUnion (b.getBounds());

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (a.getWidth() * pixelsA.pixelStride);
    juce::Rectangle<int> changed;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y), rowBytes) == 0)
            continue;

        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                            : changed.getUnion ({ x, y, 1, 1 });
    }

    return changed;
}

/** How "still" is decided: this many grabs in a row look alike and name the same window with the
    keyboard focus, each taken after at least sampleSpacing ms of dispatching (and once nothing was
    left to dispatch). That is more than a third of a second in which the message loop ran, and
    with it the plug-in's painting and event handling, which happen on this thread, and nothing
    changed. One quiet sample proves nothing on a busy machine: the X server or a timer thread may
    have had no time to run in it. */
constexpr int stillSamples = 8;
constexpr int sampleSpacing = 50;

/** Runs the message loop until the area of the screen and the X keyboard focus have stayed the
    same for stillSamples samples in a row (whatever was drawing there, or moving the focus, has
    finished); false when they still changed at the end of the time limit (scaled for the
    sanitizers). The area is empty to watch the focus alone. */
inline bool runUntilSettled (const XScreen& screen, juce::Rectangle<int> area, int timeoutMilliseconds = MessageLoop::patience)
{
    const auto grab = [&] { return area.isEmpty() ? juce::Image() : screen.grab (area); };
    auto last = grab();
    auto lastFocus = screen.focusedWindow();
    int alike = 1;

    return MessageLoop::runUntil ([&]
    {
        MessageLoop::runFor (sampleSpacing);
        MessageLoop::runPending();
        auto now = grab();
        const auto focus = screen.focusedWindow();
        const auto same = focus == lastFocus && (area.isEmpty() || differences (last, now).isEmpty());
        alike = same ? alike + 1 : 1;
        last = now;
        lastFocus = focus;
        return alike >= stillSamples;
    }, timeoutMilliseconds);
}

/** Runs the message loop until the area of the screen has finished changing (see
    runUntilSettled); false when it still changed at the end of the time limit. */
inline bool runUntilStill (const XScreen& screen, juce::Rectangle<int> area, int timeoutMilliseconds = MessageLoop::patience)
{
    return runUntilSettled (screen, area, timeoutMilliseconds);
}
} // namespace ScreenChanges
