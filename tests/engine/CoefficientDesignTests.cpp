// The coefficient update's design step: which section gets which design from
// which knobs, the bell threshold, the switch rule, and stability at every
// sample rate a host may run.

#include <engine/CoefficientDesign.h>

#include <dsp/BellDesign.h>
#include <dsp/FrequencyResponse.h>
#include <dsp/ShelfAndPassDesigns.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    using namespace ParameterTable;

    ParameterValues defaults()
    {
        ParameterValues v;
        for (int i = 0; i < numParameters; ++i)
            v[i] = entries[i].defaultValue;
        return v;
    }

    ParameterValues withAllGainsAt (double value)
    {
        auto v = defaults();
        for (const int g : { lowGain, lowMidGain, midGain, highMidGain, highGain })
            v[g] = value;
        return v;
    }

    /** Log-spaced probe frequencies up to just below Nyquist. */
    std::vector<double> probes (double fs)
    {
        std::vector<double> omegas;
        for (double f = 10.0; f < 0.499 * fs; f *= 1.15)
            omegas.push_back (omegaOf (f, fs));
        return omegas;
    }

    /** Poles of 1 + a1 z⁻¹ + a2 z⁻² strictly inside the unit circle. */
    bool isStable (const BiquadCoefficients& c)
    {
        return std::abs (c.a2) < 1.0 && std::abs (c.a1) < 1.0 + c.a2;
    }

    bool isFinite (const BiquadCoefficients& c)
    {
        return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2)
            && std::isfinite (c.a1) && std::isfinite (c.a2);
    }
}

TEST (CoefficientDesign, AtZeroDbOnlyThePassFiltersShapeTheSound)
{
    const auto s = designChain (withAllGainsAt (0.5), 48000.0f);

    for (const int bell : { lowBellSection, lowMidBellSection, midBellSection, highMidBellSection })
        EXPECT_EQ (s.sections[bell], identitySection()) << bell;

    for (const double omega : probes (48000.0))
    {
        for (const int k : { lowShelfSection, highShelfSection, highBellSection })
            EXPECT_NEAR (magnitudeAt (s.sections[k], omega), 1.0, 1.0e-12) << k;
    }

    // The pass filters do: high-pass well below its 20.8 Hz corner, low-pass near Nyquist.
    EXPECT_LT (magnitudeAt (s.sections[highPassSection], omegaOf (5.0, 48000.0)), 0.1);
    EXPECT_LT (magnitudeAt (s.sections[lowPassSection], omegaOf (23900.0, 48000.0)), 0.1);
}

TEST (CoefficientDesign, BellsBelowAHundredthOfADbAreTheIdentity)
{
    struct Case { double gainDb; bool designed; };

    // The knob value that the mapping 24·v − 12 turns into these gains.
    const Case cases[] = { { 0.01, false }, { -0.01, false }, { 0.005, false }, { 0.0101, true }, { -0.0101, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gainDb);
        auto v = defaults();
        v[midGain] = (c.gainDb + 12.0) / 24.0;
        v[lowGain] = (c.gainDb + 12.0) / 24.0;
        const auto s = designChain (v, 44100.0f);

        EXPECT_EQ (s.sections[midBellSection] != identitySection(), c.designed);
    }
}

TEST (CoefficientDesign, AMidCutIsTheExactReciprocalOfTheLift)
{
    auto lift = defaults();
    auto cut = defaults();
    lift[midGain] = 0.75;   // +6 dB
    cut[midGain] = 0.25;    // −6 dB

    const auto up = designChain (lift, 44100.0f).sections[midBellSection];
    const auto down = designChain (cut, 44100.0f).sections[midBellSection];

    EXPECT_NEAR (magnitudeDbAt (up, omegaOf (1415.0, 44100.0)), 6.0, 1.0e-3);

    for (const double omega : probes (44100.0))
        EXPECT_NEAR (magnitudeAt (up, omega) * magnitudeAt (down, omega), 1.0, 1.0e-9);
}

