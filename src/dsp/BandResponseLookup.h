#pragma once

/*  Lookups into the response tables (ResponseTables.h). Each is a bilinear
    interpolation over knob frequency (or Q knob) and gain magnitude, done
    entirely in single precision; the results stay normalised to 0..1.

    Inputs below the lowest axis point (30 Hz, 2500 Hz, Q 0.7) are taken as
    that point, and gain magnitudes above 12 dB as 12 dB; the knobs never go
    there, but the tables are not read outside their bounds.

    The decodings below turn the normalised fields into hertz and decibels,
    in single precision as the coefficient update forms them.
*/

/** A normalised gain field: 24·x − 12 dB. */
constexpr float bandDecibels (float x) noexcept { return 24.0f * x - 12.0f; }

/** The low section's shelf and bell, normalised as the low band table stores
    them (field order of its entries). */
struct LowBandShape
{
    float shelfFrequency;   ///< 30 + 270·x Hz
    float shelfGain;        ///< 24·x − 12 dB
    float shelfQ;           ///< x + 0.5
    float bellFrequency;    ///< 50 + 350·x Hz
    float bellGain;         ///< 24·x − 12 dB
    float bellQ;            ///< 2·x + 0.1

    static constexpr float shelfHertz (float x) noexcept { return 270.0f * x + 30.0f; }
    static constexpr float bellHertz (float x) noexcept  { return 350.0f * x + 50.0f; }
};

/** The high section's bell and shelf, normalised as the high band table
    stores them (field order of its entries). */
struct HighBandShape
{
    float bellFrequency;    ///< 330 + 15670·x Hz
    float bellGain;         ///< 24·x − 12 dB
    float bellWidth;        ///< 2·x + 0.1 octaves
    float shelfFrequency;   ///< 1000 + 22000·x Hz
    float shelfGain;        ///< 24·x − 12 dB
    float shelfQ;           ///< x + 0.5

    static constexpr float bellHertz (float x) noexcept  { return 15670.0f * x + 330.0f; }
    static constexpr float shelfHertz (float x) noexcept { return 22000.0f * x + 1000.0f; }
};

/** The low section's shape for a knob frequency of 30..300 Hz and a signed
    knob gain of −12..12 dB. For a cut both gains are mirrored around 0.5
    (0 dB); frequencies and widths are those of the lift. */
LowBandShape lookUpLowBand (float freqHz, float gainDb);

/** The high section's shape for a knob frequency of 2500..25000 Hz and a
    signed knob gain of −12..12 dB, mirrored for a cut like lookUpLowBand. */
HighBandShape lookUpHighBand (float freqHz, float gainDb);

/** The normalised effective Q of mid section band (0 low-mid, 1 mid,
    2 high-mid) for a Q knob of 0.7..5 and a knob gain of −12..12 dB. Only the
    gain's magnitude counts, so a cut is as wide as the lift. */
float lookUpMidQ (int band, float qKnob, float gainDb);
