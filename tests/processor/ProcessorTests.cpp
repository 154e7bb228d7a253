// The processor as the host and the editor see it: identity, buses, the
// parameter set, the indexed interface, the lookups by name and the marks
// the panel takes.

#include <processor/OstrelEqAudioProcessor.h>

#include <gtest/gtest.h>

namespace
{
    struct ProcessorTest  : ::testing::Test
    {
        // Each test gets its own freshly built instance from the fixture, so every test starts on
        // program 0 with the default values and with every parameter still marked as unshown for
        // the panel.
        OstrelEqAudioProcessor processor;
    };
}

TEST_F (ProcessorTest, ReportsItsIdentity)
{
    EXPECT_EQ (processor.getName(), "Lumarin");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // The build's plugin macros are checked against the same name that getName reports, so the
    // instance and the build cannot disagree about what the plugin is called.
    EXPECT_STREQ (JucePlugin_Name, "Lumarin");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Qorv");
    EXPECT_STREQ (JucePlugin_VersionString, LUMARIN_VERSION);
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx");
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x516f7276);   // 'Qorv'
    EXPECT_EQ (JucePlugin_PluginCode, 0x4f734571);         // 'OsEq'
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_VersionCode, LUMARIN_VERSION_CODE);
    EXPECT_EQ (JUCE_VST3_CAN_REPLACE_VST2, 1);
}

TEST_F (ProcessorTest, DeclaresOneStereoBusEachWayActiveByDefault)
{
    // These are ASSERTs because the loop below dereferences bus 0 in each direction without a null
    // check.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);

    for (const bool isInput : { true, false })
    {
        auto* bus = processor.getBus (isInput, 0);
        EXPECT_EQ (bus->getName(), isInput ? "Input" : "Output");
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        // Active from the start: a host that never touches the layout still
        // gets two channels each way.
        EXPECT_TRUE (bus->isEnabledByDefault());
        EXPECT_TRUE (bus->isEnabled());
    }

    // Channel names are 1-based numbers, so output channel index 1 reads as "2".
    EXPECT_EQ (processor.getInputChannelName (0), "1");
    EXPECT_EQ (processor.getOutputChannelName (1), "2");
    EXPECT_TRUE (processor.isInputChannelStereoPair (0));
    EXPECT_TRUE (processor.isOutputChannelStereoPair (0));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorTest, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool supported; };

    const Case cases[] =
    {
        { Set::mono(),            Set::mono(),            true  },
        { Set::stereo(),          Set::stereo(),          true  },
        { Set::mono(),            Set::stereo(),          false },   // a channel with no input
        { Set::stereo(),          Set::mono(),            false },
        { Set::create5point1(),   Set::create5point1(),   false },   // channels past two untouched
        { Set::quadraphonic(),    Set::quadraphonic(),    false },
        { Set::disabled(),        Set::stereo(),          false },
        { Set::disabled(),        Set::disabled(),        false },
    };

    for (const auto& c : cases)
    {
        // The trace labels each failure with its layout pair.
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The check and the actual set must give the same answer, so every layout that is refused
        // leaves the current layout in place.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported);
        EXPECT_EQ (processor.setBusesLayout (layout), c.supported);
    }

    // A refused layout leaves the one in use.
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
}

TEST_F (ProcessorTest, OffersTheParametersAsObjectsNamedAndIdentifiedByTheirNames)
{
    const auto& params = processor.getParameters();
    // This is an ASSERT because the loop below indexes the array up to 24.
    ASSERT_EQ (params.size(), 25);

    for (int i = 0; i < 25; ++i)
    {
        const auto name = processor.getParameterName (i);
        SCOPED_TRACE (name.toStdString());
        // The cast gives null for an object with no ID, and the ASSERT stops the test before that
        // null is dereferenced.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        // The ID and the display name are the same string, and getName gets room for 100
        // characters so the name is never shortened.
        EXPECT_EQ (withId->getParameterID(), name);
        EXPECT_EQ (withId->getName (100), name);
        EXPECT_EQ (withId->getParameterIndex(), i);
        // The object and the indexed interface must report the same default, value and text, which
        // holds only if they read one store.
        EXPECT_EQ (withId->getDefaultValue(), processor.getParameterDefaultValue (i));
        EXPECT_EQ (withId->getValue(), processor.getParameter (i));
        EXPECT_EQ (withId->getCurrentValueAsText(), processor.getParameterText (i));
        EXPECT_TRUE (withId->getLabel().isEmpty());
        EXPECT_TRUE (withId->isAutomatable());

        // Switches are two-state, knobs continuous.
        const bool isSwitch = ! ParameterTable::isKnob (i);
        EXPECT_EQ (withId->isDiscrete(), isSwitch);
        EXPECT_EQ (withId->isBoolean(), isSwitch);
        // Switches report two steps. Knobs report the framework's default step count.
        EXPECT_EQ (withId->getNumSteps(), isSwitch ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps());
    }
}