// The sections sit where the parameter table puts the knobs, across each
// knob's travel, so a range changed in the table changes the sound with it.
TEST (CoefficientDesign, FrequencyKnobsPlaceTheirSectionsWhereTheTableSays)
{
    struct Bell { int freq, gain; int section; };

    const Bell bells[] =
    {
        { lowMidFreq,  lowMidGain,  lowMidBellSection  },
        { midFreq,     midGain,     midBellSection     },
        { highMidFreq, highMidGain, highMidBellSection },
    };

    for (const double knob : { 0.0, 0.3, 1.0 })
    {
        for (const auto& b : bells)
        {
            auto v = defaults();
            v[b.freq] = knob;
            v[b.gain] = 1.0;   // +12 dB
            const auto bell = designChain (v, 96000.0f).sections[b.section];
            const double centreHz = hertzValue (b.freq, knob);

            // Exactly the knob gain at the knob frequency (up to the single-precision omega).
            EXPECT_NEAR (magnitudeDbAt (bell, omegaOf (centreHz, 96000.0)), 12.0, 1.0e-3) << b.section << " at " << knob;
            EXPECT_LT (magnitudeDbAt (bell, omegaOf (centreHz * 4.0, 96000.0)), 6.0);
        }

        auto v = defaults();
        v[highpassFreq] = knob;
        v[lowpassFreq] = knob;
        const auto s = designChain (v, 96000.0f);
        EXPECT_EQ (s.sections[highPassSection], designHighPass (hertzValue (highpassFreq, knob), 96000.0));
        EXPECT_EQ (s.sections[lowPassSection], designLowPass (hertzValue (lowpassFreq, knob), 96000.0));
    }

    // The input gain follows Outgain's decibels.
    for (const double knob : { 0.0, 0.25, 1.0 })
    {
        auto v = defaults();
        v[inputGain] = knob;
        EXPECT_NEAR (20.0 * std::log10 ((double) designChain (v, 48000.0f).inputGain), physicalValue (inputGain, knob), 1.0e-5);
    }
}

TEST (CoefficientDesign, TheSwitchRuleAndTheInputGain)
{
    auto v = defaults();
    v[lfIn] = 0.999;
    v[hfIn] = 1.0;
    v[bypass] = 0.5;
    v[inputGain] = 0.0;
    const auto s = designChain (v, 44100.0f);

    // LF_In at 0.999 is off, LPHP_In is off by default: neither the low
    // section nor the pass filters run.
    EXPECT_EQ (s.switchedIn, (1u << highShelfSection) | (1u << highBellSection) | (1u << lowMidBellSection)
                                 | (1u << midBellSection) | (1u << highMidBellSection));
    EXPECT_FALSE (s.bypassed);
    EXPECT_FLOAT_EQ (s.inputGain, 0.25118864f);
    EXPECT_EQ (s.allpassCoefficient, -0.7995827f);
}

// The routing of the audio callback, written out here on its own: the
// pass filters need LPHP_In and their own cut switch, each other section its
// band's switch.
TEST (CoefficientDesign, EachSectionRunsExactlyWhenItsSwitchesAreOn)
{
    const int sectionSwitches[] = { lphpIn, lowcutIn, highcutIn, lfIn, hfIn, lmfIn, mfIn, hmfIn };
    constexpr int numSwitches = (int) (sizeof (sectionSwitches) / sizeof (sectionSwitches[0]));

    for (int combination = 0; combination < (1 << numSwitches); ++combination)
    {
        auto v = defaults();
        const auto on = [&] (int parameter) { return v[parameter] == 1.0; };

        for (int i = 0; i < numSwitches; ++i)
            v[sectionSwitches[i]] = ((combination >> i) & 1) != 0 ? 1.0 : 0.0;

        const bool expected[numSections] = {
            /* highPass    */ on (lphpIn) && on (lowcutIn),
            /* lowShelf    */ on (lfIn),
            /* lowBell     */ on (lfIn),
            /* lowPass     */ on (lphpIn) && on (highcutIn),
            /* highShelf   */ on (hfIn),
            /* highBell    */ on (hfIn),
            /* lowMidBell  */ on (lmfIn),
            /* midBell     */ on (mfIn),
            /* highMidBell */ on (hmfIn),
        };

        const auto s = designChain (v, 44100.0f);

        for (int section = 0; section < numSections; ++section)
            EXPECT_EQ (s.isSectionOn (section), expected[section])
                << "section " << section << ", switches " << combination;
    }
}

TEST (CoefficientDesign, NothingIsLimitedAtCdRateAndAbove)
{
    auto v = defaults();
    v[lowpassFreq] = 1.0;   // 22 kHz
    v[highMidFreq] = 1.0;   // 16 kHz
    v[highMidGain] = 1.0;

    for (const float fs : { 44100.0f, 48000.0f, 96000.0f })
    {
        const auto s = designChain (v, fs);
        EXPECT_EQ (s.sections[lowPassSection], designLowPass (22000.0, fs));

        const auto omega = (float) (16000.0 * 2.0 * 3.1415927 / (double) fs);
        const auto x = s.sections[highMidBellSection];
        EXPECT_NEAR (magnitudeDbAt (x, omegaOf (16000.0, fs)), 12.0, 1.0e-3);
    }
}

