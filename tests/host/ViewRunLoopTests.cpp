// The plug-in's views and the run loop a Linux host hands them through their frames, driven
// through the SDK's interfaces as a host that is not built on the framework would drive them.
// The plug-in's window and message events reach it only through that run loop: the plug-in
// keeps its file descriptors registered there while any of its views is attached, and takes
// them away when none is, whatever the host does with views and frames in between. Every view
// here gets the same run loop object, as in Ardour and in the framework's own hosting.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/CaseName.h"
#include "tests/support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// After every framework header: Xlib's macros would clash with their names.
#include "tests/support/XScreen.h"

using namespace Steinberg;

namespace
{
/** Base of the host's objects here: they live on the test's stack and count no references
    (as the framework's and Ardour's run loops do not). */
template <typename Interface, const TUID& interfaceId>
class HostObject : public Interface
{
public:
    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override
    {
        if (FUnknownPrivate::iidEqual (queried, FUnknown_iid) || FUnknownPrivate::iidEqual (queried, interfaceId))
        {
            *object = static_cast<Interface*> (this);
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override  { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
};

/** Records which event handlers have which file descriptors registered. Nothing is dispatched:
    the plug-in's messages wait until the views are gone and it dispatches them itself. */
class RecordingRunLoop final : public HostObject<Linux::IRunLoop, Linux::IRunLoop_iid>
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        registrations.insert ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto entry = registrations.begin(); entry != registrations.end();)
            entry = entry->first == handler ? registrations.erase (entry) : std::next (entry);

        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override                     { return kNotImplemented; }

    std::set<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> registrations;
};

/** A view's frame: hands out the one run loop, and takes resize requests. */
class Frame final : public HostObject<IPlugFrame, IPlugFrame_iid>
{
public:
    explicit Frame (Linux::IRunLoop& loopToHandOut) : loop (loopToHandOut) {}

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override
    {
        if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop_iid))
        {
            *object = &loop;
            return kResultOk;
        }

        return HostObject::queryInterface (queried, object);
    }

    tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultTrue; }

private:
    Linux::IRunLoop& loop;
};

/** One instance of the plug-in made from the module's factory: its component and its edit
    controller, connected, and the controller's editor view when one is made. */
class RawInstance
{
public:
    explicit RawInstance (IPluginFactory& factory)
    {
        PClassInfo audioModule {};

        if (! findAudioModule (factory, audioModule)
            || factory.createInstance (audioModule.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk
            || component == nullptr || component->initialize (nullptr) != kResultOk)
            return;

        TUID controllerClassId {};

        if (component->getControllerClassId (controllerClassId) != kResultOk
            || factory.createInstance (controllerClassId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return;

        component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~RawInstance()
    {
        deleteView();

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    RawInstance (const RawInstance&) = delete;
    RawInstance& operator= (const RawInstance&) = delete;

    bool isComplete() const { return componentPoint != nullptr && controllerPoint != nullptr; }

    bool makeView()
    {
        view = controller->createView (Vst::ViewType::kEditor);
        return view != nullptr;
    }

    void deleteView()
    {
        if (view != nullptr)
            view->release();

        view = nullptr;
    }

    IPlugView* view = nullptr;

private:
    static bool findAudioModule (IPluginFactory& factory, PClassInfo& info)
    {
        for (int32 index = 0; index < factory.countClasses(); ++index)
            if (factory.getClassInfo (index, &info) == kResultOk && std::string (info.category) == kVstAudioEffectClass)
                return true;

        return false;
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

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

using GetFactoryProc = IPluginFactory* (PLUGIN_API*) ();
using ModuleEntryProc = bool (*) (void*);
using ModuleExitProc = bool (*) ();

class ViewRunLoop : public ::testing::TestWithParam<ViewCase>
{
protected:
    void SetUp() override
    {
        if (! XScreen().isUsable())
            GTEST_SKIP() << "no X display";

        tolerateXErrors();

        module = dlopen (TAMSEL_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();

        auto entry = reinterpret_cast<ModuleEntryProc> (dlsym (module, "ModuleEntry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (module));
        enteredModule = true;

        auto getFactory = reinterpret_cast<GetFactoryProc> (dlsym (module, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);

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

        if (factory != nullptr)
            factory->release();

        if (enteredModule)
            if (auto exit = reinterpret_cast<ModuleExitProc> (dlsym (module, "ModuleExit")))
                exit();

        if (module != nullptr)
            dlclose (module);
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

    void* module = nullptr;
    bool enteredModule = false;
    IPluginFactory* factory = nullptr;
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
