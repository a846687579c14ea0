/*
 * Tests the crossover lock. While the "crossover-lock" switch is on, moving one crossover moves
 * the other by the normalised spacing measured when the lock engaged, stopping at 0 and 1, and a
 * gesture on one crossover is mirrored on the other. The fixture holds a processor, references to
 * the three parameters and a HostNotificationRecorder. engageAt places the crossovers with the
 * lock off, turns the switch on and clears the recorder, so each test sees only its own
 * notifications. Further cases build a second FilterLock on the same value-tree state with other
 * IDs. Others check ScopedSuspension, under which values are set without coupling and the lock
 * engages afterwards from the values left or recorded.
 */
#include "engine/FerrinAudioProcessor.h"
#include "engine/FilterLock.h"
#include "tests/support/HostNotificationRecorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
constexpr float tolerance = 1.0e-5f;

enum class Crossover { low, high };

class FilterLockTest : public ::testing::Test
{
protected:
    // The result of getParameter is dereferenced, so the ID must name a parameter of the
    // processor.
    juce::RangedAudioParameter& param (const char* id)  { return *processor.apvts.getParameter (id); }

    juce::RangedAudioParameter& crossover (Crossover which)  { return which == Crossover::low ? low : high; }
    juce::RangedAudioParameter& otherThan (Crossover which)  { return which == Crossover::low ? high : low; }

    /** Places both crossovers with the lock off, then switches the lock on. */
    void engageAt (float lowValue, float highValue)
    {
        // The lock is turned off first so that placing one crossover cannot drag the other.
        // Switching it on afterwards measures the spacing; for example, 0.5 − 0.3 gives 0.2.
        lock.setValueNotifyingHost (0.0f);
        low.setValueNotifyingHost (lowValue);
        high.setValueNotifyingHost (highValue);
        lock.setValueNotifyingHost (1.0f);
        // This discards the notifications of the set-up, so the checks count only what the test
        // itself causes.
        host.clear();
    }

    // A follower that stops at an end must report its stopped value and never a value outside
    // 0..1.
    void expectReportedOnce (const juce::AudioProcessorParameter& parameter, float expected)
    {
        const auto reported = host.changesOf (parameter);
        ASSERT_EQ (reported.size(), 1u);
        EXPECT_NEAR (reported.front(), expected, tolerance);
        EXPECT_GE (reported.front(), 0.0f);
        EXPECT_LE (reported.front(), 1.0f);
    }

    // Members initialise in declaration order, so the processor has to come first. low, high, lock
    // and host are all built from it.
    FerrinAudioProcessor processor;
    juce::RangedAudioParameter& low = param ("crossover-low");
    juce::RangedAudioParameter& high = param ("crossover-high");
    juce::RangedAudioParameter& lock = param ("crossover-lock");
    HostNotificationRecorder host { processor };
};
} // namespace

//==============================================================================
TEST_F (FilterLockTest, CrossoversMoveAloneWhileTheLockIsOff)
{
    // Never engaged, and engaged then released: either way nothing is coupled.
    for (bool releasedAfterEngaging : { false, true })
    {
        if (releasedAfterEngaging)
        {
            // On this pass the lock is engaged with a spacing of 0.2 and then released, which must
            // leave no coupling behind.
            engageAt (0.3f, 0.5f);
            lock.setValueNotifyingHost (0.0f);
            host.clear();
        }

        const auto highBefore = high.getValue();
        low.setValueNotifyingHost (0.1f);
        EXPECT_NEAR (high.getValue(), highBefore, tolerance);

        const auto lowBefore = low.getValue();
        high.setValueNotifyingHost (0.9f);
        EXPECT_NEAR (low.getValue(), lowBefore, tolerance);

        // With the lock off, these two begin and end pairs are the only gestures, so the total
        // must be 4.
        for (auto* moved : { &low, &high })
        {
            moved->beginChangeGesture();
            moved->endChangeGesture();
        }

        EXPECT_EQ (host.changesOf (low).size(), 1u);
        EXPECT_EQ (host.changesOf (high).size(), 1u);
        EXPECT_EQ (host.gestures.size(), 4u) << "only the gestures made, none mirrored";
        host.clear();
    }
}

