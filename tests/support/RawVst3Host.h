#pragma once

// The built module driven through the SDK's interfaces alone, as a host that is not built on
// the framework drives it: the module loaded with dlopen, its factory, instances made of a
// component and an edit controller connected to each other, and a view's frame that hands out
// a run loop (as Linux hosts do; the plug-in's window and message events reach it only through
// that run loop).
// Message thread only, unless a function says otherwise. The host's objects here live on the
// test's stack and count no references (as the framework's and Ardour's run loops do not).

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

/** Base of the host's objects: one interface, named by its ID, and no reference counting. */
template <typename Interface>
class HostObject : public Interface
{
public:
    explicit HostObject (const Steinberg::TUID& interfaceId) : ownInterface (interfaceId) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override
    {
        using namespace Steinberg;

        if (FUnknownPrivate::iidEqual (queried, FUnknown_iid) || FUnknownPrivate::iidEqual (queried, ownInterface))
        {
            *object = static_cast<Interface*> (this);
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override  { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    const char* ownInterface;
};

/** Records which event handlers have which file descriptors registered. Nothing is dispatched:
    the plug-in's messages wait until its views are gone and it dispatches them itself. */
class RecordingRunLoop final : public HostObject<Steinberg::Linux::IRunLoop>
{
public:
    RecordingRunLoop() : HostObject (Steinberg::Linux::IRunLoop_iid) {}

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return Steinberg::kInvalidArgument;

        registrations.insert ({ handler, fd });
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        for (auto entry = registrations.begin(); entry != registrations.end();)
            entry = entry->first == handler ? registrations.erase (entry) : std::next (entry);

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override
    {
        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override
    {
        return Steinberg::kNotImplemented;
    }

    std::set<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> registrations;
};

/** A view's frame: hands out the one run loop, and takes resize requests. */
class Frame final : public HostObject<Steinberg::IPlugFrame>
{
public:
    explicit Frame (Steinberg::Linux::IRunLoop& loopToHandOut)
        : HostObject (Steinberg::IPlugFrame_iid), loop (loopToHandOut) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::Linux::IRunLoop_iid))
        {
            *object = &loop;
            return Steinberg::kResultOk;
        }

        return HostObject::queryInterface (queried, object);
    }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override
    {
        return Steinberg::kResultTrue;
    }

private:
    Steinberg::Linux::IRunLoop& loop;
};

/** The module at a path, loaded and entered as a host does, with its factory; left, released
    and unloaded again at the end. `factory` is null when any step failed (`error` says which). */
class RawModule
{
public:
    explicit RawModule (const char* path)
    {
        using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();
        using EntryFunction = bool (*) (void*);

        handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            error = dlerror();
            return;
        }

        auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));

        if (entry == nullptr || ! entry (handle))
        {
            error = "ModuleEntry failed";
            return;
        }

        entered = true;
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
        factory = getFactory != nullptr ? getFactory() : nullptr;

        if (factory == nullptr)
            error = "no plug-in factory";
    }

    ~RawModule()
    {
        using ExitFunction = bool (*) ();

        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto exit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit")))
                exit();

        if (handle != nullptr)
            dlclose (handle);
    }

    RawModule (const RawModule&) = delete;
    RawModule& operator= (const RawModule&) = delete;

    Steinberg::IPluginFactory* factory = nullptr;
    std::string error;

private:
    void* handle = nullptr;
    bool entered = false;
};

/** One instance of the plug-in made from the module's factory: its component and its edit
    controller, initialised with the given host context (may be null) and connected, and the
    controller's editor view when one is made. */
