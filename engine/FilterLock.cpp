#include "engine/FilterLock.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// A missed crossover move in one word, so that a note is written and taken whole:
// bit 33 marks a note, bit 32 the high crossover, the low 32 bits are the reported value.
constexpr uint64_t moveNoted = uint64_t (1) << 33;
constexpr uint64_t moveOfHigh = uint64_t (1) << 32;

uint64_t encodeMove (bool ofHigh, float value) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return moveNoted | (ofHigh ? moveOfHigh : 0) | bits;
}

float decodeMoveValue (uint64_t move) noexcept
{
    const auto bits = (uint32_t) (move & 0xffffffffu);
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

FilterLock::FilterLock (juce::AudioProcessorValueTreeState& state,
                        const juce::String& lockID,
                        const juce::String& lowID,
                        const juce::String& highID)
    : lockParam (state.getParameter (lockID)),
      lowParam (state.getParameter (lowID)),
      highParam (state.getParameter (highID))
{
    // An ID that names no parameter leaves its pointer null: that parameter is simply never
    // heard from, so a lock without a switch never engages and a missing crossover never moves.
    for (auto* parameter : { lockParam, lowParam, highParam })
        if (parameter != nullptr)
            parameter->addListener (this);
}

FilterLock::~FilterLock()
{
    for (auto* parameter : { lockParam, lowParam, highParam })
        if (parameter != nullptr)
            parameter->removeListener (this);
}

//==============================================================================
FilterLock::Role FilterLock::roleOf (int parameterIndex) const noexcept
{
    if (lockParam != nullptr && parameterIndex == lockParam->getParameterIndex())
        return Role::lockSwitch;

    if (lowParam == nullptr || highParam == nullptr)
        return Role::none;

    if (parameterIndex == lowParam->getParameterIndex())
        return Role::low;

    if (parameterIndex == highParam->getParameterIndex())
        return Role::high;

    return Role::none;
}

juce::AudioProcessorParameter* FilterLock::leaderOf (Role role) const noexcept
{
    return role == Role::low ? lowParam : highParam;
}

juce::AudioProcessorParameter* FilterLock::followerOf (Role role) const noexcept
{
    return role == Role::low ? highParam : lowParam;
}

//==============================================================================
void FilterLock::parameterValueChanged (int parameterIndex, float newValue)
{
    const auto role = roleOf (parameterIndex);

    if (role == Role::none)
        return;

    if (! exclusive.tryEnter())
    {
        // Another thread is following a change: leave a note, then make sure that somebody
        // reads it (the holder looks for notes after letting go, see catchUpAndLeave).
        noteMissedValue (role, newValue);

        if (exclusive.tryEnter())
            catchUpAndLeave (role, newValue);

        return;
    }

    // Inside a suspension only the suspending thread gets here: its values belong together,
    // and the lock is measured from them when it ends.
    if (suspended)
        noteSuspendedValue (role, newValue);
    else if (role == Role::lockSwitch)
        measureLock();
    else
        followValue (role, newValue);

    if (exclusive.getDepth() > 1) // called back from within this object's own change or a suspension
        exclusive.exit();
    else
        catchUpAndLeave (role, newValue);
}

void FilterLock::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const auto role = roleOf (parameterIndex);

    // Gestures on the lock switch itself are not mirrored.
    if (role != Role::low && role != Role::high)
        return;

    if (! exclusive.tryEnter())
    {
        noteMissedGesture (role, gestureIsStarting);

        if (exclusive.tryEnter())
            catchUpAndLeave (Role::none, 0.0f);

        return;
    }

    if (! suspended)
        followGesture (role, gestureIsStarting);

    if (exclusive.getDepth() > 1)
        exclusive.exit();
    else
        catchUpAndLeave (Role::none, 0.0f);
}

//==============================================================================
void FilterLock::measureLock()
{
    // The switch's stored value decides, not the reported one; every report measures again.
    if (lockParam != nullptr && lockParam->getValue() == 1.0f && lowParam != nullptr && highParam != nullptr)
    {
        distance = highParam->getValue() - lowParam->getValue();
        locked = true;
    }
    else
    {
        locked = false;
    }
}

void FilterLock::noteSuspendedValue (Role role, float newValue)
{
    if (role != Role::low && role != Role::high)
        return;

    // The value this thread set, not the parameter's: another thread may have set it since.
    (role == Role::low ? suspendedLow : suspendedHigh) = std::isnan (newValue) ? leaderOf (role)->getValue() : newValue;
}

void FilterLock::followValue (Role moved, float newValue)
{
    if (! locked)
        return;

    if (settingValue) // the echo of this object's own change
        return;

    if (std::isnan (newValue)) // a report that is no number moves nothing
        return;

    moveTogether (moved, newValue, false);
}