//==============================================================================
struct LockedMove
{
    const char* name;
    float lowAtLock, highAtLock;
    Crossover moved;
    float newValue;
    float expectedOther;
};

// This makes the test output show the case by name instead of as raw bytes.
void PrintTo (const LockedMove& c, std::ostream* os) { *os << c.name; }

class LockedMoveTest : public FilterLockTest,
                       public ::testing::WithParamInterface<LockedMove> {};

TEST_P (LockedMoveTest, MovesTheOtherCrossoverByTheRecordedDistance)
{
    const auto& move = GetParam();
    engageAt (move.lowAtLock, move.highAtLock);

    auto& moved = crossover (move.moved);
    auto& other = otherThan (move.moved);
    moved.setValueNotifyingHost (move.newValue);

    EXPECT_NEAR (moved.getValue(), move.newValue, tolerance);
    EXPECT_NEAR (other.getValue(), move.expectedOther, tolerance);

    // Each move reaches the host once, and the value-tree state's raw value follows.
    expectReportedOnce (moved, move.newValue);
    expectReportedOnce (other, move.expectedOther);

    // The follower must reach the processor's raw value too. The check compares it with the plain
    // value of the follower, within 1e-5 relative.
    const auto rawIndex = &other == &high ? FerrinAudioProcessor::rawCrossoverHigh
                                          : FerrinAudioProcessor::rawCrossoverLow;
    EXPECT_NEAR (processor.rawValues[(size_t) rawIndex]->load(), other.convertFrom0to1 (move.expectedOther),
                 other.convertFrom0to1 (move.expectedOther) * 1.0e-5f);
}

const LockedMove lockedMoves[] = {
    { "LowUpHighFollows",             0.3f, 0.5f, Crossover::low,  0.4f,  0.6f },
    { "HighDownLowFollows",           0.3f, 0.5f, Crossover::high, 0.45f, 0.25f },
    { "NegativeDistanceLowMoves",     0.7f, 0.4f, Crossover::low,  0.8f,  0.5f },
    { "NegativeDistanceHighMoves",    0.7f, 0.4f, Crossover::high, 0.2f,  0.5f },
    { "NoDistance",                   0.5f, 0.5f, Crossover::low,  0.1f,  0.1f },
    { "HighStopsAtTop",               0.3f, 0.5f, Crossover::low,  0.9f,  1.0f },
    { "LowStopsAtBottom",             0.3f, 0.5f, Crossover::high, 0.1f,  0.0f },
    { "NegativeDistanceHighAtBottom", 0.7f, 0.4f, Crossover::low,  0.1f,  0.0f },
    { "NegativeDistanceLowAtTop",     0.7f, 0.4f, Crossover::high, 0.9f,  1.0f },
};

INSTANTIATE_TEST_SUITE_P (FilterLock, LockedMoveTest, ::testing::ValuesIn (lockedMoves),
                          [] (const ::testing::TestParamInfo<LockedMove>& param) { return std::string (param.param.name); });

//==============================================================================
TEST_F (FilterLockTest, DistanceStaysFixedWhileLocked)
{
    engageAt (0.3f, 0.5f);

    struct Step { Crossover moved; float newValue, expectedOther; };

    // The spacing stays 0.2 throughout. Moving high to 0.1 pushes low to −0.1, which stops at 0.0.
    // Moving high back to 0.5 puts low at 0.3 again.
    const Step steps[] = {
        { Crossover::low,  0.4f,  0.6f },
        { Crossover::high, 0.8f,  0.6f },
        { Crossover::low,  0.9f,  1.0f },  // the high crossover stops at its end...
        { Crossover::low,  0.5f,  0.7f },  // ...and the recorded spacing comes back
        { Crossover::high, 0.1f,  0.0f },
        { Crossover::high, 0.5f,  0.3f },
    };

    for (const auto& step : steps)
    {
        crossover (step.moved).setValueNotifyingHost (step.newValue);
        EXPECT_NEAR (otherThan (step.moved).getValue(), step.expectedOther, tolerance)
            << "after moving to " << step.newValue;
    }
}

