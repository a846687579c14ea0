// Decoding the costliest image files that the "img" element's limits let through (4096 by 4096
// pixels, 32 MB), one of each way a decoder can be made to work hard, by the framework's
// decoders with the patched libpng, libjpeg and GIF loader. Each should take about as long as
// an image of its pixels, whatever the file says.
#include "tests/support/CraftedImages.h"

#include "gui/Interface.h"

#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int side = 4096;
static_assert ((juce::int64) side * side == vf::gui::Interface::maxImagePixels);

void decode (benchmark::State& state, const CraftedImages::Bytes& bytes)
{
    for (auto _ : state)
    {
        auto image = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
        benchmark::DoNotOptimize (image);
    }
}

void pngGrey (benchmark::State& state)                 { decode (state, CraftedImages::pngOfOneColour (side, side, 0, 8, false, 0)); }
void png16BitRgbaInterlaced (benchmark::State& state)  { decode (state, CraftedImages::pngOfOneColour (side, side, 6, 16, true, 4)); }
void jpegBaseline (benchmark::State& state)            { decode (state, CraftedImages::jpegOfOneColour (side, side, 3, false)); }
void jpegProgressive100Scans (benchmark::State& state) { decode (state, CraftedImages::jpegOfOneColour (side, side, 3, true, 99)); }
void jpeg10000Scans (benchmark::State& state)          { decode (state, CraftedImages::jpegOfOneColour (side, side, 3, true, 9999)); }
void gifClearBeforeEveryPixel (benchmark::State& state)
{
    decode (state, CraftedImages::gif (side, side, 2, CraftedImages::gifClearBeforeEveryPixel (side * side)));
}
} // namespace

BENCHMARK (pngGrey)->Unit (benchmark::kMillisecond);
BENCHMARK (png16BitRgbaInterlaced)->Unit (benchmark::kMillisecond);
BENCHMARK (jpegBaseline)->Unit (benchmark::kMillisecond);
BENCHMARK (jpegProgressive100Scans)->Unit (benchmark::kMillisecond);
BENCHMARK (jpeg10000Scans)->Unit (benchmark::kMillisecond);
BENCHMARK (gifClearBeforeEveryPixel)->Unit (benchmark::kMillisecond);
