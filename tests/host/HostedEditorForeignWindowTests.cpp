// The plug-in's editor as a host opens it, while another X client (a window manager, the host's
// other connection, another program) destroys or hides a window of its own just as the plug-in
// asks the X server about that window: the window with the keyboard focus, a window between the
// view and the host's window that takes the keys, the window manager's frame around the host's
// window, a window that asked for the clipboard, the host's window itself; or destroys the host's
// window around the plug-in's view while audio runs (the view's own window dies with it), or drags
// to the view from a window that is gone. The host here ends the process on any X error, as a GTK
// host does: its error handler is the process's, so it would get the errors of the plug-in's own X
// connection too. Each vanishing is timed by a hook between the plug-in's X replies and its next
// requests, or by what the plug-in has been seen to do, so it happens in every run. Last, threads
// of the host with X connections of their own make failing requests while the plug-in passes keys
// on: the host's handler gets every one of those threads' errors.
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/CaseName.h"
#include "tests/support/KeyRecorder.h"
#include "tests/support/XReplyHook.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Before the X headers, whose KeyPress macro would clash with the framework's name.
const int returnKey = juce::KeyPress::returnKey;
const int spaceKey = juce::KeyPress::spaceKey;
} // namespace

#include "tests/support/HostedEditor.h"

namespace
{
using ScreenChanges::differences;

/** A GTK host's X error handler: an error ends the process. One error is let through: without
    a window manager the server knows no WM_STATE atom, and the framework asks windows for that
    property with atom None (BadAtom), which never happens on a desktop. */
int endTheProcess (Display* display, XErrorEvent* error)
{
    if (error->error_code == BadAtom && error->resourceid == None)
        return 0;

    char text[128] = {};
    XGetErrorText (display, error->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error %s (request %d.%d, resource 0x%lx): a host whose X error handler ends the process ends here\n",
                  text, (int) error->request_code, (int) error->minor_code, error->resourceid);
    std::fflush (stderr);
    std::abort();
}

/** While it lives, any X error in this process ends it, the errors of the plug-in's connection
    included. At its end, its handler must still be the one in place. */
class FatalXErrors
{
public:
    FatalXErrors() : replaced (XSetErrorHandler (endTheProcess)) {}
    ~FatalXErrors() { EXPECT_EQ (XSetErrorHandler (replaced), &endTheProcess) << "the host's X error handler was replaced"; }

    FatalXErrors (const FatalXErrors&) = delete;
    FatalXErrors& operator= (const FatalXErrors&) = delete;

private:
    XErrorHandler replaced;
};

/** Which window vanishes, and when. */
enum class Vanishing
{
    focusedWindow,       // another client's window with the focus, as the plug-in asks for it after a click
    hostWindowShown,     // the host hides its window as the plug-in, taking the focus, has found it shown
    windowOnKeysWay,     // a window between the view and the host's, as the plug-in passes a key on
    frameAboveHost,      // the window manager's frame, as the plug-in looks for it with its menu open
    clipboardRequestor,  // a window that asked for the clipboard the plug-in holds, before the answer
    hostWindowWhileShown,   // the host's window, a second of audio before the host removes the view
    hostWindowAtRemoval,    // the host's window, just before the host removes the view
    socketWindow,           // only the host's window that holds the view, a second before removal
    hostWindowInKeyPress,   // the host's window, between a key's press and its release
    dragSource              // a drag's source window, gone before it enters the view
};

struct VanishingCase
{
    const char* name;
    Vanishing what;
};

void PrintTo (const VanishingCase& vanishing, std::ostream* stream) { *stream << vanishing.name; }

class HostedEditorForeignWindows : public HostedEditor,
                                   public ::testing::WithParamInterface<VanishingCase>
{
protected:
    void SetUp() override
    {
        HostedEditor::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        other = XOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);
        root = DefaultRootWindow (other);

        openEditor();
        ASSERT_FALSE (HasFatalFailure());
        editor->addKeyListener (&hostKeys);

        // The host's window, its window holding the view, and the plug-in's view.
        const auto windows = windowsAt (editor->getScreenBounds().getCentre());
        ASSERT_EQ (windows.size(), 3u);
        hostWindow = windows[0];
        viewParent = windows[1];
        view = windows[2];
        ASSERT_EQ (hostWindow, (Window) (juce::pointer_sized_uint) editor->getWindowHandle());
        MessageLoop::runFor (100);
    }