TEST_F (FilterLockTest, EveryReportOfTheSwitchMeasuresTheDistanceAgain)
{
    engageAt (0.3f, 0.5f);
    // The spacing actually left between the two crossovers is now 1.0 − 0.9 = 0.1, while the
    // recorded spacing is still 0.2.
    low.setValueNotifyingHost (0.9f);   // high stops at 1.0: the spacing is now 0.1
    ASSERT_NEAR (high.getValue(), 1.0f, tolerance);

    // A repeated report of the switch measures the spacing again as 0.1. Moving low to 0.5
    // therefore gives 0.6 rather than the 0.7 the old spacing would give.
    lock.setValueNotifyingHost (1.0f);  // already on, reported again
    low.setValueNotifyingHost (0.5f);

    EXPECT_NEAR (high.getValue(), 0.6f, tolerance);
}

//==============================================================================
struct GestureCase
{
    const char* name;
    bool lockedAtBegin, lockedAtEnd;
    const char* gestureOn;
    // These are how many begins and ends must appear on the crossover the gesture was not made on.
    int mirroredBegins, mirroredEnds;
};

void PrintTo (const GestureCase& c, std::ostream* os) { *os << c.name; }

class GestureMirrorTest : public FilterLockTest,
                          public ::testing::WithParamInterface<GestureCase> {};

TEST_P (GestureMirrorTest, MirrorsGesturesOnlyWhileLocked)
{
    const auto& c = GetParam();
    auto& touched = param (c.gestureOn);

    lock.setValueNotifyingHost (c.lockedAtBegin ? 1.0f : 0.0f);
    // Clearing after the switch is set drops its own report, so the counts cover only the gesture
    // and what it mirrors.
    host.clear();
    touched.beginChangeGesture();
    lock.setValueNotifyingHost (c.lockedAtEnd ? 1.0f : 0.0f);
    touched.endChangeGesture();

    // The touched parameter must show exactly one begin and one end. A mirror that echoed back
    // onto it would make these 2.
    EXPECT_EQ (host.countGestures (touched, true), 1);
    EXPECT_EQ (host.countGestures (touched, false), 1);

    // The crossover(s) the gesture was not made on.
    for (auto* other : { &low, &high })
    {
        if (other == &touched)
            continue;

        EXPECT_EQ (host.countGestures (*other, true), c.mirroredBegins) << other->getParameterID();
        EXPECT_EQ (host.countGestures (*other, false), c.mirroredEnds) << other->getParameterID();
    }
}

// Mirroring follows the switch at each moment. Turning the lock on between begin and end mirrors
// only the end (0, 1), and turning it off mirrors only the begin (1, 0).
const GestureCase gestureCases[] = {
    { "LockedOnLow",              true,  true,  "crossover-low",  1, 1 },
    { "LockedOnHigh",             true,  true,  "crossover-high", 1, 1 },
    { "Unlocked",                 false, false, "crossover-low",  0, 0 },
    { "LockedAfterTheBegin",      false, true,  "crossover-high", 0, 1 },
    { "UnlockedBeforeTheEnd",     true,  false, "crossover-low",  1, 0 },
    { "OnTheLockSwitch",          true,  true,  "crossover-lock", 0, 0 },
    { "OnAnotherParameter",       true,  true,  "attack",         0, 0 },
};

INSTANTIATE_TEST_SUITE_P (FilterLock, GestureMirrorTest, ::testing::ValuesIn (gestureCases),
                          [] (const ::testing::TestParamInfo<GestureCase>& param) { return std::string (param.param.name); });

