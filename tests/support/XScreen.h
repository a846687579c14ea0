#pragma once

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

/** The X server as a user sees it: what is on screen, and a mouse and a keyboard driven through
    the XTEST extension, so that a plug-in's own window (which the host only embeds) gets real
    input.
    A connection of its own, separate from the framework's. Each input or focus request returns
    once the server has carried it out (XSync): the events it makes are then queued for their
    windows before anything that this process asks of the server, or another client does, after
    it, however busy the machine. Message thread only. */
class XScreen
{
public:
    XScreen() : display (XOpenDisplay (nullptr))
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        hasXTest = display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    ~XScreen()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    XScreen (const XScreen&) = delete;
    XScreen& operator= (const XScreen&) = delete;

    /** Whether there is a display with the XTEST extension. */
    bool isUsable() const { return hasXTest; }

    /** The pixels of an area of the screen, opaque ARGB. */
    juce::Image grab (juce::Rectangle<int> area) const
    {
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        XSync (display, False);
        auto* pixels = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                  (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);

        if (pixels == nullptr)
            return image;

        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    data.setPixelColour (x, y, juce::Colour ((juce::uint32) (0xFF000000u | (XGetPixel (pixels, x, y) & 0xFFFFFFu))));
        }

        XDestroyImage (pixels);
        return image;
    }

    void moveMouseTo (juce::Point<int> screenPosition) const
    {
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XSync (display, False);
    }

    void pressLeftButton (bool down) const
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
    }

    /** A quick click: the press and the release reach the server together, so a window reads
        both before anything that its handling of the press causes (as on a busy host). */
    void clickLeftButton() const
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

    /** Presses and releases the key that types the symbol (an X keysym such as XK_space). */
    void typeKey (KeySym symbol) const
    {
        const auto code = XKeysymToKeycode (display, symbol);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
    }

    /** Presses and releases a key while Control is held (Control and C copy, for example). */
    void typeKeyWithControl (KeySym symbol) const
    {
        const auto control = XKeysymToKeycode (display, XK_Control_L);
        XTestFakeKeyEvent (display, control, True, CurrentTime);
        typeKey (symbol);
        XTestFakeKeyEvent (display, control, False, CurrentTime);
        XSync (display, False);
    }

    /** Types text made of digits, '-', '.' and spaces, one key after the other. */
    void typeText (const char* text) const
    {
        for (; *text != 0; ++text)
            typeKey (*text == '-' ? XK_minus : *text == '.' ? XK_period : *text == ' ' ? XK_space
                                                                         : (KeySym) (XK_0 + (*text - '0')));
    }

    /** Gives the keyboard focus to a window, as an application does with XSetInputFocus. */
    void focusWindow (Window window) const
    {
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    /** Whether the window is mapped with all its ancestors (it can take the focus and be seen). */
    bool isViewable (Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /** The window that has the keyboard focus. */
    Window focusedWindow() const
    {
        Window window = None;
        int revertTo = 0;
        XGetInputFocus (display, &window, &revertTo);
        return window;
    }

private:
    Display* display;
    bool hasXTest = false;
};