TEST (CoefficientDesign, EverySectionIsStableAndFiniteAtEveryRateAndSetting)
{
    const float rates[] = { 8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f,
                            48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 384000.0f };

    std::mt19937 generator (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    std::vector<ParameterValues> settings;

    // The corners of the knob ranges, then random settings in between.
    for (const double corner : { 0.0, 1.0 })
    {
        auto v = defaults();
        for (int i = 0; i < numParameters; ++i)
            if (i < inputGain || i == highpassFreq || i == lowpassFreq)
                v[i] = corner;
        settings.push_back (v);
    }

    for (int n = 0; n < 400; ++n)
    {
        auto v = defaults();
        for (int i = 0; i < numParameters; ++i)
            if (i < inputGain || i == highpassFreq || i == lowpassFreq)
                v[i] = unit (generator);
        settings.push_back (v);
    }

    for (const auto fs : rates)
        for (const auto& v : settings)
        {
            const auto s = designChain (v, fs);

            for (int k = 0; k < numSections; ++k)
            {
                ASSERT_TRUE (isFinite (s.sections[k])) << "rate " << fs << " section " << k;
                ASSERT_TRUE (isStable (s.sections[k])) << "rate " << fs << " section " << k;
            }
        }
}

TEST (CoefficientDesign, LowRatesKeepTheTopSectionsBelowNyquist)
{
    auto v = defaults();
    v[lowpassFreq] = 1.0;
    v[highMidFreq] = 1.0;
    v[highMidGain] = 1.0;

    const auto s = designChain (v, 32000.0f);

    // The low-pass still passes the low band and cuts towards Nyquist.
    EXPECT_NEAR (magnitudeAt (s.sections[lowPassSection], omegaOf (100.0, 32000.0)), 1.0, 1.0e-3);
    EXPECT_LT (magnitudeAt (s.sections[lowPassSection], omegaOf (15990.0, 32000.0)), 0.1);

    // The high-mid bell still lifts, below Nyquist.
    EXPECT_GT (magnitudeDbAt (s.sections[highMidBellSection], omegaOf (11000.0, 32000.0)), 9.0);
}

// The update redesigns only the sections a changed parameter reaches: a
// section left out of a parameter's set must not depend on it, and one in the
// set must (or the update would leave a stale section behind, or skip one).
TEST (CoefficientDesign, EachParameterReachesExactlyTheSectionsItIsSaidTo)
{
    std::mt19937 generator (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (int parameter = 0; parameter < numParameters; ++parameter)
    {
        const SectionMask reached = sectionsReading (parameter);
        SectionMask seenChanging = 0;

        for (int n = 0; n < 40; ++n)
        {
            auto v = defaults();
            for (int i = 0; i < inputGain; ++i)
                v[i] = unit (generator);

            auto w = v;
            w[parameter] = unit (generator);

            const auto before = designChain (v, 48000.0f);
            const auto after = designChain (w, 48000.0f);

            for (int s = 0; s < numSections; ++s)
            {
                if (before.sections[s] != after.sections[s])
                    seenChanging |= 1u << s;

                EXPECT_EQ (designSection (s, w, 48000.0f), after.sections[s]);
            }
        }

        EXPECT_EQ (seenChanging & ~reached, 0u) << "parameter " << parameter << " reaches an unlisted section";
        EXPECT_EQ (seenChanging, reached) << "parameter " << parameter << " listed for a section it never changes";
    }
}

// The same for the input gain and the switches: the update redoes them only
// when Outgain or a switch changed.
TEST (CoefficientDesign, OnlyOutgainReachesTheGainAndOnlySwitchesReachTheFlags)
{
    // Every switch on but Bypass, so that each switch alone changes what runs.
    auto allOn = defaults();

    for (int i = 0; i < numParameters; ++i)
        if (! isKnob (i) && i != bypass)
            allOn[i] = 1.0;

    const auto base = designChain (allOn, 44100.0f);

    for (int parameter = 0; parameter < numParameters; ++parameter)
    {
        auto v = allOn;
        v[parameter] = v[parameter] == 1.0 ? 0.0 : 1.0;   // flips a switch, moves a knob
        const auto s = designChain (v, 44100.0f);

        const bool flagsDiffer = s.bypassed != base.bypassed || s.switchedIn != base.switchedIn;

        EXPECT_EQ (flagsDiffer, (switchParameters & (1u << parameter)) != 0) << "parameter " << parameter;
        EXPECT_EQ (s.inputGain != base.inputGain, parameter == inputGain) << "parameter " << parameter;
        EXPECT_EQ (designInputGain (v), s.inputGain);
    }
}
