// The fit on Lumarin's own response: a reference made from a source by a
// known setting is matched again, whatever bands the setting uses; the same
// input always gives the same setting; bands and cuts that do not help stay
// out; the amount and the level do what they say; a fit told to stop stops
// at once.

#include "match/ChainPowerResponse.h"
#include "match/MatchFitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    using namespace ParameterTable;

    constexpr double rate = 48000.0;

    ParameterValues defaults()
    {
        ParameterValues v;
        for (int i = 0; i < numParameters; ++i)
            v[i] = entries[i].defaultValue;
        return v;
    }

    /** A knob set to a value in its own unit (Hz for every frequency). */
    void set (ParameterValues& v, int index, double physical)
    {
        const auto& m = entries[index].mapping;
        const double scale = hertzPerUnit (m.unit);
        v[index] = (physical / scale - m.start) / m.span;
    }

    /** Music-like: falling about 4 dB an octave, with a slow ripple, up to 0.45 × 48 kHz. */
    LongTermSpectrum musicLike (double seconds = 60.0)
    {
        LongTermSpectrum s;
        s.soundSeconds = seconds;

        for (int k = 0; k < SpectrumGrid::size; ++k)
        {
            const double f = SpectrumGrid::frequency (k);

            if (f > 0.45 * rate)
                break;

            const double db = -13.0 * std::log10 (f / 100.0) + 3.0 * std::sin (k / 9.0) - 20.0;
            s.weightedPower[(size_t) k] = std::pow (10.0, db / 10.0) * seconds;
            s.seconds[(size_t) k] = seconds;
        }

        return s;
    }

    /** The source as it sounds through a setting (and `gainDb` louder). */
    LongTermSpectrum through (const LongTermSpectrum& source, const ParameterValues& v, double gainDb = 0.0)
    {
        const ChainPowerResponse response (0, SpectrumGrid::size, rate);
        const auto active = ChainPowerResponse::activeSections (v);
        std::vector<double> section (SpectrumGrid::size), total (SpectrumGrid::size, std::pow (10.0, gainDb / 10.0));

        for (int s = 0; s < numSections; ++s)
            if ((active >> s) & 1u)
            {
                response.sectionPowerGain (s, v, section.data());

                for (int k = 0; k < SpectrumGrid::size; ++k)
                    total[(size_t) k] *= section[(size_t) k];
            }

        auto out = source;

        for (int k = 0; k < SpectrumGrid::size; ++k)
            out.weightedPower[(size_t) k] *= total[(size_t) k];

        return out;
    }

    MatchOptions at48k()
    {
        MatchOptions o;
        o.sampleRate = rate;
        return o;
    }

    struct KnownSetting
    {
        const char* what;
        std::vector<std::pair<int, double>> knobs;   ///< index, value in its own unit (Hz, dB, Q) or 1/0 for a switch
    };

    /** Between them the settings use every band, both cuts and switched-out bands. */
    const std::vector<KnownSetting> knownSettings =
    {
        { "low lift, mid dip",          { { lowFreq, 80.0 }, { lowGain, 6.0 }, { midFreq, 800.0 }, { midGain, -4.0 }, { midQ, 1.5 } } },
        { "low-mid, high-mid and high", { { lowMidFreq, 200.0 }, { lowMidGain, 5.0 }, { lowMidQ, 2.0 },
                                          { highMidFreq, 5000.0 }, { highMidGain, -6.0 }, { highMidQ, 3.0 },
                                          { highFreq, 10000.0 }, { highGain, 4.0 } } },
        { "low cut and high cut",       { { lphpIn, 1.0 }, { highpassFreq, 80.0 }, { lowpassFreq, 9000.0 },
                                          { highFreq, 6000.0 }, { highGain, -5.0 }, { lowFreq, 150.0 }, { lowGain, -3.0 } } },
        { "low cut only, sections out", { { lphpIn, 1.0 }, { highcutIn, 0.0 }, { highpassFreq, 120.0 }, { lmfIn, 0.0 }, { hfIn, 0.0 },
                                          { midFreq, 2000.0 }, { midGain, 3.0 }, { midQ, 0.8 } } },
        { "all five bands",             { { lowFreq, 60.0 }, { lowGain, -4.0 }, { lowMidFreq, 300.0 }, { lowMidGain, 3.0 }, { lowMidQ, 1.0 },
                                          { midFreq, 1500.0 }, { midGain, -5.0 }, { midQ, 3.0 },
                                          { highMidFreq, 3000.0 }, { highMidGain, 4.0 }, { highMidQ, 1.2 },
                                          { highFreq, 12000.0 }, { highGain, 6.0 } } },
        // Knobs at the ends of their ranges: the fit reaches the edge and stays within it.
        { "gains and Q at their limits", { { lowFreq, 100.0 }, { lowGain, 12.0 }, { lowMidFreq, 250.0 }, { lowMidGain, -12.0 }, { lowMidQ, 5.0 },
                                           { highMidFreq, 4000.0 }, { highMidGain, -12.0 }, { highMidQ, 0.7 }, { highFreq, 22500.0 }, { highGain, 12.0 } } },
    };

    ParameterValues settingOf (const KnownSetting& k)
    {
        auto v = defaults();

        for (const auto& [index, value] : k.knobs)
        {
            if (isKnob (index))
                set (v, index, value);
            else
                v[index] = value;
        }

        return v;
    }

    bool isOn (const ParameterValues& v, int sw)   { return isSwitchOn (v[sw]); }
}

