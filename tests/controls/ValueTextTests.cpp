// Value texts: the host's text of every kind of parameter, the value boxes'
// texts, and typed text read back, all from the parameter table.

#include <controls/GainSlider.h>
#include <controls/HighFreqSlider.h>
#include <controls/HighMidFreqSlider.h>
#include <controls/LowFreqSlider.h>
#include <controls/MidFreqSlider.h>
#include <controls/WidthSlider.h>
#include <dsp/ParameterTable.h>
#include <processor/ParameterText.h>

#include <gtest/gtest.h>

#include <clocale>

// Checked by index and by name, so both entry points must agree; the middle texts are the means of
// the ends, e.g. (30 + 300) / 2 = 165.0 Hz.
TEST (HostText, EveryKindAtTheEndsAndTheMiddle)
{
    // One row per parameter: its table name and the texts expected at normalised 0, 0.5 and 1.
    struct Case { const char* key; const char* at0; const char* atHalf; const char* at1; };

    // Switches (Bypass and the _In entries) have no unit and show the normalised value itself, so
    // 0.5 reads "0.5".
    const Case cases[] =
    {
        { "LowGain",      "-12.0 dB",  "0.0 dB",    "12.0 dB" },
        { "LowMidGain",   "-12.0 dB",  "0.0 dB",    "12.0 dB" },
        { "MidGain",      "-12.0 dB",  "0.0 dB",    "12.0 dB" },
        { "HighMidGain",  "-12.0 dB",  "0.0 dB",    "12.0 dB" },
        { "HighGain",     "-12.0 dB",  "0.0 dB",    "12.0 dB" },
        { "Outgain",      "-12.0 dB",  "0.0 dB",    "12.0 dB" },
        { "LowFreq",      "30.0 Hz",   "165.0 Hz",  "300.0 Hz" },
        { "LowMidFreq",   "50.0 Hz",   "225.0 Hz",  "400.0 Hz" },
        { "MidFreq",      "330.0 Hz",  "1415.0 Hz", "2500.0 Hz" },
        { "HighMidFreq",  "1.8 kHz",   "8.9 kHz",   "16.0 kHz" },
        { "HighFreq",     "2.5 kHz",   "13.8 kHz",  "25.0 kHz" },
        { "HighpassFreq", "10.0 Hz",   "105.0 Hz",  "200.0 Hz" },
        { "LowpassFreq",  "5.0 kHz",   "13.5 kHz",  "22.0 kHz" },
        { "LowMidQ",      "0.7",       "2.8",       "5.0" },
        { "MidQ",         "0.7",       "2.8",       "5.0" },
        { "HighMidQ",     "0.7",       "2.8",       "5.0" },
        { "Bypass",       "0.0",       "0.5",       "1.0" },
        { "LF_In",        "0.0",       "0.5",       "1.0" },
        { "Lowcut_In",    "0.0",       "0.5",       "1.0" },
        { "Highcut_In",   "0.0",       "0.5",       "1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // ASSERT_GE ends the whole test at the first name that does not resolve to a valid index.
        const int index = ParameterTable::indexOf (c.key);
        ASSERT_GE (index, 0);
        EXPECT_EQ (parameterTextAt (index, 0.0), c.at0);
        EXPECT_EQ (parameterTextAt (index, 0.5), c.atHalf);
        EXPECT_EQ (parameterTextAt (index, 1.0), c.at1);
        EXPECT_EQ (parameterText (c.key, 0.0), c.at0);
        EXPECT_EQ (parameterText (c.key, 0.5), c.atHalf);
        EXPECT_EQ (parameterText (c.key, 1.0), c.at1);
    }
}

// Gain maps linearly here: MidGain at 0.4999 is −12 + 24·0.4999 = −0.0024 dB, which rounds to zero
// at one decimal and must lose its minus sign.
TEST (HostText, RoundingAndSignAtTheEdges)
{
    EXPECT_EQ (parameterText ("MidGain", 0.4999), "0.0 dB");      // negative, rounds to zero: no sign
    // Both ties are exact in binary, so the rounding rule alone decides: 9.25 goes down to 9.2,
    // and 13.75 goes up to 13.8.
    EXPECT_EQ (parameterText ("LowpassFreq", 0.25), "9.2 kHz");  // exactly 9.25: half to even
    EXPECT_EQ (parameterText ("HighFreq", 0.5), "13.8 kHz");     // exactly 13.75
    EXPECT_EQ (parameterText ("MidFreq", 1.0), "2500.0 Hz");      // no switch to kHz
    EXPECT_EQ (parameterText ("HighMidFreq", 0.0), "1.8 kHz");    // no switch to Hz
    // An empty name, an index out of range or an unknown name falls back to the plain one-decimal
    // normalised value.
    EXPECT_EQ (parameterText ({}, 0.0), "0.0");
    EXPECT_EQ (parameterTextAt (25, 0.75), "0.8");                 // past the table: plain
    EXPECT_EQ (parameterTextAt (-1, 0.0), "0.0");
    EXPECT_EQ (parameterText ("Unknown", 0.25), "0.2");           // plain, half to even
    EXPECT_EQ (parameterText ("Unknown", -0.01), "0.0");
    EXPECT_EQ (parameterText ("MidGain", 0.4), "-2.4 dB");         // a real negative keeps its sign
}

TEST (HostText, DoesNotDependOnTheCLocale)
{
    const char* locales[] = { "de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8" };
    // The name is copied because the string that setlocale returns may be overwritten by later
    // setlocale calls.
    const juce::String before (std::setlocale (LC_ALL, nullptr));

    for (const auto* name : locales)
    {
        // A locale that is not installed yields null and is skipped, so the test passes on a
        // machine that has none of them.
        if (std::setlocale (LC_ALL, name) == nullptr)
            continue;

        // A comma-decimal locale would make printf-style formatting print "8,9"; the text must not
        // follow it.
        EXPECT_EQ (parameterText ("HighMidFreq", 0.5), "8.9 kHz") << name;
        EXPECT_EQ (parameterText ("LowMidQ", 0.3023), "2.0") << name;
    }

    // Restores the saved locale so that later tests run under the one they started with.
    std::setlocale (LC_ALL, before.toRawUTF8());
}


// The value box and the host must show identical text for every parameter in the table, not only
// those listed above.
TEST (ValueBoxText, AgreesWithTheHostTextAtTheEndsAndTheMiddleOfEveryParameter)
{
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        for (const double v : { 0.0, 0.5, 1.0 })
            EXPECT_EQ (valueBoxText (i, v), parameterTextAt (i, v)) << ParameterTable::entries[i].name << " at " << v;
}

TEST (ValueBoxText, ComputesInDoubleAndDropsTheSignOfZero)
{
    using namespace ParameterTable;

    EXPECT_EQ (valueBoxText (lowpassFreq, 0.0), "5.0 kHz");
    EXPECT_EQ (valueBoxText (highpassFreq, 1.0), "200.0 Hz");
    EXPECT_EQ (valueBoxText (midGain, 0.4999), "0.0 dB");
    EXPECT_EQ (valueBoxText (midGain, 0.25), "-6.0 dB");
    EXPECT_EQ (valueBoxText (lowMidQ, 0.3023), "2.0");
}

//==============================================================================
TEST (TypedValue, ReadsNumbersUnitsAndCommas)
{
    using namespace ParameterTable;

    // The physical value is in the unit the box shows: dB for gains, kHz for HighMidFreq, HighFreq
    // and LowpassFreq, and Hz for the other frequencies. A unit suffix converts into that unit, so
    // "2500 Hz" reads 2.5 in a kHz box and "1.2k" reads 1200 in an Hz box.
    struct Case { int index; const char* text; double physical; };

    // The physical value the text stands for, in the parameter's own unit.
    const Case cases[] =
    {
        { midGain,      "-6",          -6.0 },
        { midGain,      "20 dB",       20.0 },     // not limited here
        { midGain,      "  +1.2e1dB",  12.0 },     // space, sign, exponent
        { midGain,      "2,5",          2.5 },     // decimal comma
        { midGain,      "\xe2\x88\x92" "3", -3.0 }, // typographic minus
        { highMidFreq,  "3.5",          3.5 },     // a bare number is in the box's unit
        { highMidFreq,  "3500",      3500.0 },
        { highMidFreq,  "2500 Hz",      2.5 },
        { highMidFreq,  "2500hz",       2.5 },
        { highMidFreq,  "4.2k",         4.2 },
        { highFreq,     "12 kHz",      12.0 },
        { midFreq,      "1.2k",      1200.0 },
        { midFreq,      "1.2 kHz",   1200.0 },
        { midFreq,      "1.2KHZ",    1200.0 },
        { midFreq,      "1200 Hz",   1200.0 },
        { midFreq,      "1 kHz",     1000.0 },
        { lowpassFreq,  "9500 Hz",      9.5 },
        { highpassFreq, "0.05k",       50.0 },
        { lowFreq,      "80",          80.0 },
        { lowMidQ,      "2,0",          2.0 },
        { lowMidQ,      ".7",           0.7 },
        { lowMidQ,      "5.",           5.0 },
        { bypass,       "1",            1.0 },
        { bypass,       "On",           1.0 },
        { bypass,       "off",          0.0 },
        { lfIn,         "yes",          1.0 },
        { hfIn,         "false",        0.0 },
        { lowcutIn,     "0",            0.0 },
        { lowcutIn,     "0.5",          0.5 },
    };

    // Limiting is the knob's job, so "20 dB" reads as 20 even though the gain range ends at 12.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (entries[c.index].name) + " \"" + juce::String::fromUTF8 (c.text) + "\"");
        // fromUTF8 makes the multi-byte typographic minus reach the parser as one character.
        const auto v = parameterValueFromText (c.index, juce::String::fromUTF8 (c.text));
        ASSERT_TRUE (v.has_value());
        // The absolute 1e-12 floor gives cases that expect exactly 0.0, such as "off", a non-zero
        // margin.
        EXPECT_NEAR (physicalValue (c.index, *v), c.physical, 1.0e-12 * std::abs (c.physical) + 1.0e-12);
    }

    // A typed 0 dB lands exactly on the centre, -6 dB exactly on a quarter.
    EXPECT_EQ (parameterValueFromText (lowGain, "0"), 0.5);
    // Equality, not nearness: (−6 + 12) / 24 leaves no rounding error.
    EXPECT_EQ (parameterValueFromText (lowGain, "-6"), 0.25);
}

