// An interface loading an editor-sized template of about a hundred elements from memory
// (parsing, building, layout, binding to the plug-in's parameters), and one layout of it; and
// loading one combo box of many items, whose cost must grow with the items, not their square.
#include "tests/support/GuiTestSupport.h"

#include "engine/FerrinAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace
{
/** Shaped like the plug-in's editor, in the test elements: a header, a settings panel with
    labelled controls, a multiband panel with crossovers and meters, a bottom strip, and a
    page of small options. Templates serve the repeated parts. */
const char* const editorLikeTemplate = R"(
<gui width="540" height="380">
  <colors>
    <color id="panel">#FF424242</color>
    <color id="rule">#FF373737</color>
    <color id="ResizableWindow::backgroundColourId">#FF373737</color>
  </colors>

  <template id="labelled">
    <column behave="hfill" margin="5">
      <text behave="hfill">{{ title }}</text>
      <fader id="{{ id }}" param="{{ param }}" behave="hfill" height="24"/>
      <text behave="hfill" param="{{ param }}" editable="true"/>
    </column>
  </template>

  <template id="rule"><panel behave="hfill" height="1" margin="0 5" bgcolor="rule"/></template>

  <column behave="fill">
    <panel behave="hfill" margin="20 20 20 0" bgcolor="panel">
      <row behave="fill" margin="10">
        <panel width="140" height="45" top="2" bgcolor="#FFBB4646"/>
        <column top="-3" behave="fill">
          <text behave="hfill" fontsize="30">TAMSEL COMPRESSOR</text>
          <rule/>
          <row behave="hfill" contain="middle"><text>{{ version }}</text><text alpha="0.3">{{ manufacturer }}</text></row>
        </column>
      </row>
      <check id="presets" behave="bottom right" margin="10 5" width="20" height="20"/>
    </panel>

    <row behave="hfill" margin="20">
      <column behave="fill top" right="20" bgcolor="panel">
        <row behave="fill">
          <column behave="fill" margin="10" right="0">
            <labelled title="Range" id="range" param="range"/>
            <rule/>
            <check behave="center" width="86" param="hardknee">Hard knee</check>
          </column>
          <panel behave="vfill" margin="0 10" width="1" bgcolor="rule"/>
          <column margin="10">
            <labelled title="Attack" id="attack" param="attack"/>
            <rule/>
            <labelled title="Release" id="release" param="release"/>
          </column>
        </row>
      </column>

      <panel behave="fill top" bgcolor="panel">
        <column behave="fill" margin="10">
          <row behave="fill">
            <column behave="top hfill">
              <check width="100" param="multiband">Multiband</check>
              <rule/>
              <text behave="hfill" bottom="5">Crossovers</text>
              <row behave="fill">
                <column contain="middle" behave="vfill" width="29">
                  <panel width="10" height="1" left="10"/>
                  <check width="20" height="20" param="crossover-lock"/>
                  <panel width="10" height="1" left="10"/>
                </column>
                <column behave="fill">
                  <labelled title="Low" id="low" param="crossover-low"/>
                  <labelled title="High" id="high" param="crossover-high"/>
                </column>
              </row>
            </column>
            <row behave="vfill">
              <panel id="meter-low" behave="vfill" width="14"/>
              <panel id="meter-mid" behave="vfill" width="14"/>
              <panel id="meter-high" behave="vfill" width="14"/>
            </row>
          </row>
        </column>
      </panel>
    </row>

    <row behave="fill" margin="20 0 20 20">
      <row behave="vfill" right="20" bgcolor="panel">
        <check width="70" height="20" left="10" param="dc-offset-pre">DC pre</check>
        <check width="80" height="20" right="10" param="dc-offset-post">DC post</check>
      </row>
      <panel behave="fill" bgcolor="panel">
        <row behave="left" margin="11 5">
          <choice width="40" height="22" param="limiter" value="0">Limit</choice>
          <choice width="40" height="22" param="limiter" value="1">Clip</choice>
          <panel id="led-clipped" width="12" height="12"/>
        </row>
        <row behave="right" right="11">
          <labelled title="Mix" id="mix" param="mix"/>
          <labelled title="Gain" id="gain" param="gain"/>
        </row>
      </panel>
    </row>
  </column>

  <row behave="bottom hfill" contain="row wrap justify" margin="40 0 40 4">
    <panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/>
    <panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/>
    <panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/>
    <panel width="20" height="20" margin="2" behave="break left top"/><panel width="20" height="20" margin="2"/>
    <panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/>
    <panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/>
    <panel width="20" height="20" margin="2" behave="break left top"/><panel width="20" height="20" margin="2"/>
    <panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/><panel width="20" height="20" margin="2"/>
  </row>
</gui>
)";

