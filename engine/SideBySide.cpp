#include "engine/SideBySide.h"

#include <algorithm>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define TAMSEL_SIDE_BY_SIDE_SSE2 1
#else
 #define TAMSEL_SIDE_BY_SIDE_SSE2 0
#endif

// What follows reads the framework's filter memories and coefficients where the framework keeps
// them. The loops repeat the arithmetic of JUCE 7.0.5's IIR::Filter::processSample and
// LinkwitzRileyFilter::processSample exactly; ChainEquivalenceTests holds the chain to the
// framework's own block processing bit for bit, and must pass again before this is used with
// any other version.
static_assert (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5,
               "the side-by-side loops repeat the arithmetic of JUCE 7.0.5's filters");

namespace SideBySide
{
namespace
{
//==============================================================================
/*  The framework keeps the filters' memories private and offers no accessors. C++ does not check
    access in the arguments of an explicit instantiation, so each instantiation of Expose below
    hands the pointer to one private member to a friend function, and only this file calls those.
*/
template <typename Tag, typename Tag::Pointer member>
struct Expose
{
    friend typename Tag::Pointer pointerTo (Tag) noexcept { return member; }
};

struct SectionMemory       { using Pointer = float* IirFilter::*;                             friend Pointer pointerTo (SectionMemory) noexcept; };
struct SectionOrder        { using Pointer = size_t IirFilter::*;                             friend Pointer pointerTo (SectionOrder) noexcept; };
struct DuplicatorFilters   { using Pointer = juce::OwnedArray<IirFilter> IirDuplicator::*;    friend Pointer pointerTo (DuplicatorFilters) noexcept; };
struct CrossoverG          { using Pointer = float LinkwitzRiley::*;                          friend Pointer pointerTo (CrossoverG) noexcept; };
struct CrossoverR2         { using Pointer = float LinkwitzRiley::*;                          friend Pointer pointerTo (CrossoverR2) noexcept; };
struct CrossoverH          { using Pointer = float LinkwitzRiley::*;                          friend Pointer pointerTo (CrossoverH) noexcept; };
struct CrossoverS1         { using Pointer = std::vector<float> LinkwitzRiley::*;             friend Pointer pointerTo (CrossoverS1) noexcept; };
struct CrossoverS2         { using Pointer = std::vector<float> LinkwitzRiley::*;             friend Pointer pointerTo (CrossoverS2) noexcept; };
struct CrossoverS3         { using Pointer = std::vector<float> LinkwitzRiley::*;             friend Pointer pointerTo (CrossoverS3) noexcept; };
struct CrossoverS4         { using Pointer = std::vector<float> LinkwitzRiley::*;             friend Pointer pointerTo (CrossoverS4) noexcept; };

template struct Expose<SectionMemory, &IirFilter::state>;
template struct Expose<SectionOrder, &IirFilter::order>;
template struct Expose<DuplicatorFilters, &IirDuplicator::processors>;
template struct Expose<CrossoverG, &LinkwitzRiley::g>;
template struct Expose<CrossoverR2, &LinkwitzRiley::R2>;
template struct Expose<CrossoverH, &LinkwitzRiley::h>;
template struct Expose<CrossoverS1, &LinkwitzRiley::s1>;
template struct Expose<CrossoverS2, &LinkwitzRiley::s2>;
template struct Expose<CrossoverS3, &LinkwitzRiley::s3>;
template struct Expose<CrossoverS4, &LinkwitzRiley::s4>;

/** What processSample does before anything else: a section whose coefficients changed order
    gets fresh memory of the new order. Returns that order. */
size_t checkedOrder (IirFilter& section) noexcept
{
    const auto order = section.*pointerTo (SectionOrder {});

    if (order != section.coefficients->getFilterOrder())
    {
        section.reset();
        return section.*pointerTo (SectionOrder {});
    }

    return order;
}

float* memoryOf (IirFilter& section) noexcept          { return section.*pointerTo (SectionMemory {}); }
const float* coefficientsOf (IirFilter& section) noexcept { return section.coefficients->getRawCoefficients(); }

//==============================================================================
/** One section of each channel at a time, through processSample: any order, nothing assumed. */
void runSectionPlainly (IirFilter& left, IirFilter& right, const float* inLeft, const float* inRight,
                        float* outLeft, float* outRight, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto l = left.processSample (inLeft[i]);
        const auto r = right.processSample (inRight[i]);
        outLeft[i] = l;
        outRight[i] = r;
    }
}

#if TAMSEL_SIDE_BY_SIDE_SSE2
/** Lane 0 holds the left channel, lane 1 the right one; lanes 2 and 3 only ever hold zeros. The
    vector operations work lane by lane exactly as their single-value forms do, so every lane
    gets the very result processSample computes for its channel. */
inline __m128 pair (float left, float right) noexcept       { return _mm_setr_ps (left, right, 0.0f, 0.0f); }
inline float lane0 (__m128 v) noexcept                       { return _mm_cvtss_f32 (v); }
inline float lane1 (__m128 v) noexcept                       { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

/** A first-order section's coefficients {b0, b1, a1} and memory, both channels. */
struct FirstOrder
{
    __m128 b0, b1, a1, s0;

    void load (IirFilter& left, IirFilter& right) noexcept
    {
        const auto* l = coefficientsOf (left);
        const auto* r = coefficientsOf (right);
        b0 = pair (l[0], r[0]);
        b1 = pair (l[1], r[1]);
        a1 = pair (l[2], r[2]);
        s0 = pair (memoryOf (left)[0], memoryOf (right)[0]);
    }

    void store (IirFilter& left, IirFilter& right) const noexcept
    {
        memoryOf (left)[0] = lane0 (s0);
        memoryOf (right)[0] = lane1 (s0);
    }

    // processSample for order 1: out = c0 x + s0; s0 = c1 x - c2 out
    inline __m128 process (__m128 x) noexcept
    {
        const auto out = _mm_add_ps (_mm_mul_ps (b0, x), s0);
        s0 = _mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, out));
        return out;
    }
};