    void TearDown() override
    {
        XReplyHook::stop();
        XReplyHook::stopCounting();
        audio.reset();

        if (editor != nullptr)
            editor->removeKeyListener (&hostKeys);

        HostedEditor::TearDown();

        if (other != nullptr)
            XCloseDisplay (other);   // with the windows it made
    }

    /** The windows at a point of the screen, from the top-level one down. */
    std::vector<Window> windowsAt (juce::Point<int> point) const
    {
        std::vector<Window> windows;
        Window window = root, child = None;
        int x = 0, y = 0;

        while (XTranslateCoordinates (other, root, window, point.x, point.y, &x, &y, &child) && child != None)
            windows.push_back (window = child);

        return windows;
    }

    /** A window of the other client, without decoration or window manager. */
    Window makeWindow (Window parent, juce::Rectangle<int> area, bool mapped) const
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        const auto window = XCreateWindow (other, parent, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                                           0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        if (mapped)
            XMapWindow (other, window);

        XSync (other, False);
        return window;
    }

    /** A window of the other client that takes the keyboard focus. */
    Window makeFocusedWindow() const
    {
        const auto window = makeWindow (root, { 1100, 900, 20, 20 }, true);
        XSetInputFocus (other, window, RevertToParent, CurrentTime);
        XSync (other, False);
        return window;
    }

    juce::Point<int> onEditor (juce::Point<int> editorPosition) const
    {
        return editor->getScreenPosition() + editorPosition;
    }

    void clickEditorAt (juce::Point<int> editorPosition)
    {
        screen.moveMouseTo (onEditor (editorPosition));
        MessageLoop::runFor (30);
        screen.clickLeftButton();
        settleFocus();
    }

    bool viewGetsTheFocus()
    {
        return MessageLoop::runUntil ([this] { return screen.focusedWindow() == view; });
    }

    /** Runs the message loop while the plug-in processes at least a second of audio more. */
    bool runWithASecondOfAudio()
    {
        const auto target = audio->numBlocks.load() + blocksPerSecond;
        return MessageLoop::runUntil ([&] { return audio->numBlocks.load() >= target; }, 60000);
    }

    /** The host removes the view (it deletes its editor). */
    void removeTheView()
    {
        editor->removeKeyListener (&hostKeys);
        editor.reset();
    }

    void windowAroundTheViewIsDestroyed (Window aroundTheView, bool aSecondBeforeRemoval);
    void hostWindowVanishesBetweenKeyPressAndRelease();
    void dragSourceHasVanished();

    void focusedWindowVanishes();
    void hostWindowIsHidden();
    void windowOnTheKeysWayVanishes();
    void frameAboveTheHostVanishes();
    void clipboardRequestorVanishes();

    /** The host's audio thread: blocks of a sine through the plug-in, no faster than in real
        time (a second of audio takes a second at least), ten at -6 dB and ten at -26 dB in turn,
        so that its meters move. */
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& instance)
            : thread ([this, &instance]
              {
                  const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
                  juce::AudioBuffer<float> buffer (numChannels, 512);
                  juce::MidiBuffer midi;
                  double phase = 0.0;
                  auto nextBlock = std::chrono::steady_clock::now();

                  while (! stopping.load())
                  {
                      const auto gain = (numBlocks.load() / 10) % 2 == 0 ? 0.5f : 0.05f;

                      for (int i = 0; i < 512; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / 48000.0)
                          for (int channel = 0; channel < numChannels; ++channel)
                              buffer.setSample (channel, i, gain * (float) std::sin (phase));

                      instance.processBlock (buffer, midi);
                      ++numBlocks;
                      nextBlock += std::chrono::microseconds (512 * 1000000 / 48000);
                      std::this_thread::sleep_until (nextBlock);
                  }
              })
        {
        }

        ~AudioThread()
        {
            stopping = true;
            thread.join();
        }

        AudioThread (const AudioThread&) = delete;
        AudioThread& operator= (const AudioThread&) = delete;

        std::atomic<int> numBlocks { 0 };

    private:
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    static constexpr int blocksPerSecond = 48000 / 512 + 1;

    Display* other = nullptr;   // the other client
    Window root = None, hostWindow = None, viewParent = None, view = None;
    KeyRecorder hostKeys;
    std::unique_ptr<AudioThread> audio;
};