// The physical range LV2 hosts get (frequencies in hertz), linear like the
// knobs; a switch's host-set physical value snaps to 0 or 1, while a
// normalised write (VST3, the panel) is stored as it comes.
TEST_F (ProcessorTest, ParameterObjectsCarryThePhysicalRanges)
{
    struct Case { int index; float start, end, physicalAtHalf; };
    const Case cases[] =
    {
        { 0,  30.0f,   300.0f,   165.0f },    // LowFreq
        { 1,  -12.0f,  12.0f,    0.0f },      // LowGain
        { 4,  0.7f,    5.0f,     2.85f },     // LowMidQ
        { 8,  1800.0f, 16000.0f, 8900.0f },   // HighMidFreq, shown in kHz
        { 14, 0.0f,    1.0f,     1.0f },      // Bypass: a switch
        { 23, 10.0f,   200.0f,   105.0f },    // HighpassFreq
        { 24, 5000.0f, 22000.0f, 13500.0f },  // LowpassFreq, shown in kHz
    };

    for (const auto& c : cases)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[c.index]);
        ASSERT_NE (ranged, nullptr) << c.index;
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, c.start) << c.index;
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, c.end) << c.index;
        // The ranges are linear, so the midpoint is start + 0.5 × (end − start). For LowFreq that
        // is 30 + 0.5 × 270 = 165.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (0.5f), c.physicalAtHalf) << c.index;
        // This is the round trip back to normalised. Bypass snaps its physical value 1.0 to 1.0
        // rather than returning 0.5.
        EXPECT_FLOAT_EQ (ranged->convertTo0to1 (c.physicalAtHalf), c.index == 14 ? 1.0f : 0.5f) << c.index;
    }

    auto& lfIn = *processor.getParameters()[20];
    // LF_In is index 20. A physical 0.4 written by a host snaps down to 0.
    EXPECT_FLOAT_EQ (dynamic_cast<juce::RangedAudioParameter&> (lfIn).convertTo0to1 (0.4f), 0.0f);
    // A normalised write is not snapped, so 0.999 is stored exactly as given.
    lfIn.setValue (0.999f);
    EXPECT_EQ (processor.getParameter (20), 0.999f);
    // Only exactly 1.0 turns a switch on, so at 0.999 the low shelf stays off.
    EXPECT_FALSE (processor.getLatestSettings().isSectionOn (lowShelfSection));
}

TEST_F (ProcessorTest, AHostWriteThroughAParameterObjectTakesTheIndexedPath)
{
    auto& midFreq = *processor.getParameters()[5];
    // Program 3 is selected first so that the write lands in slot 3 and program 0 keeps its
    // default.
    processor.setCurrentProgram (3);

    midFreq.setValue (0.2f);

    // Stored, in the current program, designed, and read back through both doors.
    EXPECT_EQ (processor.getParameter (5), 0.2f);
    EXPECT_EQ (midFreq.getValue(), 0.2f);
    // A stored value of 0.2 reads as 764.0 Hz, against 1415 Hz at the default 0.5, so the value
    // reached the text formatting.
    EXPECT_EQ (midFreq.getCurrentValueAsText(), "764.0 Hz");
    processor.setCurrentProgram (0);
    // Program 0 never saw the write and still holds the default 0.5.
    EXPECT_EQ (midFreq.getValue(), 0.5f);
    processor.setCurrentProgram (3);
    EXPECT_EQ (midFreq.getValue(), 0.2f);

    // An indexed write shows in the object: there is one store.
    processor.setParameter (14, 1.0f);
    EXPECT_EQ (processor.getParameters()[14]->getValue(), 1.0f);
    // Index 14 is Bypass, so the indexed write also reached the designed settings.
    EXPECT_TRUE (processor.getLatestSettings().bypassed);
}

