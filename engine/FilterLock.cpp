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

/** Whether the parameter reads as it does right after being set to the value: a float parameter
    keeps its value in its own units, so it reads back the value converted there and back. */
bool readsAs (const juce::AudioProcessorParameter& parameter, float value) noexcept
{
    if (const auto* ranged = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
        return parameter.getValue() == ranged->convertTo0to1 (ranged->convertFrom0to1 (value));

    return parameter.getValue() == value;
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
            catchUpAndLeave (role, newValue, CatchUp::asNoted);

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
        catchUpAndLeave (role, newValue, CatchUp::asNoted);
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
            catchUpAndLeave (Role::none, 0.0f, CatchUp::asNoted);

        return;
    }

    if (! suspended)
        followGesture (role, gestureIsStarting);

    if (exclusive.getDepth() > 1)
        exclusive.exit();
    else
        catchUpAndLeave (Role::none, 0.0f, CatchUp::asNoted);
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
    if (role == Role::none)
        return;

    auto* parameter = role == Role::lockSwitch ? lockParam : leaderOf (role);
    auto& value = role == Role::lockSwitch ? suspendedLock : (role == Role::low ? suspendedLow : suspendedHigh);

    // The value this thread set, not the parameter's: another thread may have set it since.
    value = std::isnan (newValue) ? parameter->getValue() : newValue;
}

void FilterLock::takeSuspendedValues()
{
    // Exactly on engages the lock, as when the switch is reported; the spacing is that of the
    // crossovers as the bulk change left them, whatever they hold by now.
    locked = lockParam != nullptr && lowParam != nullptr && highParam != nullptr && suspendedLock == 1.0f;

    if (locked)
        distance = suspendedHigh - suspendedLow;
}

void FilterLock::followValue (Role moved, float newValue)
{
    if (! locked)
        return;

    if (settingValue) // the echo of this object's own change
        return;

    if (std::isnan (newValue)) // a report that is no number moves nothing
        return;

    moveTogether (moved, newValue, true, false);
}

void FilterLock::moveTogether (Role moved, float leaderValue, bool setLeader, bool notifyLeader)
{
    auto* leader = leaderOf (moved);
    auto* follower = followerOf (moved);
    const auto offset = moved == Role::low ? distance : -distance;
    const auto value = juce::jlimit (0.0f, 1.0f, leaderValue + offset);

    settingValue = true;

    // The reported value is set again: when another thread's move overwrote it between the
    // report's setValue and this callback, the pair would otherwise end apart. On one thread
    // this sets what is already there.
    if (setLeader)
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
    {
        missedLockReport.store (true);
        return;
    }

    // The crossover's own latest first, so that whoever takes the latest move finds it there.
    const auto move = encodeMove (role == Role::high, newValue);
    missedMoveOf[role == Role::high ? 1 : 0].store (move);
    missedMove.store (move); // the latest move decides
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

bool FilterLock::catchUp (CatchUp how)
{
    auto movedAnything = false;

    if (missedLockReport.exchange (false))
    {
        measureLock();
        movedAnything = true;
    }

    if (const auto move = missedMove.exchange (0); move != 0)
    {
        const std::array<uint64_t, 2> latestOf { missedMoveOf[0].exchange (0), missedMoveOf[1].exchange (0) };
        const auto roleOfMove = [] (uint64_t m) { return (m & moveOfHigh) != 0 ? Role::high : Role::low; };

        if (how == CatchUp::asNoted)
        {
            const auto value = decodeMoveValue (move);

            if (locked && ! std::isnan (value))
                moveTogether (roleOfMove (move), value, true, true);
        }
        else if (locked)
        {
            // The latest move, or else the other crossover's latest, where nothing wrote the
            // crossover after it: it holds that value, and setting it again could only undo a
            // move that came after this look.
            for (const auto candidate : { move, latestOf[roleOfMove (move) == Role::high ? 0 : 1] })
            {
                const auto value = decodeMoveValue (candidate);

                if (candidate != 0 && ! std::isnan (value) && readsAs (*leaderOf (roleOfMove (candidate)), value))
                {
                    moveTogether (roleOfMove (candidate), value, false, true);
                    break;
                }
            }
        }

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

void FilterLock::catchUpAndLeave (Role ownRole, float ownValue, CatchUp how)
{
    for (;;)
    {
        // The caller's own report reaches the rest of its listeners and the host after this
        // returns, so its move is made last: the pair ends where that report says.
        if (catchUp (how) && (ownRole == Role::low || ownRole == Role::high) && locked && ! std::isnan (ownValue))
            moveTogether (ownRole, ownValue, true, true);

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

    // The switch and the crossovers as they are now stand for those the suspension neither sets
    // nor records. (A move by another thread that is under way, its value set but not yet
    // reported, shows here too; it is followed when the suspension ends.)
    if (! wasSuspended)
    {
        owner.suspendedLock = owner.lockParam != nullptr ? owner.lockParam->getValue() : 0.0f;
        owner.suspendedLow = owner.lowParam != nullptr ? owner.lowParam->getValue() : 0.0f;
        owner.suspendedHigh = owner.highParam != nullptr ? owner.highParam->getValue() : 0.0f;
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

    owner.takeSuspendedValues();

    // A move that another thread made meanwhile was noted; it comes after the bulk change.
    if (owner.exclusive.getDepth() > 1)
        owner.exclusive.exit();
    else
        owner.catchUpAndLeave (Role::none, 0.0f, CatchUp::whereUnchanged);
}

void FilterLock::ScopedSuspension::record (const juce::AudioProcessorParameter& parameter, float normalisedValue) const noexcept
{
    const auto role = owner.roleOf (parameter.getParameterIndex());

    if (role != Role::none)
        owner.noteSuspendedValue (role, normalisedValue);
}