//==============================================================================
TEST_F (FilterLockTest, OtherParametersNeitherMoveNorAreMoved)
{
    engageAt (0.3f, 0.5f);

    // These two parameters belong to neither the switch nor the crossovers, so changing them must
    // leave both crossovers unmoved and unreported.
    param ("attack").setValueNotifyingHost (0.8f);
    param ("mix").setValueNotifyingHost (0.2f);

    EXPECT_NEAR (low.getValue(), 0.3f, tolerance);
    EXPECT_NEAR (high.getValue(), 0.5f, tolerance);
    EXPECT_TRUE (host.changesOf (low).empty());
    EXPECT_TRUE (host.changesOf (high).empty());
}

TEST_F (FilterLockTest, AReportThatIsNoNumberMovesNothing)
{
    engageAt (0.3f, 0.5f);
    // A NaN report must leave high where it was and send the host nothing.
    low.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    EXPECT_NEAR (high.getValue(), 0.5f, tolerance);
    EXPECT_TRUE (host.changesOf (high).empty());
}

//==============================================================================
// A second lock on the same state, switched by "hardknee", so that the processor's own lock
// (left off here) cannot be mistaken for it. IDs that name no parameter leave it inert.
struct LockIds
{
    const char* name;
    const char* lockId;
    const char* lowId;
    const char* highId;
    bool couples;
};

void PrintTo (const LockIds& c, std::ostream* os) { *os << c.name; }

class LockIdsTest : public FilterLockTest,
                    public ::testing::WithParamInterface<LockIds> {};

TEST_P (LockIdsTest, MissingParametersLeaveTheLockInert)
{
    const auto& ids = GetParam();
    // These are placed with the processor's own lock off, so any coupling seen below can only come
    // from the second lock.
    low.setValueNotifyingHost (0.3f);
    high.setValueNotifyingHost (0.5f);

    {
        // This lock is switched by "hardknee". Turning that switch on after construction engages
        // it with a spacing of 0.5 − 0.3 = 0.2.
        FilterLock second (processor.apvts, ids.lockId, ids.lowId, ids.highId);
        param ("hardknee").setValueNotifyingHost (1.0f);

        low.beginChangeGesture();
        // When coupled, moving low to 0.4 puts high at 0.6, and moving high to 0.7 then puts low
        // at 0.5. The gesture on low is mirrored onto high.
        low.setValueNotifyingHost (0.4f);
        low.endChangeGesture();
        high.setValueNotifyingHost (0.7f);

        EXPECT_NEAR (low.getValue(), ids.couples ? 0.5f : 0.4f, tolerance);
        EXPECT_EQ (host.countGestures (high, true), ids.couples ? 1 : 0);
    }

    // Destroyed, it listens no more.
    low.setValueNotifyingHost (0.1f);
    // After its destructor has run, the second lock must leave high at the 0.7 it was given.
    EXPECT_NEAR (high.getValue(), 0.7f, tolerance);
}

const LockIds lockIdCases[] = {
    { "AllPresent",  "hardknee", "crossover-low", "crossover-high", true },
    { "NoSwitch",    "no-such",  "crossover-low", "crossover-high", false },
    { "NoLow",       "hardknee", "no-such",       "crossover-high", false },
    { "NoHigh",      "hardknee", "crossover-low", "no-such",        false },
    { "NothingAtAll", "",        "",              "",               false },
};

INSTANTIATE_TEST_SUITE_P (FilterLock, LockIdsTest, ::testing::ValuesIn (lockIdCases),
                          [] (const ::testing::TestParamInfo<LockIds>& param) { return std::string (param.param.name); });

