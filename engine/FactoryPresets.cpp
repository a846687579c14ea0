#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"

// The factory presets, in menu order after "Default". Each starts as a copy of "Default"
// and overrides a few values; none touches "gain", "mix" or the DC blockers. Times,
// frequencies and "range" are doubles, switches bools, "limiter" an int (0 limiter, 1 clipper).
void FerrinAudioProcessor::addFactoryPresets()
{
    using namespace ParameterIds;

    presets.add ("OTT on steroids", true)
        ->set (release, 100.0)
        .set (multiband, true)
        .set (crossoverLow, 88.3)
        .set (crossoverHigh, 2500.0)
        .set (ParameterIds::limiter, 0);

    presets.add ("Drum crush", true)
        ->set (range, 40.0)
        .set (attack, 5.0)
        .set (release, 25.0);

    presets.add ("Flat & saturated", true)
        ->set (attack, 10.0)
        .set (release, 60.0)
        .set (ParameterIds::limiter, 0);

    presets.add ("Loud & balanced", true)
        ->set (attack, 1.0)
        .set (release, 70.0)
        .set (multiband, true)
        .set (crossoverLow, 350.0)
        .set (crossoverHigh, 2500.0)
        .set (ParameterIds::limiter, 0);

    // "range" 100 means no floor; the clipper copied from "Default" stays.
    presets.add ("Full clip", true)
        ->set (range, 100.0)
        .set (attack, 50.0)
        .set (release, 0.0);

    presets.add ("Perfect filter bass", true)
        ->set (attack, 120.0)
        .set (release, 20.0)
        .set (multiband, true)
        .set (crossoverLow, 300.0)
        .set (crossoverHigh, 650.0)
        .set (crossoverLock, true)
        .set (ParameterIds::limiter, 0);

    presets.add ("Glitching is good", true)
        ->set (range, 30.0)
        .set (hardKnee, true)
        .set (attack, 20.0)
        .set (release, 10.0)
        .set (multiband, true)
        .set (crossoverLow, 1300.0)
        .set (crossoverHigh, 3200.0)
        .set (crossoverLock, true);

    presets.add ("Hurt me plenty", true)
        ->set (range, 100.0)
        .set (hardKnee, true)
        .set (attack, 500.0)
        .set (release, 10.0);

    presets.add ("Tobrin's gear replacement", true)
        ->set (range, 60.0)
        .set (attack, 150.0)
        .set (release, 20.0)
        .set (multiband, true)
        .set (crossoverLow, 90.0)
        .set (crossoverHigh, 670.0)
        .set (ParameterIds::limiter, 0);
}