class RawInstance
{
public:
    explicit RawInstance (Steinberg::IPluginFactory& factory, Steinberg::FUnknown* hostContext = nullptr)
    {
        using namespace Steinberg;

        PClassInfo audioModule {};

        if (! findAudioModule (factory, audioModule)
            || factory.createInstance (audioModule.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk
            || component == nullptr || component->initialize (hostContext) != kResultOk)
            return;

        TUID controllerClassId {};

        if (component->getControllerClassId (controllerClassId) != kResultOk
            || factory.createInstance (controllerClassId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr || controller->initialize (hostContext) != kResultOk)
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
        view = controller->createView (Steinberg::Vst::ViewType::kEditor);
        return view != nullptr;
    }

    void deleteView()
    {
        if (view != nullptr)
            view->release();

        view = nullptr;
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;

private:
    static bool findAudioModule (Steinberg::IPluginFactory& factory, Steinberg::PClassInfo& info)
    {
        for (Steinberg::int32 index = 0; index < factory.countClasses(); ++index)
            if (factory.getClassInfo (index, &info) == Steinberg::kResultOk && std::string (info.category) == kVstAudioEffectClass)
                return true;

        return false;
    }

    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};

/** The parameter changes a host hands to one process call: one value per parameter, at the
    block's start, in the order they were added. Fixed capacity, so that filling it allocates
    nothing. Any one thread at a time. */
class RawParameterChanges final : public HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    RawParameterChanges() : HostObject (Steinberg::Vst::IParameterChanges_iid) {}

    void clear() { count = 0; }

    /** Adds a change of the parameter to the value; false when the block is full. */
    bool add (Steinberg::Vst::ParamID id, double value)
    {
        if (count >= (Steinberg::int32) queues.size())
            return false;

        queues[(size_t) count++].set (id, value);
        return true;
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32& index) override
    {
        index = -1;
        return nullptr; // the plug-in's side never adds to the host's input changes
    }

private:
    class Queue final : public HostObject<Steinberg::Vst::IParamValueQueue>
    {
    public:
        Queue() : HostObject (Steinberg::Vst::IParamValueQueue_iid) {}

        void set (Steinberg::Vst::ParamID newId, double newValue) { id = newId; value = newValue; }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override        { return 1; }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return Steinberg::kInvalidArgument;

            sampleOffset = 0;
            pointValue = value;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32& index) override
        {
            index = -1;
            return Steinberg::kResultFalse;
        }

    private:
        Steinberg::Vst::ParamID id = 0;
        double value = 0.0;
    };

    std::array<Queue, 32> queues;
    Steinberg::int32 count = 0;
};

/** An instance's component set up and started for processing 32-bit stereo in real time, as a
    host starts it before its audio thread runs: setupProcessing, both main buses active,
    setActive, setProcessing. Stopped again at the end. `process` runs one block of silence
    with the given changes; call it from one thread at a time (the host's audio thread). */
class RawProcessing
{
public:
    RawProcessing (RawInstance& instanceToRun, double sampleRate, int blockSize)
        : instance (instanceToRun), numSamples (blockSize)
    {
        using namespace Steinberg;

        if (instance.component == nullptr
            || instance.component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)) != kResultOk
            || processor == nullptr)
            return;

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };

        if (processor->setupProcessing (setup) != kResultOk)
            return;

        instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        if (instance.component->setActive (true) != kResultOk)
            return;

        active = true;
        processing = processor->setProcessing (true) == kResultOk;

        for (auto& channel : samples)
            channel.assign ((size_t) blockSize, 0.0f);
    }

    ~RawProcessing()
    {
        if (processing)
            processor->setProcessing (false);

        if (active)
            instance.component->setActive (false);

        if (processor != nullptr)
            processor->release();
    }

    RawProcessing (const RawProcessing&) = delete;
    RawProcessing& operator= (const RawProcessing&) = delete;

    bool isRunning() const { return processing; }

    bool process (Steinberg::Vst::IParameterChanges& changes)
    {
        using namespace Steinberg;

        for (auto& channel : samples)
            std::fill (channel.begin(), channel.end(), 0.0f);

        float* inputs[] = { samples[0].data(), samples[1].data() };
        float* outputs[] = { samples[0].data(), samples[1].data() };
        Vst::AudioBusBuffers input, output;
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = inputs;
        output.channelBuffers32 = outputs;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &changes;
        return processor->process (data) == kResultTrue;
    }

private:
    RawInstance& instance;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    int numSamples;
    bool active = false, processing = false;
    std::array<std::vector<float>, 2> samples;
};