TEST_F (ProcessorTest, EveryWriteOfAValueIsRecordedForThePanelOnce)
{
    // Bit i stands for parameter i, so the 25 parameters fill the low 25 bits, 0x1FFFFFF.
    constexpr std::uint32_t all = (1u << 25) - 1u;
    auto bit = [] (int index) { return 1u << index; };

    // A new instance reports every parameter once, and the second take shows that taking resets
    // the mask.
    EXPECT_EQ (processor.takeUnshownChanges(), all);   // a new instance: nothing shown yet
    EXPECT_EQ (processor.takeUnshownChanges(), 0u);    // taking clears

    // Every door, and only the parameter written.
    processor.setParameter (5, 0.2f);
    processor.setParameterByName ("Bypass", 1.0f);
    processor.getParameters()[7]->setValue (0.3f);
    // setValueNotifyingHost marks its parameter just like setValue does.
    processor.getParameters()[20]->setValueNotifyingHost (0.0f);
    // Bypass is index 14 and LF_In is index 20. No other bit may be set.
    EXPECT_EQ (processor.takeUnshownChanges(), bit (5) | bit (14) | bit (7) | bit (20));

    // Reads, writes outside the set and a new rate show nothing new.
    processor.getParameter (3);
    processor.getParameterByName ("LowGain");
    // Index 25 is one past the last parameter, so this write is dropped without marking anything.
    processor.setParameter (25, 0.5f);
    processor.setParameterByName ("Nope", 0.5f);
    // A new sample rate redesigns the filters without changing any value, so nothing is marked.
    processor.updateFilters (48000.0f);
    EXPECT_EQ (processor.takeUnshownChanges(), 0u);

    // A writer that repeats a value still marks it: the panel may show another.
    processor.setParameter (5, 0.2f);
    // Writing the same value again still sets the bit, because no comparison with the stored value
    // is made.
    EXPECT_EQ (processor.takeUnshownChanges(), bit (5));

    // Another program or a restored state replaces every value.
    processor.setCurrentProgram (3);
    // Switching to program 3 loads a whole slot and marks all 25 parameters.
    EXPECT_EQ (processor.takeUnshownChanges(), all);
    processor.setCurrentProgram (3);
    // Selecting the program that is already current changes nothing and marks nothing.
    EXPECT_EQ (processor.takeUnshownChanges(), 0u);   // already there

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (processor.takeUnshownChanges(), 0u);   // saving changes nothing
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Restoring even this unchanged state marks every parameter.
    EXPECT_EQ (processor.takeUnshownChanges(), all);
}

TEST_F (ProcessorTest, ParameterObjectsReadTypedTextInTheirOwnUnits)
{
    struct Case { int index; const char* text; float expected; };

    const Case cases[] =
    {
        {  1, "6",        0.75f },                 // LowGain, dB
        {  8, "3.5",      (3.5f - 1.8f) / 14.2f }, // HighMidFreq, kHz
        { 24, "18",       13.0f / 17.0f },         // LowpassFreq, kHz
        {  5, "1415",     0.5f },                  // MidFreq, Hz
        { 14, "on",       1.0f },
        { 14, "off",      0.0f },
        {  1, "40",       1.0f },                  // clamped to the range
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The tolerance absorbs float rounding in the text-to-value arithmetic.
        EXPECT_NEAR (processor.getParameters()[c.index]->getValueForText (c.text), c.expected, 1.0e-6f);
    }

    // Text with no number keeps the value.
    processor.setParameter (6, 0.3f);
    // Text that holds no number returns the current value 0.3, not 0 and not the default.
    EXPECT_EQ (processor.getParameters()[6]->getValueForText ("abc"), 0.3f);
}

TEST_F (ProcessorTest, AaxIdentifiersFollowTheMainInputLayout)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // The ID depends on the main input layout and on the boolean argument. The stereo-to-mono case
    // shares its low half with stereo-to-stereo, so the output layout does not enter.
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (stereo, stereo, false), 0x6a636161);
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (mono, stereo, false), 0x6a636162);
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (stereo, mono, true), 0x6a796161);
}