struct LoadedEditor
{
    LoadedEditor()
    {
        GuiTest::registerTestFactories (interface);
        interface.valueTreeState = &processor.apvts;
    }

    void load()
    {
        interface.loadFromMemory (editorLikeTemplate);

        if (! interface.messages.isEmpty())
            throw std::runtime_error (interface.messages[0].text.toStdString());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FerrinAudioProcessor processor;
    GuiTest::InspectableInterface interface;
};

/** Parsing, building every component, binding it and the first layout; the previous tree is
    cleared outside the timing. */
void InterfaceLoadFromMemory (benchmark::State& state)
{
    LoadedEditor editor;

    for (auto _ : state)
    {
        editor.load();

        state.PauseTiming();
        state.counters["elements"] = editor.interface.components.size();
        state.counters["attachments"] = editor.interface.attachments.getNumAttachments();
        editor.interface.clear();
        state.ResumeTiming();
    }
}

/** One layout of the loaded tree: items rebuilt from the nodes, one engine run, bounds given
    to every component. */
void InterfacePerformLayout (benchmark::State& state)
{
    LoadedEditor editor;
    editor.load();

    for (auto _ : state)
    {
        editor.interface.performLayout();
        benchmark::ClobberMemory();
    }

    state.counters["elements"] = editor.interface.components.size();
}

/** A template of one combo box holding the given number of items, each with a text of its own. */
std::string comboTemplate (int numItems)
{
    std::string xml ("<gui width='200' height='40'><combo width='200' height='24'>");

    for (int i = 0; i < numItems; ++i)
        xml += "<item>Item " + std::to_string (i) + "</item>";

    return xml + "</combo></gui>";
}

/** Parsing, building the combo box with all its items and the first layout; the previous
    tree is cleared outside the timing. Compare the times of the two sizes: eight times the
    items should take about eight times as long. */
void InterfaceLoadComboItems (benchmark::State& state)
{
    const auto numItems = (int) state.range (0);
    const auto xml = comboTemplate (numItems);
    juce::ScopedJuceInitialiser_GUI juce;
    GuiTest::InspectableInterface interface;

    for (auto _ : state)
    {
        interface.loadFromMemory (xml.c_str());

        state.PauseTiming();
        auto* combo = interface.components.isEmpty() ? nullptr : dynamic_cast<juce::ComboBox*> (interface.components.getFirst());

        if (combo == nullptr || combo->getNumItems() != numItems || ! interface.messages.isEmpty())
            throw std::runtime_error ("the combo box was not built with every item");

        interface.clear();
        state.ResumeTiming();
    }

    state.counters["items"] = numItems;
    state.SetComplexityN (numItems);
}
} // namespace

BENCHMARK (InterfaceLoadFromMemory)->Unit (benchmark::kMillisecond);
BENCHMARK (InterfacePerformLayout)->Unit (benchmark::kMicrosecond);
BENCHMARK (InterfaceLoadComboItems)->Arg (5000)->Arg (40000)->Unit (benchmark::kMillisecond)->Complexity (benchmark::oN);
