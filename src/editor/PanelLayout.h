#pragma once

#include "dsp/ParameterTable.h"

/** The panel's own geometry: its size, the value box that sits under every
    knob, the version text, and where each control sits.

    The artwork generator (tools/artwork) reads these constants and the rows
    of `controls` too: keep one per line.
*/
namespace PanelLayout
{
    constexpr int width  = 1024;
    constexpr int height = 209;

    /** Value box under every knob: 50 × 11, at row 68 of the knob. */
    constexpr int valueBoxWidth  = 50;
    constexpr int valueBoxHeight = 11;
    constexpr int valueBoxTop    = 68;

    /** The version text, on the plate at the bottom left of the panel. */
    constexpr int versionX = 9;
    constexpr int versionY = 189;
    constexpr int versionW = 50;
    constexpr int versionH = 12;

    /** The knob class (src/controls) that shows a parameter. */
    enum class KnobClass { none, gain, lowFreq, lowMidFreq, midFreq, highMidFreq, highFreq, width };

    /** One control on the 1024 × 209 panel: a knob (with a value box under
        it) for a knob parameter, a switch for an on/off one. */
    using ParameterTable::Index;

    struct Control
    {
        Index parameter;
        const char* componentName;
        KnobClass knobClass;    ///< none for a switch
        int strip;              ///< the knob's image strip (its "number" property); 0 for a switch
        int x, y, w, h;         ///< bounds: a knob is exactly one frame of its strip
    };

    /** Every control, in the order the editor creates them: the sixteen
        knobs, then the seven switches. Lowcut_In and Highcut_In have none. */
    constexpr Control controls[] =
    {
        { Index::inputGain,    "Outgain",  KnobClass::gain,         1, 127,  24, 79, 80 },
        { Index::highpassFreq, "Highpass", KnobClass::lowFreq,      9, 163, 115, 77, 86 },
        { Index::lowGain,      "LFGain",   KnobClass::gain,        10, 261, 116, 70, 83 },
        { Index::lowFreq,      "LF",       KnobClass::lowFreq,      2, 225,  24, 73, 78 },
        { Index::lowMidGain,   "LMFGain",  KnobClass::gain,        11, 376, 115, 68, 82 },
        { Index::lowMidFreq,   "LMF",      KnobClass::lowMidFreq,   4, 426,  27, 68, 80 },
        { Index::lowMidQ,      "LMFWidth", KnobClass::width,        3, 326,  24, 70, 83 },
        { Index::midGain,      "MFGain",   KnobClass::gain,         5, 538,  26, 65, 81 },
        { Index::midFreq,      "MF",       KnobClass::midFreq,     13, 587, 117, 65, 80 },
        { Index::midQ,         "MFWidth",  KnobClass::width,       12, 491, 116, 65, 79 },
        { Index::highMidGain,  "HMFGain",  KnobClass::gain,        14, 697, 115, 69, 80 },
        { Index::highMidFreq,  "HMF",      KnobClass::highMidFreq,  7, 743,  23, 72, 79 },
        { Index::highMidQ,     "HMFWidth", KnobClass::width,        6, 649,  24, 68, 79 },
        { Index::highGain,     "HFGain",   KnobClass::gain,        15, 809, 115, 73, 85 },
        { Index::highFreq,     "HF",       KnobClass::highFreq,     8, 842,  24, 74, 81 },
        { Index::lowpassFreq,  "Lowpass",  KnobClass::highFreq,    16, 904, 115, 76, 83 },
        { Index::bypass,       "Bypass",   KnobClass::none,         0,  63,  56, 27, 31 },
        { Index::lfIn,         "LFIn",     KnobClass::none,         0, 221,   5, 27, 31 },
        { Index::lmfIn,        "LMFIn",    KnobClass::none,         0, 398,  51, 27, 31 },
        { Index::mfIn,         "MFIn",     KnobClass::none,         0, 558, 104, 27, 31 },
        { Index::hmfIn,        "HMFIn",    KnobClass::none,         0, 713,  53, 27, 31 },
        { Index::hfIn,         "HFIn",     KnobClass::none,         0, 896,   6, 27, 31 },
        { Index::lphpIn,       "LPHPIn",   KnobClass::none,         0, 925,   7, 27, 31 },
    };

    constexpr int numControls = (int) (sizeof (controls) / sizeof (controls[0]));

    /** The control that shows the parameter, or nullptr where none does. */
    constexpr const Control* controlFor (int parameter) noexcept
    {
        for (const auto& c : controls)
            if (c.parameter == parameter)
                return &c;

        return nullptr;
    }
}