TEST_F (FilterLockTest, ANewLockIsUnlockedEvenWithItsSwitchOn)
{
    low.setValueNotifyingHost (0.3f);
    high.setValueNotifyingHost (0.5f);
    param ("hardknee").setValueNotifyingHost (1.0f);

    // Its switch is already on when the lock is built, yet it starts unlocked until the switch is
    // reported again.
    FilterLock second (processor.apvts, "hardknee", "crossover-low", "crossover-high");
    host.clear();

    low.beginChangeGesture();
    low.setValueNotifyingHost (0.4f);
    low.endChangeGesture();

    EXPECT_NEAR (high.getValue(), 0.5f, tolerance);
    EXPECT_TRUE (host.changesOf (high).empty());
    EXPECT_EQ (host.countGestures (high, true), 0);
    EXPECT_EQ (host.countGestures (high, false), 0);

    // The next report of the switch engages it, with the spacing of that moment.
    param ("hardknee").setValueNotifyingHost (1.0f);
    // The lock engaged with low at 0.4 and high at 0.5, a spacing of 0.1, so moving low to 0.2
    // puts high at 0.3.
    low.setValueNotifyingHost (0.2f);
    EXPECT_NEAR (high.getValue(), 0.3f, tolerance);
}

//==============================================================================
// A suspension: one thread sets the switch and both crossovers to values that belong together
// (a restored state, a recalled preset), and the lock engages afterwards from what they hold.
struct SuspensionCase
{
    const char* name;
    bool lockedBefore;
    // setsSwitch decides whether the switch is set inside the suspension; switchInside gives the
    // value it is set to.
    bool setsSwitch, switchInside;  // whether the switch is set inside, and to what
    float lowInside, highInside;
    bool lockedAfter;
};

void PrintTo (const SuspensionCase& c, std::ostream* os) { *os << c.name; }

class SuspensionTest : public FilterLockTest,
                       public ::testing::WithParamInterface<SuspensionCase> {};

TEST_P (SuspensionTest, SetsEveryValueAsItComesThenEngagesWithTheSpacingLeft)
{
    const auto& c = GetParam();
    // The lock starts engaged with a spacing of 0.2. lockedBefore then decides whether the switch
    // stays on going into the suspension.
    engageAt (0.3f, 0.5f);
    lock.setValueNotifyingHost (c.lockedBefore ? 1.0f : 0.0f);
    host.clear();

    {
        FilterLock::ScopedSuspension suspension (processor.filterLock);

        // In the order of a saved tree's children: high, switch, low.
        high.beginChangeGesture();
        // Even with the lock on, this move must not drag low, because the suspension stands aside.
        high.setValueNotifyingHost (c.highInside);
        high.endChangeGesture();

        if (c.setsSwitch)
            lock.setValueNotifyingHost (c.switchInside ? 1.0f : 0.0f);

        low.setValueNotifyingHost (c.lowInside);

        EXPECT_NEAR (high.getValue(), c.highInside, tolerance);
        EXPECT_NEAR (low.getValue(), c.lowInside, tolerance);
        EXPECT_EQ (host.countGestures (low, true), 0) << "no gesture mirrored";
    }

    // The host heard each value once, and nothing else.
    expectReportedOnce (high, c.highInside);
    expectReportedOnce (low, c.lowInside);
    // The count is 3 when the switch is set inside and 2 otherwise. A follower move or an extra
    // report would raise it.
    EXPECT_EQ (host.changes.size(), c.setsSwitch ? 3u : 2u);

    // Later changes follow with the spacing the suspension left, when the switch is on.
    const auto spacing = c.highInside - c.lowInside;
    // In LockedBeforeAndInside the spacing is 0.35 − 0.2 = 0.15, so high goes to 0.6. In
    // LowAboveHigh the spacing is −0.3, so high goes to 0.15. In SwitchLeftOn the spacing is 0.3,
    // not the 0.2 from before the suspension, so high goes to 0.75.
    low.setValueNotifyingHost (0.45f);
    EXPECT_NEAR (high.getValue(), c.lockedAfter ? 0.45f + spacing : c.highInside, tolerance);
    high.setValueNotifyingHost (0.6f);
    // Unlocked, low keeps the 0.45 set just above; locked, low sits 0.6 minus the spacing.
    EXPECT_NEAR (low.getValue(), c.lockedAfter ? 0.6f - spacing : 0.45f, tolerance);
}