// A window of another client has the keyboard focus (a window manager's frame, a host's focus
// window). Each time the plug-in has just read which window has the focus, that window is
// destroyed and a new one takes the focus: the click on a knob makes the editor ask.
void HostedEditorForeignWindows::focusedWindowVanishes()
{
    auto focus = makeFocusedWindow();
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return screen.focusedWindow() == focus; }));
    screen.moveMouseTo (onEditor (rangeKnobCentre));
    settle();

    int vanished = 0;
    XReplyHook::watch (view, [&] (const XReplyHook::Reply& reply)
    {
        // GetInputFocus's reply: nothing beyond 32 bytes, the focused window at byte 8.
        if (reply.size == 32 && reply.word (8) == focus)
        {
            XDestroyWindow (other, std::exchange (focus, makeFocusedWindow()));
            XSync (other, False);
            ++vanished;
        }
    });

    {
        const FatalXErrors fatal;
        screen.clickLeftButton();
        EXPECT_TRUE (viewGetsTheFocus()) << "the click did not give the editor the focus";
        settle();
    }

    XReplyHook::stop();
    EXPECT_GT (vanished, 0) << "the plug-in never asked which window has the focus";
}

// The host hides its window (its plug-in window closed) just as the plug-in, taking the focus
// for a click, has read that its view is shown, so the view is hidden when its request for the
// focus arrives. Shown again, the editor takes the focus with a click as before.
void HostedEditorForeignWindows::hostWindowIsHidden()
{
    const auto focus = makeFocusedWindow();
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return screen.focusedWindow() == focus; }));
    screen.moveMouseTo (onEditor (rangeKnobCentre));
    settle();

    bool hidden = false;
    XReplyHook::watch (view, [&] (const XReplyHook::Reply& reply)
    {
        // GetWindowAttributes's reply about the view: 44 bytes, its map state at byte 26, and the
        // events its own client selected, key and button presses among them, at byte 36.
        const auto keysAndButtons = (std::uint32_t) (KeyPressMask | ButtonPressMask);

        if (! hidden && reply.size == 44 && reply.bytes[26] == IsViewable && (reply.word (36) & keysAndButtons) == keysAndButtons)
        {
            XUnmapWindow (other, hostWindow);
            XSync (other, False);
            hidden = true;
        }
    });

    {
        const FatalXErrors fatal;
        screen.clickLeftButton();
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return hidden; })) << "the plug-in never looked whether its view is shown";
        settle();
    }

    XReplyHook::stop();
    XMapWindow (other, hostWindow);
    XSync (other, False);
    ASSERT_TRUE (MessageLoop::runUntil ([this] { return pixel (headerPanelPoint) == 0xFF424242u; }));
    clickEditorAt (rangeKnobCentre);
    EXPECT_TRUE (viewGetsTheFocus()) << "a click did not give the editor the focus once it was shown again";
}

// The view's parent window lies in a window of another client that the host put between it and
// the host's window. As the plug-in passes on a key that the editor does not use and has read
// that this window is the next one up, the view's parent is taken back into the host's window
// and the window between is destroyed. With the windows whole again, a key the editor does not
// use reaches the host as before.
void HostedEditorForeignWindows::windowOnTheKeysWayVanishes()
{
    const auto between = makeWindow (hostWindow, editor->getLocalBounds(), true);
    XReparentWindow (other, viewParent, between, 0, 0);
    XSync (other, False);
    settle();
    clickEditorAt (rangeKnobCentre);
    ASSERT_TRUE (viewGetsTheFocus());

    bool vanished = false;
    XReplyHook::watch (view, [&] (const XReplyHook::Reply& reply)
    {
        // QueryTree's reply about the view's parent: the window above it at byte 12.
        if (! vanished && reply.word (12) == between)
        {
            XReparentWindow (other, viewParent, hostWindow, 0, 0);
            XDestroyWindow (other, between);
            XSync (other, False);
            vanished = true;
        }
    });

    {
        const FatalXErrors fatal;
        screen.typeKey (XK_Return);
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return vanished; })) << "the plug-in did not pass the key on";
        settle();
    }

    XReplyHook::stop();
    hostKeys.keyCodes.clear();
    clickEditorAt (rangeKnobCentre);
    ASSERT_TRUE (viewGetsTheFocus());
    screen.typeKey (XK_Return);
    EXPECT_TRUE (MessageLoop::runUntil ([this] { return hostKeys.keyCodes.contains (returnKey); }))
        << "a key the editor does not use no longer reaches the host";
}