// "on" is in the list because the switches accept it but numeric parameters must not.
TEST (TypedValue, TextWithoutANumberReadsAsNothing)
{
    using namespace ParameterTable;

    for (const char* text : { "", "   ", "abc", "loud", "-", ".", "+.", "e5", "k", "Hz", "on" })
        for (const int index : { int (lowGain), int (midFreq), int (highMidFreq), int (midQ) })
            EXPECT_FALSE (parameterValueFromText (index, text).has_value()) << entries[index].name << " \"" << text << "\"";

    EXPECT_FALSE (parameterValueFromText (bypass, "maybe").has_value());
    // Indices outside 0 to numParameters − 1 read as nothing for any text.
    EXPECT_FALSE (parameterValueFromText (-1, "1").has_value());
    EXPECT_FALSE (parameterValueFromText (ParameterTable::numParameters, "1").has_value());
}

// HighFreq at 0.5 is 13.75 kHz, shown as "13.8" and read back 0.05 off, so the margin is 0.05 plus
// a 1e-9 slack.
TEST (TypedValue, ReadsBackEveryTextItShows)
{
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        for (const double v : { 0.0, 0.25, 0.5, 1.0 })
        {
            const auto back = parameterValueFromText (i, parameterTextAt (i, v));
            ASSERT_TRUE (back.has_value()) << ParameterTable::entries[i].name;
            // One decimal of the shown unit is the resolution.
            EXPECT_NEAR (ParameterTable::physicalValue (i, *back), ParameterTable::physicalValue (i, v), 0.05 + 1.0e-9)
                << ParameterTable::entries[i].name << " at " << v;
        }
}