/** A second-order section's coefficients {b0, b1, b2, a1, a2} and memory, both channels. */
struct SecondOrder
{
    __m128 b0, b1, b2, a1, a2, s0, s1;

    void load (IirFilter& left, IirFilter& right) noexcept
    {
        const auto* l = coefficientsOf (left);
        const auto* r = coefficientsOf (right);
        b0 = pair (l[0], r[0]);
        b1 = pair (l[1], r[1]);
        b2 = pair (l[2], r[2]);
        a1 = pair (l[3], r[3]);
        a2 = pair (l[4], r[4]);
        s0 = pair (memoryOf (left)[0], memoryOf (right)[0]);
        s1 = pair (memoryOf (left)[1], memoryOf (right)[1]);
    }

    void store (IirFilter& left, IirFilter& right) const noexcept
    {
        memoryOf (left)[0] = lane0 (s0);
        memoryOf (right)[0] = lane1 (s0);
        memoryOf (left)[1] = lane0 (s1);
        memoryOf (right)[1] = lane1 (s1);
    }

    // processSample for order 2: out = c0 x + s0; s0 = (c1 x - c3 out) + s1; s1 = c2 x - c4 out
    inline __m128 process (__m128 x) noexcept
    {
        const auto out = _mm_add_ps (_mm_mul_ps (b0, x), s0);
        s0 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, out)), s1);
        s1 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, out));
        return out;
    }
};

/** An optional first-order section followed by numSecondOrder second-order ones, both channels,
    all in one pass over the block with every memory held in a register. */
