#pragma once

#include "engine/NonBlockingReentrantLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

//==============================================================================
/**
    Keeps the two crossover frequencies moving together while the lock switch is on.

    When the lock parameter is reported at exactly 1.0, the distance between the normalised
    values of the high and the low crossover is recorded. From then on a value change of
    either crossover sets the other one to the new normalised value plus (low moved) or
    minus (high moved) that distance, telling the other parameter's listeners and the host,
    and a change gesture that begins or ends on one crossover begins or ends on the other.
    The distance stays fixed while the lock is engaged; any other lock value disengages it.
    The value handed to the other crossover is limited to 0..1 first, so neither the
    parameter's listeners nor the host ever hear a value outside the normalised range.

    Threads: the callbacks run on whichever thread reports the change, audio thread included;
    nothing here allocates or blocks. Setting the other crossover from inside a listener
    callback takes the two parameters' listener locks in either order, so two threads moving
    the two crossovers at once could each hold one and wait for the other. To rule that out,
    only one thread at a time (the holder of a lock that is tried, never waited for) follows a
    change; a thread that finds it taken leaves a note and returns, and the holder catches up
    with every note before it lets go: it sets the noted crossover again to its reported value
    and moves the other one (after a bulk change it goes by what the crossover reads, below),
    so that once both threads stop, the crossovers sit at the recorded spacing and the host has
    heard both final values. A change that arrives while the holder is busy elsewhere never
    waits for it. On one thread everything happens at once and in order, exactly as described
    above.

    A restored state or a recalled preset sets the switch and both crossovers one at a time to
    values that belong together; following each of them would move the other crossover away
    from its stored value. Such a bulk change runs inside a ScopedSuspension: the lock stands
    aside while it lasts and then takes the switch and the spacing from the values the bulk
    change set or recorded, not from what the parameters hold by then, which another thread may
    have changed meanwhile. A move that another thread made meanwhile comes after the bulk
    change: when the suspension ends, the moved crossover is followed, with the spacing just
    taken, if it still reads as that thread's latest report (or else the other crossover, on the
    same terms, when that thread moved it too). If it reads otherwise, something wrote it after
    that report: the bulk change, whose value then stands as if the move had come first (a host
    drops a later change to the value a parameter already holds, so the bulk change's value may
    well be the newest one the host sent), this object following the other crossover, or a
    newer move, whose own report is followed in turn.

    The three parameters belong to the processor and must outlive this object.
*/
class FilterLock : private juce::AudioProcessorParameter::Listener
{
public:
    /** Looks the three parameters up by ID and listens to the lock, the low and the high
        parameter, in this order. The lock's present value is not read: a new object is
        always unlocked.
    */
    FilterLock (juce::AudioProcessorValueTreeState& state,
                const juce::String& lockID,
                const juce::String& lowID,
                const juce::String& highID);

    /** Stops listening to the lock, the low and the high parameter, in this order. */
    ~FilterLock() override;

    //==============================================================================
    /**
        While it lives, the lock stands aside for the thread that made it: the values and
        gestures that thread sets are neither followed nor mirrored, and the switch is not
        measured. When the outermost one ends, the lock takes the switch and the crossovers as
        this thread left them (the last value it set or recorded for each, or the one found at
        the start): exactly on engages it with their spacing, anything else releases it. A change
        that another thread made meanwhile was noted and is followed after that, with the new
        spacing, as long as its crossover still reads as that change (see the class's notes).

        Threads: any thread but the audio thread. Making one takes the lock's exclusive lock,
        waiting (yielding) while another thread finishes following a change; ending it may
        follow noted changes, which notifies listeners and the host. May nest on one thread.
    */
    class ScopedSuspension
    {
    public:
        explicit ScopedSuspension (FilterLock& lockToSuspend);
        ~ScopedSuspension();

        /** Records that the bulk change leaves the parameter at the normalised value, as if
            this thread had set it: for a value that the parameter already reads as, which a
            restore need not set again. Parameters other than the lock's three are ignored.
            NaN records the parameter's present value. Allocates nothing.
        */
        void record (const juce::AudioProcessorParameter& parameter, float normalisedValue) const noexcept;

    private:
        FilterLock& owner;
        bool wasSuspended = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedSuspension)
    };

private:
    //==============================================================================
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    enum class Role { none, lockSwitch, low, high };

    Role roleOf (int parameterIndex) const noexcept;
    juce::AudioProcessorParameter* leaderOf (Role role) const noexcept;
    juce::AudioProcessorParameter* followerOf (Role role) const noexcept;

    // Called by the holder of `exclusive` only.
    void measureLock();
    void noteSuspendedValue (Role role, float newValue);
    void takeSuspendedValues();
    void followValue (Role moved, float newValue);
    void moveTogether (Role moved, float leaderValue, bool setLeader, bool notifyLeader);
    void followGesture (Role moved, bool gestureIsStarting);

    // After a bulk change, the latest noted move is followed only where its crossover still
    // reads as it (else the other crossover's latest noted move, on the same terms), and the
    // crossover is not set again (see the class's notes); otherwise the latest noted value is
    // set again and followed.
    enum class CatchUp { asNoted, whereUnchanged };
    bool catchUp (CatchUp how);
    void catchUpAndLeave (Role ownRole, float ownValue, CatchUp how);

    // Called by a thread that found `exclusive` taken.
    void noteMissedValue (Role role, float newValue) noexcept;
    void noteMissedGesture (Role role, bool gestureIsStarting) noexcept;
    bool anythingMissed() const noexcept;

    //==============================================================================
    juce::AudioProcessorParameter* lockParam = nullptr;
    juce::AudioProcessorParameter* lowParam = nullptr;
    juce::AudioProcessorParameter* highParam = nullptr;

    // Read and written by the holder of `exclusive` only.
    bool locked = false;
    float distance = 0.0f;        // normalised high minus normalised low, taken on locking
    bool settingValue = false;    // this object is setting a crossover's value
    bool settingGesture = false;  // this object is mirroring a gesture
    bool suspended = false;       // the holder is inside a ScopedSuspension
    float suspendedLock = 0.0f;   // the switch and the crossovers as the suspending thread set,
    float suspendedLow = 0.0f;    // recorded or found them
    float suspendedHigh = 0.0f;

    NonBlockingReentrantLock exclusive;

    // Notes left by threads that found `exclusive` taken.
    std::atomic<bool> missedLockReport { false };
    std::atomic<uint64_t> missedMove { 0 };                  // see encodeMove in the .cpp
    std::array<std::atomic<uint64_t>, 2> missedMoveOf {};    // per crossover, its latest missed move
    std::array<std::atomic<uint32_t>, 2> missedGestures {};  // per crossover: count << 1 | last was a begin

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterLock)
};
