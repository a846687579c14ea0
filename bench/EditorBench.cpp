// The plug-in's editor on a processor: constructing it (the first in the process, which parses
// the embedded fonts and makes the look and feel, and again once they are shared), one full
// paint of its 540 by 380 pixels, and one timer tick with changing meter values.
//
// The first construction can only be measured once per process and only before any other
// editor: run it alone for a clean figure (--benchmark_filter=EditorConstructFirst).
#include "editor/FerrinAudioProcessorEditor.h"
#include "engine/FerrinAudioProcessor.h"
#include "gui/TypefaceList.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<FerrinAudioProcessorEditor> makeEditor (FerrinAudioProcessor& processor)
{
    return std::unique_ptr<FerrinAudioProcessorEditor> (dynamic_cast<FerrinAudioProcessorEditor*> (processor.createEditor()));
}

/** Times each construction alone: destroying the editor is left out. */
void timeConstructions (benchmark::State& state, FerrinAudioProcessor& processor)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto editor = makeEditor (processor);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        benchmark::DoNotOptimize (editor.get());
    }
}

void EditorConstructFirst (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FerrinAudioProcessor processor;

    if (vf::gui::TypefaceList::getInstance()->contains ("Roboto"))
    {
        state.SkipWithError ("an editor was made in this process before");
        return;
    }

    timeConstructions (state, processor);
}

void EditorConstructAgain (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FerrinAudioProcessor processor;
    makeEditor (processor).reset();   // fonts and look and feel are shared from here on

    timeConstructions (state, processor);
}

void EditorPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FerrinAudioProcessor processor;
    auto editor = makeEditor (processor);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void EditorTimerTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FerrinAudioProcessor processor;
    auto editor = makeEditor (processor);
    float phase = 0.0f;

    for (auto _ : state)
    {
        // New peaks every tick, as while audio plays: every meter and the LED change.
        phase += 0.37f;

        for (size_t i = 0; i < processor.meterLevels.size(); ++i)
            processor.meterLevels[i].store (0.6f + 0.5f * std::sin (phase + (float) i));

        editor->timerCallback();
    }
}
} // namespace

BENCHMARK (EditorConstructFirst)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorConstructAgain)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (EditorPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorTimerTick)->Unit (benchmark::kMicrosecond);
