#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/ForgivingXErrors.h"
#include "tests/support/HostedBundle.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// After every framework header: Xlib's macros would clash with their names.
#include "tests/support/ScreenChanges.h"
#include "tests/support/XScreen.h"

/** The plug-in's editor as a host opens it: a fixture that loads the built bundle through the
    framework's VST3 hosting (prepared at 48 kHz, blocks of 512), opens its editor in a window of
    its own and looks at it on the X server's screen, driven with the server's own mouse and
    keyboard. Message thread only. */
class HostedEditor : public ::testing::Test
{
protected:
    /** A point of the header panel, whose colour shows that the plug-in has drawn its view. */
    inline static const juce::Point<int> headerPanelPoint { 270, 22 };

    // Where things are in the editor's template, in editor coordinates.
    inline static const juce::Point<int> rangeKnobCentre { 97, 181 };
    inline static const juce::Point<int> rangeLabelCentre { 97, 236 };
    inline static const juce::Rectangle<int> rangeLabelText { 50, 228, 95, 17 };
    inline static const juce::Point<int> presetsButtonCentre { 500, 74 };

    void SetUp() override
    {
        if (! screen.isUsable())
            GTEST_SKIP() << "no X display with the XTEST extension";

        tolerateXErrors();
        hosted.describe();
        ASSERT_EQ (hosted.descriptions.size(), 1);

        juce::String error;
        instance = hosted.load (error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        editor.reset();

        if (instance != nullptr)
            instance->releaseResources();

        instance.reset();
        MessageLoop::runFor (20);
        MessageLoop::runPending();
    }

    /** Opens the editor in a window of its own at a fixed place on the screen and waits until
        the plug-in has drawn its header panel there. */
    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);

        ASSERT_TRUE (MessageLoop::runUntil ([this] { return pixel (headerPanelPoint) == 0xFF424242u; }))
            << "the plug-in's view never showed its header panel";

        // Then until it has finished drawing.
        ASSERT_TRUE (ScreenChanges::runUntilStill (screen, editor->getScreenBounds()))
            << "the plug-in's view kept changing";
    }

    /** Runs the message loop until what the last input or step caused has finished: the editor
        on the screen (and the extra area, if any) and the X keyboard focus have stopped changing
        (see ScreenChanges::runUntilSettled). Not while a text editor is open in the editor: its
        caret blinks. */
    void settle (juce::Rectangle<int> alsoWatched = {})
    {
        auto area = editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();

        if (! alsoWatched.isEmpty())
            area = area.isEmpty() ? alsoWatched : area.getUnion (alsoWatched);

        EXPECT_TRUE (ScreenChanges::runUntilSettled (screen, area))
            << "the screen or the keyboard focus kept changing";
    }

    /** Runs the message loop until the X keyboard focus has stopped moving: after a click or a
        key, which may open a value label's text editor (whose caret blinks) or move the focus
        that the next key goes to. The plug-in handles its events on this thread meanwhile. */
    void settleFocus()
    {
        EXPECT_TRUE (ScreenChanges::runUntilSettled (screen, {})) << "the keyboard focus kept moving";
    }

    /** The editor as it is on the screen. */
    juce::Image grab() const
    {
        return screen.grab (editor->getScreenBounds());
    }

    juce::uint32 pixel (juce::Point<int> point) const
    {
        return screen.grab (juce::Rectangle<int> (1, 1) + editor->getScreenPosition() + point).getPixelAt (0, 0).getARGB();
    }

    juce::AudioProcessorParameter& parameterNamed (const juce::String& name)
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (100) == name)
                return *parameter;

        throw std::invalid_argument (name.toStdString());
    }

    XScreen screen;
    HostedBundle hosted;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
