#include "CoefficientDesign.h"

#include "dsp/BandResponseLookup.h"
#include "dsp/BellDesign.h"
#include "dsp/ShelfAndPassDesigns.h"

#include <cmath>

namespace
{
    using namespace ParameterTable;

    // The coefficient update's omega formulas use this short value of pi.
    constexpr double shortPi = 3.1415927;

    // The rate at which every design frequency is known to stay below Nyquist.
    constexpr double safeRate = 44100.0;

    // Highest design frequencies at the safe rate: the low-pass top, and the
    // high-mid bell top (the highest bell the program designs).
    constexpr double passLimitAtSafeRate = 22000.0;
    constexpr double bellLimitAtSafeRate = 16000.0;

    /** Below the safe rate, keeps a design frequency at the fraction of the
        rate that the same limit has at 44.1 kHz; above it, leaves it alone. */
    double limitFrequency (double frequencyHz, double limitAtSafeRate, double fs) noexcept
    {
        if (fs >= safeRate)
            return frequencyHz;

        const auto limit = limitAtSafeRate * (fs / safeRate);
        return frequencyHz < limit ? frequencyHz : limit;
    }

    float limitFrequency (float frequencyHz, double limitAtSafeRate, double fs) noexcept
    {
        return fs >= safeRate ? frequencyHz
                              : (float) limitFrequency ((double) frequencyHz, limitAtSafeRate, fs);
    }

    /** Gains within this many dB of zero get the identity instead of a bell,
        whose design divides by zero at 0 dB. */
    constexpr double bellGainThreshold = 0.01;

    /** The three knobs of a mid bell. */
    struct MidBand
    {
        int freq, gain, q;
    };

    constexpr MidBand midBands[3] =
    {
        { lowMidFreq,  lowMidGain,  lowMidQ  },
        { midFreq,     midGain,     midQ     },
        { highMidFreq, highMidGain, highMidQ },
    };

    // Every knob value below is start + span × v from the parameter table.
    float knobGain (const ParameterValues& v, int index) { return (float) physicalValue (index, v[index]); }

}

namespace
{
    BiquadCoefficients highPassDesign (const ParameterValues& v, double fs)
    {
        const double f = hertzValue (highpassFreq, v[highpassFreq]);
        return designHighPass (limitFrequency (f, passLimitAtSafeRate, fs), fs);
    }

    LowBandShape lowBand (const ParameterValues& v)
    {
        return lookUpLowBand ((float) hertzValue (lowFreq, v[lowFreq]), knobGain (v, lowGain));
    }

    BiquadCoefficients lowShelfDesign (const ParameterValues& v, double fs)
    {
        const auto e = lowBand (v);
        const float shelfFreq = limitFrequency (270.0f * e.shelfFrequency + 30.0f, passLimitAtSafeRate, fs);
        const float shelfGain = 24.0f * e.shelfGain - 12.0f;
        const float shelfQ    = e.shelfQ + 0.5f;
        return designLowShelf (shelfFreq, shelfGain, shelfQ, fs);
    }

    BiquadCoefficients lowBellDesign (const ParameterValues& v, double fs)
    {
        const auto e = lowBand (v);
        const float bellGain = 24.0f * e.bellGain - 12.0f;

        if (! (std::abs ((double) bellGain) > bellGainThreshold))
            return identitySection();

        const float bellFreq = limitFrequency (350.0f * e.bellFrequency + 50.0f, bellLimitAtSafeRate, fs);
        const auto omega = (float) ((double) (2.0f * bellFreq) * shortPi / fs);
        const auto q = (float) ((double) (2.0f * e.bellQ) + 0.1);
        return designBell (bellGain, omega, q);
    }

    /** One of the three mid bells, its Q from the mid Q table. */
    BiquadCoefficients midBellDesign (int band, const ParameterValues& v, double fs)
    {
        const auto& m = midBands[band];
        const auto gain  = knobGain (v, m.gain);
        const auto qKnob = (float) physicalValue (m.q, v[m.q]);
        const auto x = lookUpMidQ (band, qKnob, gain);

        if (! (std::abs ((double) gain) > bellGainThreshold))
            return identitySection();

        const auto q = (float) ((double) (3.0f * x) + 0.1);
        const double f = limitFrequency (hertzValue (m.freq, v[m.freq]), bellLimitAtSafeRate, fs);
        const auto omega = (float) (f * 2.0 * shortPi / fs);
        return designBell (gain, omega, q);
    }