const SuspensionCase suspensionCases[] = {
    { "LockedBeforeAndInside",  true,  true,  true,  0.2f, 0.35f, true },
    { "UnlockedInside",         true,  true,  false, 0.2f, 0.35f, false },
    { "LockedInsideOnly",       false, true,  true,  0.2f, 0.35f, true },
    { "NeverLocked",            false, true,  false, 0.2f, 0.35f, false },
    { "SwitchLeftOn",           true,  false, false, 0.1f, 0.4f,  true },
    { "SwitchLeftOff",          false, false, false, 0.1f, 0.4f,  false },
    { "LowAboveHigh",           true,  true,  true,  0.7f, 0.4f,  true },
};

INSTANTIATE_TEST_SUITE_P (FilterLock, SuspensionTest, ::testing::ValuesIn (suspensionCases),
                          [] (const ::testing::TestParamInfo<SuspensionCase>& param) { return std::string (param.param.name); });

TEST_F (FilterLockTest, NestedSuspensionsEngageWhenTheOutermostEnds)
{
    engageAt (0.3f, 0.5f);

    {
        FilterLock::ScopedSuspension outer (processor.filterLock);

        {
            FilterLock::ScopedSuspension inner (processor.filterLock);
            low.setValueNotifyingHost (0.1f);
            high.setValueNotifyingHost (0.9f);
        }

        // The inner suspension has ended but the outer one is still active, so high stays at 0.9.
        low.setValueNotifyingHost (0.2f);
        EXPECT_NEAR (high.getValue(), 0.9f, tolerance) << "still standing aside";
    }

    low.setValueNotifyingHost (0.25f);
    // The lock engages when the outer suspension ends, with a spacing of 0.9 − 0.2 = 0.7, so
    // moving low to 0.25 puts high at 0.95.
    EXPECT_NEAR (high.getValue(), 0.95f, tolerance);
}

TEST_F (FilterLockTest, ASuspendedLockWithoutItsSwitchStaysInert)
{
    // This lock has no switch parameter, so ending its suspension must not engage it even though
    // both crossovers changed.
    FilterLock second (processor.apvts, "no-such", "crossover-low", "crossover-high");

    {
        FilterLock::ScopedSuspension suspension (second);
        low.setValueNotifyingHost (0.3f);
        high.setValueNotifyingHost (0.5f);
    }

    low.setValueNotifyingHost (0.4f);
    EXPECT_NEAR (high.getValue(), 0.5f, tolerance);
}

TEST_F (FilterLockTest, ASuspensionTakesTheValuesRecordedWithItNotWhatTheParametersHold)
{
    // A restore finds parameters that read as their stored values already and does not set
    // them again; it records them instead. The lock goes by what was recorded.
    for (const auto recordedOn : { true, false })
    {
        SCOPED_TRACE (recordedOn ? "recorded on" : "recorded off");
        engageAt (0.3f, 0.5f);

        {
            const FilterLock::ScopedSuspension suspension (processor.filterLock);
            // The recorded values, 0.1 and 0.6, give a spacing of 0.5, while the parameters
            // themselves still hold 0.3 and 0.5.
            suspension.record (low, 0.1f);
            suspension.record (high, 0.6f);
            suspension.record (lock, recordedOn ? 1.0f : 0.0f);
            suspension.record (param ("gain"), 0.2f); // not one of the lock's: ignored
        }

        EXPECT_NEAR (low.getValue(), 0.3f, tolerance) << "recording sets nothing";
        EXPECT_NEAR (high.getValue(), 0.5f, tolerance);

        low.setValueNotifyingHost (0.2f);
        // With the recorded spacing of 0.5, moving low to 0.2 puts high at 0.7. Recorded off, high
        // stays at 0.5.
        EXPECT_NEAR (high.getValue(), recordedOn ? 0.7f : 0.5f, tolerance);
    }
}