TEST (MatchFitter, FindsAKnownSettingAgain)
{
    const auto source = musicLike();

    for (const auto& known : knownSettings)
    {
        SCOPED_TRACE (known.what);
        const auto reference = through (source, settingOf (known), 3.0);
        const auto result = MatchFitter::fit (source, reference, at48k());

        // Within the 0.1 dB that the tool promises for a rendered self-match.
        EXPECT_GT (result.errorBeforeDb, 1.0);
        EXPECT_LT (result.errorAfterDb, 0.1);

        // The fitted setting, applied to the source, measures as the reference does.
        EXPECT_NEAR (MatchFitter::measureError (through (source, result.settings), reference, at48k()).errorDb, result.errorAfterDb, 1.0e-6);

        for (int i = 0; i < numParameters; ++i)
            EXPECT_TRUE (result.settings[i] >= 0.0 && result.settings[i] <= 1.0) << entries[i].name;
    }
}

TEST (MatchFitter, TheSameInputGivesTheSameSetting)
{
    const auto source = musicLike();
    const auto reference = through (source, settingOf (knownSettings.back()));
    const auto first = MatchFitter::fit (source, reference, at48k());
    const auto second = MatchFitter::fit (source, reference, at48k());

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (first.settings[i], second.settings[i]) << entries[i].name;

    EXPECT_EQ (first.errorAfterDb, second.errorAfterDb);
}

TEST (MatchFitter, BandsAndCutsThatDoNotHelpStayOut)
{
    const auto source = musicLike();

    // Nothing to do: every band out, no cut, no error.
    const auto same = MatchFitter::fit (source, source, at48k());
    EXPECT_NEAR (same.errorAfterDb, 0.0, 1.0e-9);

    for (const int sw : { lfIn, lmfIn, mfIn, hmfIn, hfIn, lphpIn })
        EXPECT_FALSE (isOn (same.settings, sw)) << entries[sw].name;

    // One mid bell: the fit needs no cut and no other band to make it.
    auto v = defaults();
    set (v, midFreq, 1000.0), set (v, midGain, 6.0);
    const auto one = MatchFitter::fit (source, through (source, v), at48k());
    EXPECT_LT (one.errorAfterDb, 0.05);
    EXPECT_FALSE (isOn (one.settings, lphpIn));

    int bandsIn = 0;
    for (const int sw : { lfIn, lmfIn, mfIn, hmfIn, hfIn })
        bandsIn += isOn (one.settings, sw) ? 1 : 0;

    EXPECT_LE (bandsIn, 2);
}

TEST (MatchFitter, AmountScalesTheCorrectionAndLevelSetsTheHeadGain)
{
    const auto source = musicLike();
    auto v = defaults();
    set (v, lowFreq, 100.0), set (v, lowGain, 8.0);
    const auto reference = through (source, v, -4.0);

    // Amount 0: nothing changes.
    auto none = at48k();
    none.amount = 0.0;
    const auto untouched = MatchFitter::fit (source, reference, none);
    EXPECT_NEAR (untouched.errorAfterDb, untouched.errorBeforeDb, 1.0e-9);

    // Half: the error lands near half of what it was.
    auto half = at48k();
    half.amount = 0.5;
    const auto halfway = MatchFitter::fit (source, reference, half);
    EXPECT_NEAR (halfway.errorAfterDb, 0.5 * halfway.errorBeforeDb, 0.1 * halfway.errorBeforeDb);

    // The level is reported, and reaches Outgain only when asked.
    const auto full = MatchFitter::fit (source, reference, at48k());
    EXPECT_NEAR (full.levelDb, -4.0, 0.1);
    EXPECT_EQ (full.settings[inputGain], entries[inputGain].defaultValue);

    auto level = at48k();
    level.applyLevel = true;
    EXPECT_NEAR (physicalValue (inputGain, MatchFitter::fit (source, reference, level).settings[inputGain]), -4.0, 0.1);
}

TEST (MatchFitter, ARangeWithoutSoundInBothIsRefused)
{
    const auto source = musicLike();
    auto o = at48k();
    o.lowHz = 22000.0, o.highHz = 24000.0;   // above what a 48 kHz file holds
    EXPECT_THROW (MatchFitter::fit (source, source, o), std::invalid_argument);
    EXPECT_THROW (MatchFitter::measureError (source, source, o), std::invalid_argument);
}

TEST (MatchFitter, StopsAtTheFirstTrialAfterBeingToldAndOtherwiseFitsAsWithoutAStop)
{
    const auto source = musicLike();
    const auto reference = through (source, settingOf (knownSettings.back()));
    const auto plain = MatchFitter::fit (source, reference, at48k());

    // Asked, never stopping: the same setting, and asked all along the fit.
    int asked = 0;
    const auto watched = MatchFitter::fit (source, reference, at48k(), [&] { ++asked; return false; });

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (watched.settings[i], plain.settings[i]) << entries[i].name;

    EXPECT_EQ (watched.errorAfterDb, plain.errorAfterDb);
    ASSERT_GT (asked, 1000);

    // Told to stop at the first trial, halfway and at the last: no result,
    // and not asked again once told (nothing more was tried).
    for (const int stopAt : { 1, asked / 2, asked })
    {
        SCOPED_TRACE (stopAt);
        int askedHere = 0;
        EXPECT_THROW (MatchFitter::fit (source, reference, at48k(), [&] { return ++askedHere >= stopAt; }), MatchFitter::Cancelled);
        EXPECT_EQ (askedHere, stopAt);
    }
}
