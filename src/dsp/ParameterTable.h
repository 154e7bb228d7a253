#pragma once

#include <string_view>

/** Everything the program knows about its 25 parameters, in index order: the
    order the host addresses them by, the order of the parameter store, of
    every program slot and of the saved state's attributes.

    Each row gives what every host sees of a parameter: its name, default,
    kind and the mapping from its normalised value to what the user reads.
    The coefficient update, the host texts, the typed-value reader, the knob
    classes, the editor and the artwork generator (tools/artwork, which
    parses the rows of this file: keep one row per line) all read this
    table, so a range is changed here and nowhere else. Where the panel
    shows a parameter is the editor's (src/editor/PanelLayout.h).
*/
namespace ParameterTable
{
    enum Index
    {
        lowFreq = 0, lowGain, lowMidFreq, lowMidGain, lowMidQ,
        midFreq, midGain, midQ,
        highMidFreq, highMidGain, highMidQ,
        highFreq, highGain,
        inputGain,   // the gain at the head of the chain, named "Outgain" for hosts (see its row)
        bypass, lmfIn, mfIn, hmfIn, lphpIn, lowcutIn, lfIn, highcutIn, hfIn,
        highpassFreq, lowpassFreq,
        numParameters
    };

    /** A continuous knob value, or an on/off switch (on only at exactly 1). */
    enum class Kind { knob, onOff };

    /** The unit a value is shown in. */
    enum class Unit { none, decibel, hertz, kilohertz };

    /** How the host text computes start + span × v from the stored value
        narrowed to 32 bits: each step rounded to 32 bits, or in 64 bits.
        The value boxes always compute in 64 bits. */
    enum class Precision { single, wide };

    /** Normalised value v to the value the user reads: start + span × v. */
    struct Mapping
    {
        double start;
        double span;
        Unit unit;
        const char* suffix;     ///< appended to the number, with its own leading space
        int decimals;           ///< digits after the decimal point
        Precision precision;    ///< of the host text
    };

    struct Entry
    {
        const char* name;       ///< host name, store key, state attribute, knob property
        double defaultValue;    ///< normalised default
        Kind kind;
        Mapping mapping;
    };

    constexpr Entry entries[numParameters] =
    {
        { "LowFreq",      0.1852,              Kind::knob,  { 30.0,  270.0,  Unit::hertz,     " Hz",  1, Precision::single } },
        { "LowGain",      0.5,                 Kind::knob,  { -12.0, 24.0,   Unit::decibel,   " dB",  1, Precision::single } },
        { "LowMidFreq",   0.5,                 Kind::knob,  { 50.0,  350.0,  Unit::hertz,     " Hz",  1, Precision::single } },
        { "LowMidGain",   0.5,                 Kind::knob,  { -12.0, 24.0,   Unit::decibel,   " dB",  1, Precision::single } },
        { "LowMidQ",      0.3023,              Kind::knob,  { 0.7,   4.3,    Unit::none,      "",     1, Precision::wide   } },
        { "MidFreq",      0.5,                 Kind::knob,  { 330.0, 2170.0, Unit::hertz,     " Hz",  1, Precision::single } },
        { "MidGain",      0.5,                 Kind::knob,  { -12.0, 24.0,   Unit::decibel,   " dB",  1, Precision::single } },
        { "MidQ",         0.3023,              Kind::knob,  { 0.7,   4.3,    Unit::none,      "",     1, Precision::wide   } },
        { "HighMidFreq",  0.5,                 Kind::knob,  { 1.8,   14.2,   Unit::kilohertz, " kHz", 1, Precision::wide   } },
        { "HighMidGain",  0.5,                 Kind::knob,  { -12.0, 24.0,   Unit::decibel,   " dB",  1, Precision::single } },
        { "HighMidQ",     0.3023,              Kind::knob,  { 0.7,   4.3,    Unit::none,      "",     1, Precision::wide   } },
        { "HighFreq",     0.5,                 Kind::knob,  { 2.5,   22.5,   Unit::kilohertz, " kHz", 1, Precision::wide   } },
        { "HighGain",     0.5,                 Kind::knob,  { -12.0, 24.0,   Unit::decibel,   " dB",  1, Precision::single } },
        // The input gain: hosts and saved states have known it as "Outgain" since the first release.
        { "Outgain",      0.5,                 Kind::knob,  { -12.0, 24.0,   Unit::decibel,   " dB",  1, Precision::single } },
        { "Bypass",       0.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "LMF_In",       1.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "MF_In",        1.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "HMF_In",       1.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "LPHP_In",      0.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "Lowcut_In",    1.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "LF_In",        1.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "Highcut_In",   1.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "HF_In",        1.0,                  Kind::onOff, { 0.0,   1.0,    Unit::none,      "",     1, Precision::single } },
        { "HighpassFreq", 0.05684210526315789, Kind::knob,  { 10.0,  190.0,  Unit::hertz,     " Hz",  1, Precision::single } },
        { "LowpassFreq",  1.0,                  Kind::knob,  { 5.0,   17.0,   Unit::kilohertz, " kHz", 1, Precision::single } },
    };

    /** A switch counts as on only when its stored value is exactly 1. */
    constexpr bool isSwitchOn (double storedValue) noexcept { return storedValue == 1.0; }

    constexpr bool isKnob (int index) noexcept       { return entries[index].kind == Kind::knob; }

    /** Hertz in one of a unit (1 for anything that is not a frequency). */
    constexpr double hertzPerUnit (Unit unit) noexcept { return unit == Unit::kilohertz ? 1000.0 : 1.0; }

    /** start + span × v in 64 bits, in the parameter's own unit. */
    constexpr double physicalValue (int index, double v) noexcept
    {
        return entries[index].mapping.start + entries[index].mapping.span * v;
    }

    /** Hertz in one of the frequency unit typed after a number, given
        lower-cased without white space: "k…" (k, khz) is kilohertz, "hz…"
        hertz; 0 when the text names no frequency unit. */
    constexpr double hertzPerTypedUnit (const char* unit) noexcept
    {
        if (unit[0] == 'k')
            return 1000.0;

        return unit[0] == 'h' && unit[1] == 'z' ? 1.0 : 0.0;
    }

    /** The value a word typed for an on/off switch stands for (lower case):
        1 for "on", "true" and "yes", 0 for "off", "false" and "no", and -1
        for any other word. */
    constexpr double switchWordValue (std::string_view word) noexcept
    {
        for (const auto on : { "on", "true", "yes" })
            if (word == on)
                return 1.0;

        for (const auto off : { "off", "false", "no" })
            if (word == off)
                return 0.0;

        return -1.0;
    }

    /** start + span × v in 64 bits, in hertz: a frequency parameter's value
        as the designs take it, whatever unit the user reads it in. */
    constexpr double hertzValue (int index, double v) noexcept
    {
        const auto& m = entries[index].mapping;
        const double scale = hertzPerUnit (m.unit);
        return m.start * scale + m.span * scale * v;
    }

    /** The index of the parameter with this exact name, or -1. */
    constexpr int indexOf (const char* name) noexcept
    {
        for (int i = 0; i < numParameters; ++i)
        {
            const char* a = entries[i].name;
            const char* b = name;

            while (*a != 0 && *a == *b) { ++a; ++b; }

            if (*a == *b)
                return i;
        }

        return -1;
    }
}

/** A snapshot of all 25 stored values, widened to double, in index order. */
struct ParameterValues
{
    double values[ParameterTable::numParameters] {};

    double operator[] (int index) const noexcept { return values[index]; }
    double& operator[] (int index) noexcept      { return values[index]; }
};