template <bool withFirstOrder, size_t numSecondOrder>
void runPass (IirFilter* left, IirFilter* right, const float* inLeft, const float* inRight,
              float* outLeft, float* outRight, size_t numSamples) noexcept
{
    FirstOrder head {};
    SecondOrder sections[numSecondOrder > 0 ? numSecondOrder : 1] {};
    constexpr size_t offset = withFirstOrder ? 1 : 0;

    if constexpr (withFirstOrder)
        head.load (left[0], right[0]);

    for (size_t k = 0; k < numSecondOrder; ++k)
        sections[k].load (left[offset + k], right[offset + k]);

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto x = _mm_unpacklo_ps (_mm_load_ss (inLeft + i), _mm_load_ss (inRight + i));

        if constexpr (withFirstOrder)
            x = head.process (x);

        for (size_t k = 0; k < numSecondOrder; ++k)
            x = sections[k].process (x);

        _mm_store_ss (outLeft + i, x);
        _mm_store_ss (outRight + i, _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    if constexpr (withFirstOrder)
        head.store (left[0], right[0]);

    for (size_t k = 0; k < numSecondOrder; ++k)
        sections[k].store (left[offset + k], right[offset + k]);
}

template <bool withFirstOrder>
void runPass (size_t numSecondOrder, IirFilter* left, IirFilter* right, const float* inLeft, const float* inRight,
              float* outLeft, float* outRight, size_t numSamples) noexcept
{
    switch (numSecondOrder)
    {
        case 0:  runPass<withFirstOrder, 0> (left, right, inLeft, inRight, outLeft, outRight, numSamples); break;
        case 1:  runPass<withFirstOrder, 1> (left, right, inLeft, inRight, outLeft, outRight, numSamples); break;
        case 2:  runPass<withFirstOrder, 2> (left, right, inLeft, inRight, outLeft, outRight, numSamples); break;
        case 3:  runPass<withFirstOrder, 3> (left, right, inLeft, inRight, outLeft, outRight, numSamples); break;
        default: runPass<withFirstOrder, 4> (left, right, inLeft, inRight, outLeft, outRight, numSamples); break;
    }
}
#endif
} // namespace

//==============================================================================
void runCascades (IirFilter* left, IirFilter* right, size_t numSections,
                  const float* inLeft, const float* inRight, float* outLeft, float* outRight, size_t numSamples) noexcept
{
    if (numSections == 0)
    {
        if (outLeft != inLeft)
            std::copy (inLeft, inLeft + numSamples, outLeft);

        if (outRight != inRight)
            std::copy (inRight, inRight + numSamples, outRight);

        return;
    }

    // Every section is checked before its first sample, as its processSample would do first.
    for (size_t k = 0; k < numSections; ++k)
    {
        checkedOrder (left[k]);
        checkedOrder (right[k]);
    }

    // The cascade goes in passes over the block: a section only ever sees its own input in order,
    // so it makes no difference whether the next section runs in the same pass or the next one.
    for (size_t k = 0; k < numSections;)
    {
        const auto* passInLeft = k == 0 ? inLeft : outLeft;
        const auto* passInRight = k == 0 ? inRight : outRight;
        const auto order = checkedOrder (left[k]);

       #if TAMSEL_SIDE_BY_SIDE_SSE2
        if ((order == 1 || order == 2) && checkedOrder (right[k]) == order)
        {
            const auto withFirstOrder = order == 1;
            auto end = k + (withFirstOrder ? 1 : 0);

            // up to four second-order sections per pass, after the first-order one if any
            while (end < numSections && end - k < (withFirstOrder ? 5u : 4u)
                   && checkedOrder (left[end]) == 2 && checkedOrder (right[end]) == 2)
                ++end;

            const auto numSecondOrder = end - k - (withFirstOrder ? 1 : 0);

            if (withFirstOrder)
                runPass<true> (numSecondOrder, left + k, right + k, passInLeft, passInRight, outLeft, outRight, numSamples);
            else
                runPass<false> (numSecondOrder, left + k, right + k, passInLeft, passInRight, outLeft, outRight, numSamples);

            k = end;
            continue;
        }
       #else
        juce::ignoreUnused (order);
       #endif

        runSectionPlainly (left[k], right[k], passInLeft, passInRight, outLeft, outRight, numSamples);
        ++k;
    }
}