// A window manager holds the host's window in a frame. With the preset menu open (a modal window
// that the editor dismisses when a window around it moves), another window on the desktop
// moves; as the plug-in has read that the frame is the next window up from the host's, the
// window manager takes the host's window out of the frame and destroys the frame, as it does
// when the window closes. A frame moved later still dismisses the menu.
void HostedEditorForeignWindows::frameAboveTheHostVanishes()
{
    const auto hostArea = editor->getScreenBounds();
    const auto frame = makeWindow (root, hostArea, true);
    const auto elsewhere = makeWindow (root, { 1200, 950, 10, 10 }, false);
    XReparentWindow (other, hostWindow, frame, 0, 0);
    XSync (other, False);
    settle();

    const auto button = onEditor (presetsButtonCentre);
    const juce::Rectangle<int> besideThePointer (hostArea.getRight() + 5, button.y + 10, 30, 30);
    screen.moveMouseTo (button);
    MessageLoop::runFor (50);
    const auto withoutMenu = screen.grab (besideThePointer);
    screen.clickLeftButton();
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return ! differences (withoutMenu, screen.grab (besideThePointer)).isEmpty(); }))
        << "no menu appeared";
    settle (besideThePointer);

    bool vanished = false;
    XReplyHook::watch (view, [&] (const XReplyHook::Reply& reply)
    {
        // QueryTree's reply about the host's window: the frame above it at byte 12.
        if (! vanished && reply.word (12) == frame)
        {
            XReparentWindow (other, hostWindow, root, hostArea.getX(), hostArea.getY());
            XDestroyWindow (other, frame);
            XSync (other, False);
            vanished = true;
        }
    });

    {
        const FatalXErrors fatal;
        XMoveWindow (other, elsewhere, 1201, 950);
        XSync (other, False);
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return vanished; })) << "the plug-in did not look for the windows above its view";
        settle (besideThePointer);
    }

    XReplyHook::stop();
    const auto newFrame = makeWindow (root, hostArea, true);
    XReparentWindow (other, hostWindow, newFrame, 0, 0);
    XSync (other, False);
    screen.moveMouseTo (onEditor (rangeKnobCentre));   // off the menu, which stays while the pointer is over it
    settle (besideThePointer);
    XMoveWindow (other, newFrame, hostArea.getX(), hostArea.getY() + 1);
    XSync (other, False);
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return differences (withoutMenu, screen.grab (besideThePointer)).isEmpty(); }))
        << "moving the host's frame did not dismiss the menu";
}

