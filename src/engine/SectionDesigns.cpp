#include "SectionDesigns.h"

#include "dsp/BandResponseLookup.h"
#include "dsp/BellDesign.h"
#include "dsp/ShelfAndPassDesigns.h"

#include <cmath>

namespace
{
    using namespace ParameterTable;

    // The omega formulas of the bells use this short value of pi.
    constexpr double shortPi = 3.1415927;

    // The rate at which every design frequency is known to stay below Nyquist.
    constexpr double safeRate = 44100.0;

    // Highest design frequencies at the safe rate: the low-pass knob's top,
    // and the high-mid bell knob's top (the highest bell the program designs).
    constexpr double passLimitAtSafeRate = hertzValue (lowpassFreq, 1.0);
    constexpr double bellLimitAtSafeRate = hertzValue (highMidFreq, 1.0);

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

    /** A knob's value as the user reads it, narrowed to single. */
    float knobValue (const ParameterValues& v, int index) { return (float) physicalValue (index, v[index]); }

    /** The three knobs of a mid bell: its band in the mid Q table, frequency,
        gain and Q. */
    struct MidBand
    {
        int band, freq, gain, q;
    };

    BiquadCoefficients midBellDesign (const MidBand& m, const ParameterValues& v, double fs)
    {
        const auto gain  = knobValue (v, m.gain);
        const auto qKnob = knobValue (v, m.q);
        const auto x = lookUpMidQ (m.band, qKnob, gain);

        if (! (std::abs ((double) gain) > bellGainThreshold))
            return identitySection();

        const auto q = (float) ((double) (3.0f * x) + 0.1);
        const double f = limitFrequency (hertzValue (m.freq, v[m.freq]), bellLimitAtSafeRate, fs);
        const auto omega = (float) (f * 2.0 * shortPi / fs);
        return designBell (gain, omega, q);
    }

    LowBandShape lowBand (const ParameterValues& v)
    {
        return lookUpLowBand ((float) hertzValue (lowFreq, v[lowFreq]), knobValue (v, lowGain));
    }

    HighBandShape highBand (const ParameterValues& v)
    {
        return lookUpHighBand ((float) hertzValue (highFreq, v[highFreq]), knobValue (v, highGain));
    }
}

BiquadCoefficients designHighPassSection (const ParameterValues& v, double fs)
{
    const double f = hertzValue (highpassFreq, v[highpassFreq]);
    return designHighPass (limitFrequency (f, passLimitAtSafeRate, fs), fs);
}

BiquadCoefficients designLowShelfSection (const ParameterValues& v, double fs)
{
    const auto e = lowBand (v);
    const float shelfFreq = limitFrequency (LowBandShape::shelfHertz (e.shelfFrequency), passLimitAtSafeRate, fs);
    const float shelfGain = bandDecibels (e.shelfGain);
    const float shelfQ    = e.shelfQ + 0.5f;
    return designLowShelf (shelfFreq, shelfGain, shelfQ, fs);
}

BiquadCoefficients designLowBellSection (const ParameterValues& v, double fs)
{
    const auto e = lowBand (v);
    const float bellGain = bandDecibels (e.bellGain);

    if (! (std::abs ((double) bellGain) > bellGainThreshold))
        return identitySection();

    const float bellFreq = limitFrequency (LowBandShape::bellHertz (e.bellFrequency), bellLimitAtSafeRate, fs);
    const auto omega = (float) ((double) (2.0f * bellFreq) * shortPi / fs);
    const auto q = (float) ((double) (2.0f * e.bellQ) + 0.1);
    return designBell (bellGain, omega, q);
}

BiquadCoefficients designLowPassSection (const ParameterValues& v, double fs)
{
    const double f = hertzValue (lowpassFreq, v[lowpassFreq]);
    return designLowPass (limitFrequency (f, passLimitAtSafeRate, fs), fs);
}

BiquadCoefficients designHighShelfSection (const ParameterValues& v, double fs)
{
    const auto e = highBand (v);
    const float shelfFreq = limitFrequency (HighBandShape::shelfHertz (e.shelfFrequency), passLimitAtSafeRate, fs);
    const float shelfGain = bandDecibels (e.shelfGain);
    const float shelfQ    = e.shelfQ + 0.5f;
    return designHighShelf (shelfFreq, shelfGain, shelfQ, fs);
}

BiquadCoefficients designHighBellSection (const ParameterValues& v, double fs)
{
    const auto e = highBand (v);
    const float bellFreq = limitFrequency (HighBandShape::bellHertz (e.bellFrequency), bellLimitAtSafeRate, fs);
    const float bellGain = bandDecibels (e.bellGain);
    const auto bandwidth = (double) (float) ((double) (2.0f * e.bellWidth) + 0.1);
    return designPeakingOctaves (bellFreq, bellGain, bandwidth, fs);
}

BiquadCoefficients designLowMidBellSection (const ParameterValues& v, double fs)
{
    return midBellDesign ({ 0, lowMidFreq, lowMidGain, lowMidQ }, v, fs);
}

BiquadCoefficients designMidBellSection (const ParameterValues& v, double fs)
{
    return midBellDesign ({ 1, midFreq, midGain, midQ }, v, fs);
}

BiquadCoefficients designHighMidBellSection (const ParameterValues& v, double fs)
{
    return midBellDesign ({ 2, highMidFreq, highMidGain, highMidQ }, v, fs);
}