void process (IirDuplicator& duplicator, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();
    size_t channel = 0;

    for (; channel + 1 < numChannels; channel += 2)
    {
        auto* left = block.getChannelPointer (channel);
        auto* right = block.getChannelPointer (channel + 1);
        runCascades (&filterForChannel (duplicator, channel), &filterForChannel (duplicator, channel + 1), 1,
                     left, right, left, right, numSamples);
    }

    if (channel < numChannels)
    {
        auto& filter = filterForChannel (duplicator, channel);
        auto* samples = block.getChannelPointer (channel);

        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = filter.processSample (samples[i]);
    }

    // The framework's block processing rounds the memories to zero at the end of the block.
    for (channel = 0; channel < numChannels; ++channel)
        filterForChannel (duplicator, channel).snapToZero();
}

//==============================================================================
namespace
{
/** The crossover one channel at a time through the filters' own processSample: for a channel
    without a partner, and for filter types the paired loop does not handle. */
void splitPlainly (Crossover& filters, const juce::dsp::AudioBlock<float>& input, const juce::dsp::AudioBlock<float>& low,
                   const juce::dsp::AudioBlock<float>& mid, const juce::dsp::AudioBlock<float>& high, size_t channel) noexcept
{
    const auto* in = input.getChannelPointer (channel);
    auto* lowOut = low.getChannelPointer (channel);
    auto* midOut = mid.getChannelPointer (channel);
    auto* highOut = high.getChannelPointer (channel);
    auto* allPass = filters.lowAllPass != nullptr ? &filterForChannel (*filters.lowAllPass, channel) : nullptr;
    const auto c = (int) channel;

    for (size_t i = 0; i < input.getNumSamples(); ++i)
    {
        const auto x = in[i];
        const auto lowPassed = filters.firstLowPass.processSample (c, x);
        const auto highPassed = filters.firstHighPass.processSample (c, x);
        highOut[i] = filters.secondHighPass.processSample (c, highPassed);
        midOut[i] = filters.secondLowPass.processSample (c, highPassed);
        lowOut[i] = allPass != nullptr ? allPass->processSample (lowPassed) : lowPassed;
    }
}

#if TAMSEL_SIDE_BY_SIDE_SSE2
/** Two Linkwitz-Riley filters on two channels, four lanes: {first filter left, first filter
    right, second filter left, second filter right}. */
struct CrossoverPair
{
    LinkwitzRiley* filters[2];
    size_t channels[2];
    __m128 g, h, r2PlusG, lowPass, s1, s2, s3, s4;

    CrossoverPair (LinkwitzRiley& first, LinkwitzRiley& second, size_t left, size_t right) noexcept
        : filters { &first, &second }, channels { left, right }
    {
        const auto quad = [this] (auto member) { return _mm_setr_ps (filters[0]->*member, filters[0]->*member,
                                                                     filters[1]->*member, filters[1]->*member); };
        g = quad (pointerTo (CrossoverG {}));
        h = quad (pointerTo (CrossoverH {}));
        r2PlusG = _mm_add_ps (quad (pointerTo (CrossoverR2 {})), g); // (R2 + g), as processSample adds them

        const auto isLowPass = [] (const LinkwitzRiley* f) { return f->getType() == juce::dsp::LinkwitzRileyFilterType::lowpass ? -1 : 0; };
        lowPass = _mm_castsi128_ps (_mm_setr_epi32 (isLowPass (filters[0]), isLowPass (filters[0]), isLowPass (filters[1]), isLowPass (filters[1])));

        s1 = loadMemory (pointerTo (CrossoverS1 {}));
        s2 = loadMemory (pointerTo (CrossoverS2 {}));
        s3 = loadMemory (pointerTo (CrossoverS3 {}));
        s4 = loadMemory (pointerTo (CrossoverS4 {}));
    }

    void store() const noexcept
    {
        storeMemory (pointerTo (CrossoverS1 {}), s1);
        storeMemory (pointerTo (CrossoverS2 {}), s2);
        storeMemory (pointerTo (CrossoverS3 {}), s3);
        storeMemory (pointerTo (CrossoverS4 {}), s4);
    }