TEST_F (ProcessorTest, FreshInstanceHasTheDefaultsAsSingleFloats)
{
    struct Case { int index; const char* name; float value; };

    const Case cases[] =
    {
        {  0, "LowFreq",      0.1852f },
        {  1, "LowGain",      0.5f },
        {  4, "LowMidQ",      0.3023f },
        {  7, "MidQ",         0.3023f },
        { 13, "Outgain",      0.5f },
        { 14, "Bypass",       0.0f },
        { 15, "LMF_In",       1.0f },
        { 18, "LPHP_In",      0.0f },
        { 19, "Lowcut_In",    1.0f },
        { 21, "Highcut_In",   1.0f },
        { 23, "HighpassFreq", (float) 0.05684210526315789 },
        { 24, "LowpassFreq",  1.0f },
    };

    EXPECT_EQ (processor.getNumParameters(), 25);
    EXPECT_EQ (processor.getNumPrograms(), 10);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (processor.getParameterName (c.index), c.name);
        // The value and the default compare exactly, as the same single float, through each of the
        // three read paths.
        EXPECT_EQ (processor.getParameter (c.index), c.value);
        EXPECT_EQ (processor.getParameterDefaultValue (c.index), c.value);
        EXPECT_EQ (processor.getParameterByName (c.name), c.value);
        EXPECT_EQ (processor.getParameterIndexByName (c.name), c.index);
    }

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (processor.getProgramName (i), "Program " + juce::String (i + 1));
}

TEST_F (ProcessorTest, IndicesAndNamesOutsideTheSetReadAsNothing)
{
    for (const int index : { -1, 25, 1000 })
    {
        EXPECT_TRUE (processor.getParameterName (index).isEmpty());
        EXPECT_EQ (processor.getParameter (index), 0.0f);
        EXPECT_EQ (processor.getParameterDefaultValue (index), 0.0f);
        // An out-of-range index formats as 0 with one decimal place.
        EXPECT_EQ (processor.getParameterText (index), "0.0");
    }

    // Lookups are exact and case-sensitive.
    EXPECT_EQ (processor.getParameterIndexByName ("lowfreq"), -1);
    EXPECT_EQ (processor.getParameterIndexByName ("Nope"), -1);
    // An unknown name reads as 0, the same as an out-of-range index does.
    EXPECT_EQ (processor.getParameterByName ("Nope"), 0.0f);
}

TEST_F (ProcessorTest, SetParameterStoresLiveAndInTheCurrentSlotButKeepsTheDefault)
{
    processor.setParameter (5, 0.2f);

    EXPECT_EQ (processor.getParameter (5), 0.2f);
    // Edits never move the default, which stays the value the parameter table gives.
    EXPECT_EQ (processor.getParameterDefaultValue (5), 0.5f);

    // The slot followed: leaving program 0 and coming back restores the edit.
    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getParameter (5), 0.5f);
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getParameter (5), 0.2f);
}

TEST_F (ProcessorTest, WritesOutsideTheParameterSetAddNothing)
{
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);

    processor.setParameter (25, 0.7f);
    processor.setParameter (-1, 0.7f);
    processor.setParameterByName ("NotAParameter", 0.7f);
    // An empty name matches no parameter either, so this write is dropped too.
    processor.setParameterByName ("", 0.7f);

    processor.getStateInformation (after);
    EXPECT_EQ (processor.getNumParameters(), 25);
    // Identical state bytes show that none of the four writes reached any value or slot.
    EXPECT_EQ (before, after);
}

TEST_F (ProcessorTest, ValuesOutsideZeroToOneAreStoredUnchanged)
{
    processor.setParameter (3, 1.5f);
    // The indexed path stores a value outside 0..1 without clamping. The state reader, by
    // contrast, rejects such values.
    EXPECT_EQ (processor.getParameter (3), 1.5f);

    processor.setParameterByName ("MidGain", -0.25f);
    EXPECT_EQ (processor.getParameterByName ("MidGain"), -0.25f);
}