// The plug-in holds the clipboard (Control and C in a value label's text editor). A program asks
// for it and destroys the window it asked with before the plug-in answers; another program
// asks after it, and gets the text.
void HostedEditorForeignWindows::clipboardRequestorVanishes()
{
    const auto clipboard = XInternAtom (other, "CLIPBOARD", False);
    const auto utf8 = XInternAtom (other, "UTF8_STRING", False);
    const auto property = XInternAtom (other, "TAMSEL_PASTED", False);
    const auto ownerBefore = XGetSelectionOwner (other, clipboard);

    const auto labelArea = rangeLabelText + editor->getScreenPosition();
    const auto label = screen.grab (labelArea);
    clickEditorAt (rangeLabelCentre);
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return ! differences (label, screen.grab (labelArea)).isEmpty(); }))
        << "the label's text editor did not open";
    screen.typeKeyWithControl (XK_c);
    ASSERT_TRUE (MessageLoop::runUntil ([&]
    {
        const auto owner = XGetSelectionOwner (other, clipboard);
        return owner != None && owner != ownerBefore;
    })) << "the plug-in did not take the clipboard";

    const auto gone = makeWindow (root, { 0, 0, 1, 1 }, false);
    const auto asking = makeWindow (root, { 0, 0, 1, 1 }, false);
    XConvertSelection (other, clipboard, utf8, property, gone, CurrentTime);
    XDestroyWindow (other, gone);
    XConvertSelection (other, clipboard, utf8, property, asking, CurrentTime);
    XSync (other, False);

    XEvent answer {};
    bool answered = false;
    {
        const FatalXErrors fatal;
        ASSERT_TRUE (MessageLoop::runUntil ([&]
        {
            return answered || (answered = XCheckTypedWindowEvent (other, asking, SelectionNotify, &answer) == True);
        })) << "the plug-in did not answer";
        settleFocus();
    }

    ASSERT_EQ (answer.xselection.property, property);
    Atom type = None;
    int format = 0;
    unsigned long numItems = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ (XGetWindowProperty (other, asking, property, 0, 1024, False, AnyPropertyType, &type, &format, &numItems, &bytesAfter, &data), Success);
    const auto text = juce::String::fromUTF8 ((const char*) data, (int) numItems);
    XFree (data);
    EXPECT_EQ (text, parameterNamed ("Range").getCurrentValueAsText());
}

// The host's window that holds the plug-in's view (or only the window inside it that holds the view,
// a GTK socket's) is destroyed by another client while the plug-in's meters move, and the host
// removes the view a second of audio later or at once: the view's own window dies with it.
void HostedEditorForeignWindows::windowAroundTheViewIsDestroyed (Window aroundTheView, bool aSecondBeforeRemoval)
{
    audio = std::make_unique<AudioThread> (*instance);
    ASSERT_TRUE (runWithASecondOfAudio());

    {
        const FatalXErrors fatal;
        XReplyHook::countErrors (view);
        XDestroyWindow (other, aroundTheView);
        XSync (other, False);

        if (aSecondBeforeRemoval)
        {
            // The plug-in hears that its window died. Within a second of audio it has read the
            // errors of what it asked before; in the second after, it asks nothing about it.
            EXPECT_TRUE (MessageLoop::runUntil ([] { return XReplyHook::windowsDestroyNotifyRead(); }))
                << "the plug-in never read that its window was destroyed";
            EXPECT_TRUE (runWithASecondOfAudio());
            const auto errorsBefore = XReplyHook::errorsCounted();
            EXPECT_TRUE (runWithASecondOfAudio());
            EXPECT_EQ (XReplyHook::errorsCounted(), errorsBefore)
                << "the plug-in went on making requests about its window after it had died";
        }

        removeTheView();
        EXPECT_TRUE (runWithASecondOfAudio());
    }
}

// The host's window is destroyed after the plug-in has passed a key's press on to it and before
// the key is released (the plug-in passes the release on too).
void HostedEditorForeignWindows::hostWindowVanishesBetweenKeyPressAndRelease()
{
    audio = std::make_unique<AudioThread> (*instance);
    clickEditorAt (rangeKnobCentre);
    ASSERT_TRUE (viewGetsTheFocus());
    const auto space = XKeysymToKeycode (other, XK_space);

    {
        const FatalXErrors fatal;
        XTestFakeKeyEvent (other, space, True, CurrentTime);
        XSync (other, False);
        EXPECT_TRUE (MessageLoop::runUntil ([this] { return hostKeys.keyCodes.contains (spaceKey); }))
            << "the plug-in did not pass the key's press on";

        XDestroyWindow (other, hostWindow);
        XTestFakeKeyEvent (other, space, False, CurrentTime);
        XSync (other, False);
        EXPECT_TRUE (runWithASecondOfAudio());

        removeTheView();
        EXPECT_TRUE (runWithASecondOfAudio());
    }
}