    __m128 loadMemory (std::vector<float> LinkwitzRiley::* memory) const noexcept
    {
        return _mm_setr_ps ((filters[0]->*memory)[channels[0]], (filters[0]->*memory)[channels[1]],
                            (filters[1]->*memory)[channels[0]], (filters[1]->*memory)[channels[1]]);
    }

    void storeMemory (std::vector<float> LinkwitzRiley::* memory, __m128 values) const noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, values);
        (filters[0]->*memory)[channels[0]] = lanes[0];
        (filters[0]->*memory)[channels[1]] = lanes[1];
        (filters[1]->*memory)[channels[0]] = lanes[2];
        (filters[1]->*memory)[channels[1]] = lanes[3];
    }

    static inline __m128 select (__m128 mask, __m128 ifSet, __m128 otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
    }

    /** LinkwitzRileyFilter::processSample for low-pass and high-pass types, lane by lane. */
    inline __m128 process (__m128 x) noexcept
    {
        // yH = (x - (R2 + g) s1 - s2) h; yB = g yH + s1; s1 = g yH + yB; yL = g yB + s2; s2 = g yB + yL
        const auto yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (r2PlusG, s1)), s2), h);
        const auto gyH = _mm_mul_ps (g, yH);
        const auto yB = _mm_add_ps (gyH, s1);
        s1 = _mm_add_ps (gyH, yB);
        const auto gyB = _mm_mul_ps (g, yB);
        const auto yL = _mm_add_ps (gyB, s2);
        s2 = _mm_add_ps (gyB, yL);

        // the second stage takes yL for a low-pass, yH for a high-pass
        const auto yH2 = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (select (lowPass, yL, yH), _mm_mul_ps (r2PlusG, s3)), s4), h);
        const auto gyH2 = _mm_mul_ps (g, yH2);
        const auto yB2 = _mm_add_ps (gyH2, s3);
        s3 = _mm_add_ps (gyH2, yB2);
        const auto gyB2 = _mm_mul_ps (g, yB2);
        const auto yL2 = _mm_add_ps (gyB2, s4);
        s4 = _mm_add_ps (gyB2, yL2);

        return select (lowPass, yL2, yH2);
    }
};

bool isLowOrHighPass (const LinkwitzRiley& filter) noexcept
{
    return filter.getType() != juce::dsp::LinkwitzRileyFilterType::allpass;
}

/** Both channels of a pair through all five filters (four without the all-pass), every
    filter-channel side by side. */