TEST_F (ProcessorTest, OnlyExactlyOneTurnsASwitchOn)
{
    struct Case { float value; bool on; };
    // 1.0001 counts as off as well, so the test is exact equality, not a threshold.
    const Case cases[] = { { 1.0f, true }, { 0.999f, false }, { 0.5f, false }, { 0.0f, false }, { 1.0001f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        processor.setParameter (20, c.value);    // LF_In
        // The raw value is kept even when it does not turn the switch on.
        EXPECT_EQ (processor.getParameter (20), c.value);
        EXPECT_EQ (processor.getLatestSettings().isSectionOn (lowShelfSection), c.on);

        processor.setParameterByName ("Bypass", c.value);
        // Bypass follows the same exact-1.0 rule as the section switches.
        EXPECT_EQ (processor.getLatestSettings().bypassed, c.on);
    }
}

TEST_F (ProcessorTest, EverySwitchGatesItsOwnSections)
{
    struct Case { const char* name; SectionMask sections; };
    // This gives the single bit in a SectionMask for one section.
    constexpr auto bit = [] (int section) { return SectionMask { 1 } << section; };

    const Case cases[] =
    {
        { "LMF_In",     bit (lowMidBellSection) },
        { "MF_In",      bit (midBellSection) },
        { "HMF_In",     bit (highMidBellSection) },
        { "LPHP_In",    bit (highPassSection) | bit (lowPassSection) },
        { "LF_In",      bit (lowShelfSection) | bit (lowBellSection) },
        { "HF_In",      bit (highShelfSection) | bit (highBellSection) },
        { "Lowcut_In",  bit (highPassSection) },
        { "Highcut_In", bit (lowPassSection) },
    };

    for (const auto& c : cases)
        processor.setParameterByName (c.name, 1.0f);

    const SectionMask all = processor.getLatestSettings().switchedIn;
    // With every switch on, all numSections bits are set.
    EXPECT_EQ (all, (SectionMask { 1 } << numSections) - 1u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setParameterByName (c.name, 0.0f);
        // Turning off one switch clears only its own sections. The high pass needs both LPHP_In
        // and Lowcut_In, and the low pass needs both LPHP_In and Highcut_In.
        EXPECT_EQ (processor.getLatestSettings().switchedIn, all & ~c.sections);
        EXPECT_FALSE (processor.getLatestSettings().bypassed);
        // The switch is turned back on so that the next case starts again from the full mask.
        processor.setParameterByName (c.name, 1.0f);
    }

    processor.setParameterByName ("Bypass", 1.0f);
    EXPECT_TRUE (processor.getLatestSettings().bypassed);
    // Bypass leaves switchedIn untouched. It silences the EQ through activeSections, which then
    // comes out empty.
    EXPECT_EQ (processor.getLatestSettings().switchedIn, all);
    EXPECT_EQ (processor.getLatestSettings().activeSections(), 0u);
}

TEST_F (ProcessorTest, OutgainSetsTheInputGainFactor)
{
    struct Case { float value; float factor; };
    // The three factors are 10^(−12/20), 1 and 10^(12/20), so Outgain spans −12 to +12 dB with 0
    // dB at the midpoint.
    const Case cases[] = { { 0.0f, 0.25118864f }, { 0.5f, 1.0f }, { 1.0f, 3.9810717f } };

    for (const auto& c : cases)
    {
        processor.setParameter (13, c.value);
        EXPECT_FLOAT_EQ (processor.getLatestSettings().inputGain, c.factor);
    }
}

TEST_F (ProcessorTest, ShowsHostTextsWithUnits)
{
    // The default 0.1852 gives 30 + 0.1852 × 270 = 80.004 Hz, shown with one decimal place.
    EXPECT_EQ (processor.getParameterText (0), "80.0 Hz");
    EXPECT_EQ (processor.getParameterText (13), "0.0 dB");
    EXPECT_EQ (processor.getParameterText (4), "2.0");
    // HighMidFreq at 0.5 is 8900 Hz, which crosses into kHz display as 8.9 kHz.
    EXPECT_EQ (processor.getParameterText (8), "8.9 kHz");
    EXPECT_EQ (processor.getParameterText (14), "0.0");
    // The default gives 10 + 0.0568421 × 190 = 20.8 Hz.
    EXPECT_EQ (processor.getParameterText (23), "20.8 Hz");
    EXPECT_EQ (processor.getParameterText (24), "22.0 kHz");
}