// Another client drags to the view from a window that is gone by the time the plug-in reads the
// drag's messages (the drag's source closed mid-drag): the plug-in asks that window for the types
// it offers and answers it. A drag from a source that lives, sent after it, gets its answer, so
// the plug-in has read both.
void HostedEditorForeignWindows::dragSourceHasVanished()
{
    const auto atom = [this] (const char* name) { return XInternAtom (other, name, False); };
    const auto centre = editor->getScreenBounds().getCentre();

    const auto drag = [&] (Window source)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = view;
        event.xclient.format = 32;
        event.xclient.message_type = atom ("XdndEnter");
        event.xclient.data.l[0] = (long) source;
        event.xclient.data.l[1] = (3L << 24) | 1;   // version 3, more than three types (in the source's XdndTypeList)
        event.xclient.data.l[2] = (long) atom ("text/uri-list");
        XSendEvent (other, view, False, NoEventMask, &event);

        event.xclient.message_type = atom ("XdndPosition");
        event.xclient.data.l[1] = 0;
        event.xclient.data.l[2] = ((long) centre.x << 16) | centre.y;
        event.xclient.data.l[3] = CurrentTime;
        event.xclient.data.l[4] = (long) atom ("XdndActionCopy");
        XSendEvent (other, view, False, NoEventMask, &event);

        event.xclient.message_type = atom ("XdndLeave");
        event.xclient.data.l[1] = event.xclient.data.l[2] = event.xclient.data.l[3] = event.xclient.data.l[4] = 0;
        XSendEvent (other, view, False, NoEventMask, &event);
        XSync (other, False);
    };

    const auto gone = makeWindow (root, { 0, 0, 1, 1 }, false);
    const auto living = makeWindow (root, { 0, 0, 1, 1 }, false);
    XDestroyWindow (other, gone);
    XSync (other, False);

    XEvent answer {};
    {
        const FatalXErrors fatal;
        drag (gone);
        drag (living);
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return XCheckTypedWindowEvent (other, living, ClientMessage, &answer) == True; }))
            << "the plug-in did not answer the drag from the source that lives";
        MessageLoop::runFor (100);
    }

    EXPECT_EQ (answer.xclient.message_type, atom ("XdndStatus"));
}

TEST_P (HostedEditorForeignWindows, AWindowThatVanishesRaisesNoXError)
{
    switch (GetParam().what)
    {
        case Vanishing::focusedWindow:      focusedWindowVanishes(); break;
        case Vanishing::hostWindowShown:    hostWindowIsHidden(); break;
        case Vanishing::windowOnKeysWay:    windowOnTheKeysWayVanishes(); break;
        case Vanishing::frameAboveHost:     frameAboveTheHostVanishes(); break;
        case Vanishing::clipboardRequestor: clipboardRequestorVanishes(); break;
        case Vanishing::hostWindowWhileShown: windowAroundTheViewIsDestroyed (hostWindow, true); break;
        case Vanishing::hostWindowAtRemoval:  windowAroundTheViewIsDestroyed (hostWindow, false); break;
        case Vanishing::socketWindow:         windowAroundTheViewIsDestroyed (viewParent, true); break;
        case Vanishing::hostWindowInKeyPress: hostWindowVanishesBetweenKeyPressAndRelease(); break;
        case Vanishing::dragSource:           dragSourceHasVanished(); break;
    }
}

INSTANTIATE_TEST_SUITE_P (Windows, HostedEditorForeignWindows, ::testing::Values (
    VanishingCase { "TheFocusedWindowAsTheEditorAsksForTheFocus", Vanishing::focusedWindow },
    VanishingCase { "TheHostsWindowShownAsTheEditorTakesTheFocus", Vanishing::hostWindowShown },
    VanishingCase { "AWindowOnTheWayToTheHostAsAKeyIsPassedOn", Vanishing::windowOnKeysWay },
    VanishingCase { "TheFrameAboveTheHostAsTheEditorLooksForItWithItsMenuOpen", Vanishing::frameAboveHost },
    VanishingCase { "AWindowThatAskedForTheClipboardBeforeTheAnswer", Vanishing::clipboardRequestor },
    VanishingCase { "TheHostsWindowASecondBeforeTheViewIsRemoved", Vanishing::hostWindowWhileShown },
    VanishingCase { "TheHostsWindowJustBeforeTheViewIsRemoved", Vanishing::hostWindowAtRemoval },
    VanishingCase { "OnlyTheHostsWindowHoldingTheViewASecondBeforeRemoval", Vanishing::socketWindow },
    VanishingCase { "TheHostsWindowBetweenAKeysPressAndRelease", Vanishing::hostWindowInKeyPress },
    VanishingCase { "ADragsSourceBeforeTheDragEntersTheView", Vanishing::dragSource }),
    CaseName {});
} // namespace