//==============================================================================
namespace
{
    /** Types a text into a knob as its value box does: read, limited to the
        knob's range, stored only when it differs; returns what the box then
        shows. */
    juce::String typeInto (juce::Slider& knob, const juce::String& text)
    {
        // Resetting the range to 0..1 with no interval keeps snapValue from stepping and makes
        // setValue clamp to the normalised range; that clamp is what turns 20 dB into 12.0 dB.
        knob.setRange (0.0, 1.0, 0.0);
        const auto typed = knob.snapValue (knob.getValueFromText (text), juce::Slider::notDragging);
        knob.setValue (typed, juce::dontSendNotification);
        // The shown text comes from the stored, limited value, not from the parsed number.
        return knob.getTextFromValue (knob.getValue());
    }
}

// Two classes serve two parameters each, so the range and unit follow the index given to the
// constructor, not the class alone.
TEST (KnobText, EveryKnobClassShowsItsParametersRangeAndUnit)
{
    using namespace ParameterTable;

    GainSlider gain ("g", midGain);
    LowFreqSlider low ("lf", lowFreq);
    LowFreqSlider highpass ("hp", highpassFreq);
    MidFreqSlider mid ("mf", midFreq);
    HighMidFreqSlider highMid ("hmf", highMidFreq);
    HighFreqSlider high ("hf", highFreq);
    HighFreqSlider lowpass ("lp", lowpassFreq);
    WidthSlider width ("w", lowMidQ);

    struct Case { juce::Slider* knob; double value; const char* text; };

    const Case cases[] =
    {
        { &gain,     0.5,  "0.0 dB" },  { &gain,     0.0, "-12.0 dB" }, { &gain, 1.0, "12.0 dB" },
        { &low,      0.0,  "30.0 Hz" }, { &low,      1.0, "300.0 Hz" },
        { &highpass, 0.0,  "10.0 Hz" }, { &highpass, 1.0, "200.0 Hz" },
        { &mid,      1.0,  "2500.0 Hz" },
        { &highMid,  0.0,  "1.8 kHz" }, { &highMid,  1.0, "16.0 kHz" },
        { &high,     0.5,  "13.8 kHz" },
        { &lowpass,  0.0,  "5.0 kHz" }, { &lowpass,  1.0, "22.0 kHz" },
        { &width,    0.0,  "0.7" },     { &width,    1.0, "5.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.knob->getTextFromValue (c.value), c.text) << c.knob->getName() << " " << c.value;
}

TEST (KnobText, TypingDoesWhatWasMeant)
{
    using namespace ParameterTable;

    GainSlider gain ("g", lowGain);
    HighMidFreqSlider highMid ("hmf", highMidFreq);
    MidFreqSlider mid ("mf", midFreq);
    LowFreqSlider low ("lf", lowFreq);
    WidthSlider width ("w", midQ);

    EXPECT_EQ (typeInto (gain, "-6"), "-6.0 dB");
    EXPECT_EQ (typeInto (gain, "20 dB"), "12.0 dB");     // the knob limits it
    EXPECT_EQ (typeInto (gain, "-0.01"), "0.0 dB");      // no "-0.0"
    EXPECT_EQ (typeInto (highMid, "3.5"), "3.5 kHz");
    // 3500 kHz lies far above the top of the range, so the clamp leaves 16.0 kHz.
    EXPECT_EQ (typeInto (highMid, "3500"), "16.0 kHz");  // a bare number is in kHz here
    EXPECT_EQ (typeInto (highMid, "2500 Hz"), "2.5 kHz");
    EXPECT_EQ (typeInto (mid, "1.2k"), "1200.0 Hz");
    EXPECT_EQ (typeInto (mid, "1.2 kHz"), "1200.0 Hz");
    EXPECT_EQ (typeInto (mid, "1 kHz"), "1000.0 Hz");
    EXPECT_EQ (typeInto (width, "2,5"), "2.5");

    // Text without a number leaves every knob where it was.
    gain.setValue (0.8, juce::dontSendNotification);
    low.setValue (0.6, juce::dontSendNotification);
    // −12 + 24·0.8 = 7.2 dB and 30 + 270·0.6 = 192.0 Hz; the width knob keeps the 2.5 typed into
    // it above.
    EXPECT_EQ (typeInto (gain, "loud"), "7.2 dB");
    EXPECT_EQ (typeInto (low, "abc"), "192.0 Hz");
    EXPECT_EQ (typeInto (width, ""), "2.5");
}
