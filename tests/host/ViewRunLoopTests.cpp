// The plug-in's views and the run loop a Linux host hands them through their frames, driven
// through the SDK's interfaces as a host that is not built on the framework would drive them.
// The plug-in's window and message events reach it only through that run loop: the plug-in
// keeps its file descriptors registered there while any of its views is attached, and takes
// them away when none is, whatever the host does with views and frames in between. Every view
// here gets the same run loop object, as in Ardour and in the framework's own hosting.

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/CaseName.h"
#include "tests/support/ForgivingXErrors.h"
#include "tests/support/RawVst3Host.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// After every framework header: Xlib's macros would clash with their names.
#include "tests/support/XScreen.h"

using namespace Steinberg;

namespace
{
enum class Action { attach, remove, clearFrame, deleteView, makeView };

struct Step
{
    Action action;
    int view;
    bool registeredAfter; // whether the plug-in's descriptors are on the run loop afterwards
};

struct ViewCase
{
    std::string name;
    std::vector<Step> steps;
};

void PrintTo (const ViewCase& c, std::ostream* os) { *os << c.name; }

std::string describe (const Step& step)
{
    const char* const verbs[] = { "attaching", "removing", "clearing the frame of", "deleting", "making" };
    return std::string (verbs[(int) step.action]) + " view " + std::to_string (step.view);
}

class ViewRunLoop : public ::testing::TestWithParam<ViewCase>
{
protected:
    void SetUp() override
    {
        if (! XScreen().isUsable())
            GTEST_SKIP() << "no X display";

        tolerateXErrors();

        module = std::make_unique<RawModule> (TAMSEL_VST3_MODULE);
        ASSERT_NE (module->factory, nullptr) << module->error;
        auto* factory = module->factory;

        for (size_t index = 0; index < instances.size(); ++index)
        {
            instances[index] = std::make_unique<RawInstance> (*factory);
            ASSERT_TRUE (instances[index]->isComplete());
            ASSERT_TRUE (instances[index]->makeView());

            // The host's window that the view is embedded in.
            parents[index].setBounds (40 + 600 * (int) index, 40, 540, 380);
            parents[index].addToDesktop (0);
            parents[index].setVisible (true);
        }
    }

    void TearDown() override
    {
        for (size_t index = 0; index < instances.size(); ++index)
        {
            if (instances[index] != nullptr && instances[index]->view != nullptr)
            {
                if (attached[index])
                    instances[index]->view->removed();

                instances[index]->view->setFrame (nullptr);
            }

            instances[index].reset();
        }

        for (auto& parent : parents)
            parent.removeFromDesktop();

        module.reset();
    }

    void perform (const Step& step)
    {
        auto& instance = *instances[(size_t) step.view];
        auto* view = instance.view;

        if (step.action == Action::makeView)
        {
            ASSERT_EQ (view, nullptr);
            ASSERT_TRUE (instance.makeView());
            return;
        }

        ASSERT_NE (view, nullptr);

        auto& isAttached = attached[(size_t) step.view];

        switch (step.action)
        {
            case Action::attach:
                ASSERT_EQ (view->setFrame (&frames[(size_t) step.view]), kResultOk);
                ASSERT_EQ (view->attached (reinterpret_cast<void*> (parents[(size_t) step.view].getWindowHandle()),
                                           kPlatformTypeX11EmbedWindowID), kResultTrue);
                isAttached = true;
                break;

            case Action::remove:
                ASSERT_TRUE (isAttached);
                EXPECT_EQ (view->removed(), kResultOk);
                isAttached = false;
                break;

            case Action::clearFrame: EXPECT_EQ (view->setFrame (nullptr), kResultOk); break;
            case Action::deleteView: instance.deleteView(); isAttached = false; break;
            case Action::makeView:   break;
        }
    }

    RecordingRunLoop runLoop;
    std::array<Frame, 2> frames { Frame (runLoop), Frame (runLoop) };
    std::array<juce::Component, 2> parents;

    std::unique_ptr<RawModule> module;
    std::array<std::unique_ptr<RawInstance>, 2> instances;
    std::array<bool, 2> attached { false, false };
};
} // namespace

TEST_P (ViewRunLoop, ThePlugInIsOnTheRunLoopWhileAnyOfItsViewsIsAttached)
{
    for (const auto& step : GetParam().steps)
    {
        SCOPED_TRACE ("after " + describe (step));
        ASSERT_NO_FATAL_FAILURE (perform (step));
        ASSERT_EQ (! runLoop.registrations.empty(), step.registeredAfter)
            << "the plug-in's descriptors on the host's run loop";
    }
}

// Two views of two instances. Hosts attach a view, remove it, and delete it; some clear its
// frame before removing it; a view may be attached again without having been removed, or
// deleted while attached.
INSTANTIATE_TEST_SUITE_P (Table, ViewRunLoop, ::testing::Values (
    ViewCase { "RemovedInTheOrderAttached",
               { { Action::attach, 0, true }, { Action::attach, 1, true },
                 { Action::remove, 0, true }, { Action::remove, 1, false } } },
    ViewCase { "RemovedInTheOtherOrderAndDeleted",
               { { Action::attach, 0, true }, { Action::attach, 1, true },
                 { Action::remove, 1, true }, { Action::deleteView, 1, true }, { Action::remove, 0, false } } },
    ViewCase { "FramesClearedBeforeRemoval",
               { { Action::attach, 0, true }, { Action::attach, 1, true },
                 { Action::clearFrame, 0, true }, { Action::remove, 0, true },
                 { Action::clearFrame, 1, true }, { Action::remove, 1, false } } },
    ViewCase { "AttachedAgainWithoutRemoval",
               { { Action::attach, 0, true }, { Action::attach, 0, true }, { Action::attach, 1, true },
                 { Action::remove, 1, true }, { Action::remove, 0, false } } },
    ViewCase { "DeletedWhileAttached",
               { { Action::attach, 0, true }, { Action::attach, 1, true },
                 { Action::deleteView, 0, true }, { Action::remove, 1, false } } },
    ViewCase { "OpenedAgainAfterTheLastWasClosed",
               { { Action::attach, 0, true }, { Action::remove, 0, false }, { Action::attach, 0, true },
                 { Action::remove, 0, false }, { Action::deleteView, 0, false }, { Action::makeView, 0, false },
                 { Action::attach, 0, true }, { Action::attach, 1, true }, { Action::remove, 0, true },
                 { Action::remove, 1, false } } }),
    CaseName {});
