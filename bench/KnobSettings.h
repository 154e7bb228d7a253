#pragma once

#include <dsp/ParameterTable.h>

#include <initializer_list>

/** Knob settings the benchmarks run the equaliser at, as normalised values
    in parameter index order: every section switched in and designed (no 0 dB
    bell left as the identity). */
namespace KnobSettings
{
    using namespace ParameterTable;

    inline ParameterValues withAllSectionsIn (ParameterValues v)
    {
        for (const int s : { lmfIn, mfIn, hmfIn, lphpIn, lowcutIn, lfIn, highcutIn, hfIn })
            v[s] = 1.0;

        v[bypass] = 0.0;
        return v;
    }

    /** A typical mix setting: moderate lifts and cuts across the band. */
    inline ParameterValues typical()
    {
        ParameterValues v;
        const double knobs[] = {
            0.30, 0.70,               // low: 111 Hz, +4.8 dB
            0.40, 0.35, 0.40,         // low-mid: 190 Hz, -3.6 dB
            0.50, 0.62, 0.30,         // mid: 1415 Hz, +2.9 dB
            0.45, 0.70, 0.50,         // high-mid: 8190 Hz, +4.8 dB
            0.40, 0.65,               // high: 11.5 kHz knob, +3.6 dB
            0.50,                     // input gain 0 dB
        };

        for (int i = 0; i <= inputGain; ++i)
            v[i] = knobs[i];

        v[highpassFreq] = 0.10;       // 29 Hz
        v[lowpassFreq] = 0.80;        // 18.6 kHz
        return withAllSectionsIn (v);
    }

    /** The ends of the ranges: lowest corners, full lifts, narrowest bells,
        so the poles sit closest to the unit circle (slowest decay). */
    inline ParameterValues extreme()
    {
        ParameterValues v;

        for (int i = 0; i <= inputGain; ++i)
            v[i] = 0.0;

        for (const int g : { lowGain, lowMidGain, midGain, highMidGain, highGain })
            v[g] = 1.0;

        for (const int q : { lowMidQ, midQ, highMidQ })
            v[q] = 1.0;

        v[inputGain] = 1.0;
        v[highpassFreq] = 0.0;
        v[lowpassFreq] = 0.0;
        return withAllSectionsIn (v);
    }
}
