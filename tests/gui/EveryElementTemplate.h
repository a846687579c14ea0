/*
 * Keeps one XML layout as a raw string literal that is parsed into a live interface bound to the
 * processor's parameter tree. The root sets the 540 by 380 size and three named colours, which
 * later elements reference by id, as in bgcolor="panel". Nested vbox and hbox containers stack
 * five rows under a header. Elements with a param attribute are bound to that parameter. The two
 * radios share group 3 and, with the combo, the parameter "limiter", so the radios' values 0 and 1
 * line up with the combo's first and second item.
 */
#pragma once

/** An editor-sized template (540 by 380) with every built-in element, bound to the plug-in's
    parameters as they mean ("limiter": 0 the limiter, 1 the clipper): used by the snapshot
    test and the drawing benchmark. */
namespace GuiTest
{
// The textedit content keeps a real line break inside the raw string, so the multiline editor
// starts with two lines. The nav holds two child pages, the second labelled as page two, and sets
// default to 1. The Presets button has no param, so it is drawn but not bound, unlike its
// neighbours in that row.
inline const char* const everyElementTemplate = R"(
<gui width="540" height="380">
  <colors>
    <color id="ResizableWindow::backgroundColourId">#FF2B2B2B</color>
    <color id="panel">#FF3C3C3C</color>
    <color id="edge">#FF5A5A5A</color>
  </colors>

  <vbox behave="fill" margin="10" spacing="8">
    <hbox behave="hfill" height="60" spacing="10">
      <img src="Header.png" width="168" height="60" placement="centered fit"/>
      <vbox behave="fill" spacing="2">
        <label fontsize="22" color="#FFE0E0E0">Every element</label>
        <label alpha="0.5" color="#FFE0E0E0">{{ name }} {{ version }}</label>
      </vbox>
    </hbox>

    <hbox behave="hfill" height="104" bgcolor="panel" bordercolor="edge" corner="6" spacing="6">
      <knob param="attack" margin="10 6 0 4"/>
      <knob param="release" fill-color="#FFF95A4C" margin="0 6 0 4"/>
      <knob param="gain" data-mode="bidirectional" margin="0 6 0 4"/>
      <knob param="range" text-pos="none" width="64" height="64" margin="0 12 0 4"/>
      <vbox behave="fill" margin="4 6 10 6" spacing="4">
        <label>Mix (bar)</label>
        <slider param="mix" width="180" height="24" text-pos="right"/>
        <slider param="crossover-low" style="linear" text-pos="none" width="180" height="20"/>
      </vbox>
    </hbox>

    <hbox behave="hfill" height="28" spacing="4">
      <toggle param="hardknee">Hard knee</toggle>
      <toggle param="multiband">Multiband</toggle>
      <radio id="limit" group="3" param="limiter" value="0" width="80">Limit</radio>
      <radio id="clip" group="3" param="limiter" value="1" width="80">Clip</radio>
    </hbox>

    <hbox behave="hfill" height="30" spacing="2">
      <blocktoggle param="dc-offset-pre" icon="waveform" width="96" height="30">DC pre</blocktoggle>
      <blocktoggle param="dc-offset-post" icon="waveform" width="96" height="30">DC post</blocktoggle>
      <blocktoggle param="crossover-lock" icon="lock" width="70" height="30" color="#FF4CA0F9">Lock</blocktoggle>
      <combo id="mode" param="limiter" width="110" height="24" top="3" left="8"><item>Limiter</item><item>Clipper</item></combo>
      <button width="90" height="24" top="3" left="8">Presets</button>
    </hbox>

    <hbox behave="hfill" height="90" spacing="8">
      <textedit width="250" height="90" multiline="true">Notes: a text editor with
two lines.</textedit>
      <nav width="250" height="90" default="1">
        <box behave="fill" bgcolor="#FF00FF00"/>
        <vbox behave="fill" bgcolor="panel" bordercolor="edge" corner="4" contain="middle">
          <label behave="hfill" justify="center" color="#FFE0E0E0">Nav page two of two</label>
        </vbox>
      </nav>
    </hbox>
  </vbox>
</gui>
)";
} // namespace GuiTest