    HighBandShape highBand (const ParameterValues& v)
    {
        return lookUpHighBand ((float) hertzValue (highFreq, v[highFreq]), knobGain (v, highGain));
    }

    BiquadCoefficients highBellDesign (const ParameterValues& v, double fs)
    {
        const auto e = highBand (v);
        const float bellFreq = limitFrequency (15670.0f * e.bellFrequency + 330.0f, bellLimitAtSafeRate, fs);
        const float bellGain = 24.0f * e.bellGain - 12.0f;
        const auto bandwidth = (double) (float) ((double) (2.0f * e.bellWidth) + 0.1);
        return designPeakingOctaves (bellFreq, bellGain, bandwidth, fs);
    }

    BiquadCoefficients highShelfDesign (const ParameterValues& v, double fs)
    {
        const auto e = highBand (v);
        const float shelfFreq = limitFrequency (22000.0f * e.shelfFrequency + 1000.0f, passLimitAtSafeRate, fs);
        const float shelfGain = 24.0f * e.shelfGain - 12.0f;
        const float shelfQ    = e.shelfQ + 0.5f;
        return designHighShelf (shelfFreq, shelfGain, shelfQ, fs);
    }

    BiquadCoefficients lowPassDesign (const ParameterValues& v, double fs)
    {
        const double f = hertzValue (lowpassFreq, v[lowpassFreq]);
        return designLowPass (limitFrequency (f, passLimitAtSafeRate, fs), fs);
    }

    constexpr SectionMask bit (int section) { return (SectionMask) (1u << section); }
}

BiquadCoefficients designSection (int section, const ParameterValues& v, float sampleRate)
{
    const double fs = (double) sampleRate;

    switch (section)
    {
        case highPassSection:    return highPassDesign (v, fs);
        case lowShelfSection:    return lowShelfDesign (v, fs);
        case lowBellSection:     return lowBellDesign (v, fs);
        case lowPassSection:     return lowPassDesign (v, fs);
        case highShelfSection:   return highShelfDesign (v, fs);
        case highBellSection:    return highBellDesign (v, fs);
        case lowMidBellSection:  return midBellDesign (0, v, fs);
        case midBellSection:     return midBellDesign (1, v, fs);
        case highMidBellSection: return midBellDesign (2, v, fs);
        default:                 return identitySection();
    }
}

SectionMask sectionsReading (int parameter) noexcept
{
    switch (parameter)
    {
        case highpassFreq:  return bit (highPassSection);
        case lowFreq:
        case lowGain:       return bit (lowShelfSection) | bit (lowBellSection);
        case lowMidFreq:
        case lowMidGain:
        case lowMidQ:       return bit (lowMidBellSection);
        case midFreq:
        case midGain:
        case midQ:          return bit (midBellSection);
        case highMidFreq:
        case highMidGain:
        case highMidQ:      return bit (highMidBellSection);
        case highFreq:
        case highGain:      return bit (highBellSection) | bit (highShelfSection);
        case lowpassFreq:   return bit (lowPassSection);
        default:            return 0;
    }
}

float designOutputGain (const ParameterValues& v)
{
    // 10^(dB / 20), with the decibels' start and span divided by 20 first.
    const auto& m = entries[outgain].mapping;
    return (float) std::pow (10.0, m.span / 20.0 * v[outgain] + m.start / 20.0);
}

void designSwitches (const ParameterValues& v, ChainSettings& s)
{
    s.allpassCoefficient = fixedAllpassCoefficient;

    s.bypassed      = isSwitchOn (v[bypass]);
    s.lowMidOn      = isSwitchOn (v[lmfIn]);
    s.midOn         = isSwitchOn (v[mfIn]);
    s.highMidOn     = isSwitchOn (v[hmfIn]);
    s.passFiltersOn = isSwitchOn (v[lphpIn]);
    s.lowOn         = isSwitchOn (v[lfIn]);
    s.highOn        = isSwitchOn (v[hfIn]);
    s.lowCutOn      = isSwitchOn (v[lowcutIn]);
    s.highCutOn     = isSwitchOn (v[highcutIn]);
}

ChainSettings designChain (const ParameterValues& v, float sampleRate)
{
    ChainSettings s;

    for (int section = 0; section < numSections; ++section)
        s.sections[section] = designSection (section, v, sampleRate);

    s.outputGain = designOutputGain (v);
    designSwitches (v, s);
    return s;
}