template <bool withAllPass>
void splitPair (Crossover& filters, const juce::dsp::AudioBlock<float>& input, const juce::dsp::AudioBlock<float>& low,
                const juce::dsp::AudioBlock<float>& mid, const juce::dsp::AudioBlock<float>& high, size_t left) noexcept
{
    const auto right = left + 1;

    // {first low-pass, first high-pass} take the input; {second high-pass, second low-pass} take
    // the first high-pass's output; the all-pass takes the first low-pass's.
    CrossoverPair first (filters.firstLowPass, filters.firstHighPass, left, right);
    CrossoverPair second (filters.secondHighPass, filters.secondLowPass, left, right);
    SecondOrder allPass {};

    if constexpr (withAllPass)
    {
        checkedOrder (filterForChannel (*filters.lowAllPass, left));
        checkedOrder (filterForChannel (*filters.lowAllPass, right));
        allPass.load (filterForChannel (*filters.lowAllPass, left), filterForChannel (*filters.lowAllPass, right));
    }

    const auto* inLeft = input.getChannelPointer (left);
    const auto* inRight = input.getChannelPointer (right);
    auto* lowLeft = low.getChannelPointer (left);
    auto* lowRight = low.getChannelPointer (right);
    auto* midLeft = mid.getChannelPointer (left);
    auto* midRight = mid.getChannelPointer (right);
    auto* highLeft = high.getChannelPointer (left);
    auto* highRight = high.getChannelPointer (right);

    for (size_t i = 0; i < input.getNumSamples(); ++i)
    {
        const auto x = _mm_unpacklo_ps (_mm_load_ss (inLeft + i), _mm_load_ss (inRight + i));
        const auto splitOnce = first.process (_mm_movelh_ps (x, x));               // {LP1 L, LP1 R, HP1 L, HP1 R}
        const auto splitTwice = second.process (_mm_movehl_ps (splitOnce, splitOnce)); // {HP2 L, HP2 R, LP2 L, LP2 R}
        const auto lowBand = withAllPass ? allPass.process (splitOnce) : splitOnce; // lanes 0 and 1

        _mm_store_ss (lowLeft + i, lowBand);
        _mm_store_ss (lowRight + i, _mm_shuffle_ps (lowBand, lowBand, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ss (highLeft + i, splitTwice);
        _mm_store_ss (highRight + i, _mm_shuffle_ps (splitTwice, splitTwice, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ss (midLeft + i, _mm_movehl_ps (splitTwice, splitTwice));
        _mm_store_ss (midRight + i, _mm_shuffle_ps (splitTwice, splitTwice, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    first.store();
    second.store();

    if constexpr (withAllPass)
        allPass.store (filterForChannel (*filters.lowAllPass, left), filterForChannel (*filters.lowAllPass, right));
}
#endif
} // namespace

void split (Crossover& filters, const juce::dsp::AudioBlock<float>& input, const juce::dsp::AudioBlock<float>& low,
            const juce::dsp::AudioBlock<float>& mid, const juce::dsp::AudioBlock<float>& high) noexcept
{
    const auto numChannels = input.getNumChannels();
    size_t channel = 0;

   #if TAMSEL_SIDE_BY_SIDE_SSE2
    const auto pairsWork = isLowOrHighPass (filters.firstLowPass) && isLowOrHighPass (filters.firstHighPass)
                        && isLowOrHighPass (filters.secondHighPass) && isLowOrHighPass (filters.secondLowPass);

    // The all-pass memory is read as two values: its coefficients must be of the second order.
    const auto withAllPass = filters.lowAllPass != nullptr;
    const auto allPassIsSecondOrder = ! withAllPass || filters.lowAllPass->state->getFilterOrder() == 2;

    if (pairsWork && allPassIsSecondOrder)
    {
        for (; channel + 1 < numChannels; channel += 2)
        {
            if (withAllPass)
                splitPair<true> (filters, input, low, mid, high, channel);
            else
                splitPair<false> (filters, input, low, mid, high, channel);
        }
    }
   #endif

    for (; channel < numChannels; ++channel)
        splitPlainly (filters, input, low, mid, high, channel);

    // The framework's block processing rounds every memory to zero within 1e-8 at the end of
    // the block (a no-op when JUCE_DSP_ENABLE_SNAP_TO_ZERO is off).
    for (auto* crossover : { &filters.firstLowPass, &filters.firstHighPass, &filters.secondHighPass, &filters.secondLowPass })
        crossover->snapToZero();

    if (filters.lowAllPass != nullptr)
        for (channel = 0; channel < numChannels; ++channel)
            filterForChannel (*filters.lowAllPass, channel).snapToZero();
}

//==============================================================================
IirFilter& filterForChannel (IirDuplicator& duplicator, size_t channel) noexcept
{
    auto& filters = duplicator.*pointerTo (DuplicatorFilters {});
    jassert (juce::isPositiveAndBelow ((int) channel, filters.size()));
    return *filters.getUnchecked ((int) channel);
}

std::array<float, 2> getMemory (IirFilter& section) noexcept
{
    const auto order = juce::jmin (checkedOrder (section), (size_t) 2);
    std::array<float, 2> memory {};
    std::copy (memoryOf (section), memoryOf (section) + order, memory.begin());
    return memory;
}

void setMemory (IirFilter& section, std::array<float, 2> memory) noexcept
{
    const auto order = juce::jmin (checkedOrder (section), (size_t) 2);
    std::copy (memory.begin(), memory.begin() + order, memoryOf (section));
}
} // namespace SideBySide