namespace
{
/** A host's thread with an X connection of its own, making requests that fail (mapping a window
    that does not exist) in rounds of a hundred, each round waited for, from start() until stopped.
    Its errors go to the process's X error handler, on that thread. */
class FailingRequestsThread
{
public:
    FailingRequestsThread() : display (XOpenDisplay (nullptr)) {}

    void start()
    {
        thread = std::thread ([this]
        {
            while (! stopping.load())
            {
                for (int i = 0; i < 100; ++i)
                    XMapWindow (display, 0x1FFFFFFF);

                XSync (display, False);
                numRequests += 100;
            }
        });
    }

    ~FailingRequestsThread()
    {
        stop();

        if (display != nullptr)
            XCloseDisplay (display);
    }

    FailingRequestsThread (const FailingRequestsThread&) = delete;
    FailingRequestsThread& operator= (const FailingRequestsThread&) = delete;

    /** Stops making requests, once all that it made are answered. */
    void stop()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    Display* const display;
    std::atomic<long> numRequests { 0 };

private:
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** The host's X error handler for the test below: counts the errors of each host thread's
    connection, and those of every other one. */
constexpr int numHostThreads = 3;
std::atomic<Display*> hostThreadsDisplays[numHostThreads] {};
std::atomic<long> hostThreadsErrors[numHostThreads] {};
std::atomic<long> otherErrors { 0 };

int countTheError (Display* display, XErrorEvent* error)
{
    for (int thread = 0; thread < numHostThreads; ++thread)
    {
        if (display == hostThreadsDisplays[thread].load())
        {
            ++hostThreadsErrors[thread];
            return 0;
        }
    }

    if (! (error->error_code == BadAtom && error->resourceid == None))   // see endTheProcess
        ++otherErrors;

    return 0;
}

using HostedEditorXErrorRouting = HostedEditorForeignWindows;

// While threads of the host make failing requests on X connections of their own, the plug-in
// passes a thousand keys it does not use on to the host (each one requests that may fail) and
// takes the focus with clicks: the host's handler gets every one of the threads' errors, and none
// of the plug-in's.
TEST_F (HostedEditorXErrorRouting, TheHostsHandlerGetsEveryErrorOfOtherThreadsConnections)
{
    clickEditorAt (rangeKnobCentre);
    ASSERT_TRUE (viewGetsTheFocus());

    otherErrors = 0;
    const auto replaced = XSetErrorHandler (countTheError);
    std::vector<std::unique_ptr<FailingRequestsThread>> hostThreads;

    for (int thread = 0; thread < numHostThreads; ++thread)
    {
        hostThreadsErrors[thread] = 0;
        hostThreads.push_back (std::make_unique<FailingRequestsThread>());
        ASSERT_NE (hostThreads.back()->display, nullptr);
        hostThreadsDisplays[thread] = hostThreads.back()->display;
    }

    for (auto& thread : hostThreads)
        thread->start();

    constexpr int numKeys = 1000;

    for (int key = 1; key <= numKeys && ! HasFailure(); ++key)
    {
        if (key % 100 == 0)
        {
            screen.clickLeftButton();   // on the knob, where the pointer stays
            ASSERT_TRUE (viewGetsTheFocus());
        }

        screen.typeKey (XK_space);
        ASSERT_TRUE (MessageLoop::runUntil ([&] { return hostKeys.keyCodes.size() >= key; }))
            << "the plug-in did not pass key " << key << " on";
    }

    for (auto& thread : hostThreads)
        thread->stop();

    EXPECT_EQ (XSetErrorHandler (replaced), &countTheError) << "the host's X error handler was replaced";

    for (int thread = 0; thread < numHostThreads; ++thread)
    {
        EXPECT_GT (hostThreads[(size_t) thread]->numRequests.load(), 0);
        EXPECT_EQ (hostThreadsErrors[thread].load(), hostThreads[(size_t) thread]->numRequests.load())
            << "errors of host thread " << thread << "'s connection were lost";
    }

    EXPECT_EQ (otherErrors.load(), 0) << "errors of other connections (the plug-in's) reached the host's handler";
}
} // namespace