void FilterLock::moveTogether (Role moved, float leaderValue, bool notifyLeader)
{
    auto* leader = leaderOf (moved);
    auto* follower = followerOf (moved);
    const auto offset = moved == Role::low ? distance : -distance;
    const auto value = juce::jlimit (0.0f, 1.0f, leaderValue + offset);

    settingValue = true;

    // The reported value is set again: when another thread's move overwrote it between the
    // report's setValue and this callback, the pair would otherwise end apart. On one thread
    // this sets what is already there.
    leader->setValue (leaderValue);

    if (notifyLeader)
        leader->sendValueChangedMessageToListeners (leaderValue);

    follower->setValue (value);
    follower->sendValueChangedMessageToListeners (value);
    settingValue = false;
}

void FilterLock::followGesture (Role moved, bool gestureIsStarting)
{
    if (! locked || settingGesture)
        return;

    auto* follower = followerOf (moved);
    settingGesture = true;

    if (gestureIsStarting)
        follower->beginChangeGesture();
    else
        follower->endChangeGesture();

    settingGesture = false;
}

//==============================================================================
void FilterLock::noteMissedValue (Role role, float newValue) noexcept
{
    if (role == Role::lockSwitch)
        missedLockReport.store (true);
    else
        missedMove.store (encodeMove (role == Role::high, newValue)); // the latest move decides
}

void FilterLock::noteMissedGesture (Role role, bool gestureIsStarting) noexcept
{
    // A crossover's gestures alternate between begin and end, so their number and the kind of
    // the last one give back the whole sequence.
    auto& note = missedGestures[role == Role::high ? 1 : 0];
    auto expected = note.load();

    while (! note.compare_exchange_weak (expected, (((expected >> 1) + 1) << 1) | (gestureIsStarting ? 1u : 0u)))
    {
    }
}

bool FilterLock::anythingMissed() const noexcept
{
    return missedLockReport.load() || missedMove.load() != 0
        || missedGestures[0].load() != 0 || missedGestures[1].load() != 0;
}

bool FilterLock::catchUp()
{
    auto movedAnything = false;

    if (missedLockReport.exchange (false))
    {
        measureLock();
        movedAnything = true;
    }

    if (const auto move = missedMove.exchange (0); move != 0)
    {
        const auto value = decodeMoveValue (move);

        if (locked && ! std::isnan (value))
            moveTogether ((move & moveOfHigh) != 0 ? Role::high : Role::low, value, true);

        movedAnything = true;
    }

    for (auto role : { Role::low, Role::high })
    {
        const auto note = missedGestures[role == Role::high ? 1 : 0].exchange (0);
        const auto count = note >> 1;
        const auto lastWasBegin = (note & 1u) != 0;

        // The sequence alternates and ends with the last kind noted.
        for (uint32_t i = 0; i < count; ++i)
            followGesture (role, ((count - 1 - i) % 2 == 0) == lastWasBegin);
    }

    return movedAnything;
}

void FilterLock::catchUpAndLeave (Role ownRole, float ownValue)
{
    for (;;)
    {
        // The caller's own report reaches the rest of its listeners and the host after this
        // returns, so its move is made last: the pair ends where that report says.
        if (catchUp() && (ownRole == Role::low || ownRole == Role::high) && locked && ! std::isnan (ownValue))
            moveTogether (ownRole, ownValue, true);

        exclusive.exit();

        // A note left after the last look but before letting go is read here; if another
        // thread holds the lock by now, that thread reads it.
        if (! anythingMissed() || ! exclusive.tryEnter())
            return;
    }
}

//==============================================================================
FilterLock::ScopedSuspension::ScopedSuspension (FilterLock& lockToSuspend)
    : owner (lockToSuspend)
{
    // Another thread may be following a change, which takes one move of both crossovers. That
    // thread never waits for this object; it holds a crossover's listener lock meanwhile, which
    // setting the parameters would wait for all the same.
    while (! owner.exclusive.tryEnter())
        std::this_thread::yield();

    wasSuspended = owner.suspended;
    owner.suspended = true;

    // The crossovers as they are now stand for those the suspension does not set. (A move by
    // another thread that is under way, its value set but not yet reported, shows here too; if
    // this thread then leaves that crossover alone, the spacing is measured with that move.)
    if (! wasSuspended && owner.lowParam != nullptr && owner.highParam != nullptr)
    {
        owner.suspendedLow = owner.lowParam->getValue();
        owner.suspendedHigh = owner.highParam->getValue();
    }
}

FilterLock::ScopedSuspension::~ScopedSuspension()
{
    owner.suspended = wasSuspended;

    if (wasSuspended) // an outer suspension measures when it ends
    {
        owner.exclusive.exit();
        return;
    }

    // The spacing is that of the values this thread set. A crossover that another thread moved
    // meanwhile holds that thread's value by now; its move was noted and comes after this.
    owner.measureLock();

    if (owner.locked)
        owner.distance = owner.suspendedHigh - owner.suspendedLow;

    if (owner.exclusive.getDepth() > 1)
        owner.exclusive.exit();
    else
        owner.catchUpAndLeave (Role::none, 0.0f);
}
