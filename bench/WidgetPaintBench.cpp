// Painting an editor-sized template with every built-in element (540 by 380), in the library's
// style, into an image: what the host pays for one full repaint of such an editor.
#include "tests/gui/EveryElementTemplate.h"
#include "tests/support/GuiTestSupport.h"

#include "engine/FerrinAudioProcessor.h"
#include "gui/LookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
void InterfacePaintEveryElement (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    {
        vf::gui::LookAndFeel style;
        FerrinAudioProcessor processor;
        GuiTest::InspectableInterface interface;
        interface.valueTreeState = &processor.apvts;
        interface.setLookAndFeel (&style);
        interface.loadFromMemory (GuiTest::everyElementTemplate);

        if (! interface.messages.isEmpty())
            throw std::runtime_error (interface.messages[0].text.toStdString());

        interface.setSize (540, 380);
        juce::Image image (juce::Image::ARGB, 540, 380, true);

        // The first paint lays out; the timing is of painting alone.
        {
            juce::Graphics g (image);
            interface.paintEntireComponent (g, true);
        }

        for (auto _ : state)
        {
            juce::Graphics g (image);
            interface.paintEntireComponent (g, true);
            benchmark::ClobberMemory();
        }

        state.counters["elements"] = interface.components.size();
        interface.setLookAndFeel (nullptr);
    }
}
} // namespace

BENCHMARK (InterfacePaintEveryElement)->Unit (benchmark::kMillisecond);
