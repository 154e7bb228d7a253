// Program slots that follow the user's edits, and the saved-state blob: its
// exact bytes, and reading it back (including every kind of bad blob).

#include <dsp/ParameterTable.h>

#include <processor/OstrelEqAudioProcessor.h>

#include <gtest/gtest.h>

namespace
{
    // This is the exact text a fresh instance saves: all 25 values as attributes in index order,
    // then current_program. Its 475 characters are checked below.
    const char* const freshStateText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MYPLUGINSETTINGS LowFreq=\"0.1852\" LowGain=\"0.5\" "
        "LowMidFreq=\"0.5\" LowMidGain=\"0.5\" LowMidQ=\"0.3023\" MidFreq=\"0.5\" MidGain=\"0.5\" MidQ=\"0.3023\" "
        "HighMidFreq=\"0.5\" HighMidGain=\"0.5\" HighMidQ=\"0.3023\" HighFreq=\"0.5\" HighGain=\"0.5\" "
        "Outgain=\"0.5\" Bypass=\"0.0\" LMF_In=\"1.0\" MF_In=\"1.0\" HMF_In=\"1.0\" LPHP_In=\"0.0\" "
        "Lowcut_In=\"1.0\" LF_In=\"1.0\" Highcut_In=\"1.0\" HF_In=\"1.0\" HighpassFreq=\"0.05684210526315789\" "
        "LowpassFreq=\"1.0\" current_program=\"0\"/>";

    juce::MemoryBlock stateOf (OstrelEqAudioProcessor& p)
    {
        juce::MemoryBlock block;
        // The processor writes the framework's blob, which is a header followed by the XML text.
        p.getStateInformation (block);
        return block;
    }

    juce::String xmlTextOf (const juce::MemoryBlock& blob)
    {
        // The 8-byte header is skipped and the 9 bytes it and the trailing zero take up are
        // dropped from the size, which leaves only the text.
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }

    /** A blob in the framework's layout around any bytes, which need not
        be valid UTF-8. */
    juce::MemoryBlock blobAroundBytes (const std::string& bytes)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // This writes the same magic int that the processor's own blob starts with, in the
        // stream's little-endian order.
        out.writeInt (0x21324356);
        // The length counts the text bytes only, not the terminating zero.
        out.writeInt ((int) bytes.size());
        out.write (bytes.data(), bytes.size());
        // The trailing zero makes the blob 8 + length + 1 bytes long, the same as a saved blob.
        out.writeByte (0);
        out.flush();
        return block;
    }

    /** The same around a text. */
    juce::MemoryBlock blobAround (const juce::String& text)
    {
        return blobAroundBytes (text.toStdString());
    }

    struct StateTest  : ::testing::Test
    {
        // The fixture builds a fresh instance for each test.
        OstrelEqAudioProcessor processor;
    };
}

//==============================================================================
TEST_F (StateTest, FreshInstanceWritesTheExact484ByteBlob)
{
    const auto blob = stateOf (processor);
    // The 484 bytes are an 8-byte header, 475 bytes of text and a 1-byte terminator.
    ASSERT_EQ (blob.getSize(), 484u);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // The magic int appears low byte first.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field at offset 4 holds the text length, 475, read as little-endian.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), 475u);
    EXPECT_EQ (bytes[483], 0);

    EXPECT_EQ (xmlTextOf (blob), freshStateText);
    EXPECT_EQ (std::strlen (freshStateText), 475u);
}

TEST_F (StateTest, EditsAndProgramShowInTheBlob)
{
    processor.setParameter (5, 0.2f);
    auto text = xmlTextOf (stateOf (processor));
    // The float 0.2 is saved widened to double, which prints as 0.2000000029802322.
    EXPECT_TRUE (text.contains (" MidFreq=\"0.2000000029802322\" ")) << text;

    processor.setParameterByName ("Bypass", 1.0f);
    processor.setCurrentProgram (4);
    text = xmlTextOf (stateOf (processor));
    EXPECT_TRUE (text.endsWith ("current_program=\"4\"/>")) << text;
    // Program 4 was never edited, so the blob carries its default values and none of program 0's
    // edits.
    EXPECT_TRUE (text.contains (" MidFreq=\"0.5\" "));   // slot 4 still holds the defaults
    EXPECT_EQ (processor.getCurrentProgram(), 4);
}

//==============================================================================
TEST_F (StateTest, EachSlotKeepsTheEditsMadeWhileItWasCurrent)
{
    processor.setParameter (5, 0.2f);            // program 0
    processor.setCurrentProgram (1);
    // Program 1 never saw the MidFreq edit.
    EXPECT_EQ (processor.getParameter (5), 0.5f);

    processor.setParameterByName ("HighGain", 0.75f);   // program 1
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getParameter (5), 0.2f);
    // The HighGain edit went into slot 1 only, so program 0 still reads the default.
    EXPECT_EQ (processor.getParameterByName ("HighGain"), 0.5f);

    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getParameter (5), 0.5f);
    EXPECT_EQ (processor.getParameterByName ("HighGain"), 0.75f);

    // Selecting a program redesigns from its values.
    processor.setCurrentProgram (2);
    processor.setParameterByName ("LF_In", 0.0f);
    // Index 20 is LF_In. Switching it off in program 2 turns the low shelf off.
    EXPECT_FALSE (processor.getLatestSettings().isSectionOn (lowShelfSection));
    processor.setCurrentProgram (0);
    // Returning to program 0 redesigns from that slot's values, and its LF_In was never changed.
    EXPECT_TRUE (processor.getLatestSettings().isSectionOn (lowShelfSection));
}

TEST_F (StateTest, ProgramNamesAreKeptButNotSaved)
{
    processor.changeProgramName (2, "Vocal");
    EXPECT_EQ (processor.getProgramName (2), "Vocal");
    EXPECT_EQ (processor.getProgramName (1), "Program 2");
    // Program names live in the instance only and never appear in the saved text.
    EXPECT_FALSE (xmlTextOf (stateOf (processor)).contains ("Vocal"));

    // Cleared again, the slot shows its number.
    processor.changeProgramName (2, {});
    // An empty name falls back to the 1-based default name.
    EXPECT_EQ (processor.getProgramName (2), "Program 3");
}

TEST_F (StateTest, ProgramOperationsOutsideTheTenSlotsChangeNothing)
{
    processor.setParameter (5, 0.2f);
    const auto before = stateOf (processor);

    for (const int index : { -1, 10, 11, 1000 })
    {
        // Neither an out-of-range select nor an out-of-range rename has any effect.
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "x");
        EXPECT_TRUE (processor.getProgramName (index).isEmpty());
    }

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Unchanged bytes show that the edit in slot 0 and the current program both survived.
    EXPECT_EQ (stateOf (processor), before);
}

//==============================================================================
TEST_F (StateTest, RestoringGivesBackTheSameBytes)
{
    processor.setCurrentProgram (3);
    processor.setParameter (0, 0.9f);
    processor.setParameter (23, 0.123456f);
    processor.setParameterByName ("HMF_In", 0.0f);
    // Saved while program 3 is current, the blob holds program 3's live values and current_program
    // 3.
    const auto saved = stateOf (processor);

    OstrelEqAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    // Saving the restored instance must reproduce the original bytes exactly.
    EXPECT_EQ (stateOf (restored), saved);
    EXPECT_EQ (restored.getCurrentProgram(), 3);
    EXPECT_EQ (restored.getParameter (0), 0.9f);
    EXPECT_FALSE (restored.getLatestSettings().isSectionOn (highMidBellSection));

    // The values went into the restored current slot, not into slot 0.
    restored.setCurrentProgram (0);
    // Slot 0 of the restored instance still holds its default, so the values were restored into
    // slot 3.
    EXPECT_EQ (restored.getParameter (0), 0.1852f);
    restored.setCurrentProgram (3);
    EXPECT_EQ (restored.getParameter (0), 0.9f);
}

TEST_F (StateTest, RestoringAnotherProgramLeavesTheOneThatPlayedInItsSlot)
{
    processor.setParameter (0, 0.9f);   // program 0
    processor.setParameter (6, 0.25f);

    // A state for program 3 that names only MidGain: the rest keeps playing.
    const auto blob = blobAround ("<MYPLUGINSETTINGS MidGain=\"0.75\" current_program=\"3\"/>");
    // The blob has no XML declaration, and it is still accepted.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (processor.getCurrentProgram(), 3);
    // LowFreq is absent from the blob, so the live value 0.9 keeps playing.
    EXPECT_EQ (processor.getParameter (0), 0.9f);
    EXPECT_EQ (processor.getParameter (6), 0.75f);

    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getParameter (0), 0.9f);
    // Slot 0 was saved from the live values before the switch, so it keeps both of its edits.
    EXPECT_EQ (processor.getParameter (6), 0.25f);

    processor.setCurrentProgram (3);
    // Program 3 now holds the carried-over LowFreq together with the blob's MidGain.
    EXPECT_EQ (processor.getParameter (0), 0.9f);
    EXPECT_EQ (processor.getParameter (6), 0.75f);
}

TEST_F (StateTest, RestoringUpdatesTheSoundAndMarksEveryValueForThePanel)
{
    OstrelEqAudioProcessor source;
    source.setParameterByName ("Bypass", 1.0f);
    source.setParameter (13, 1.0f);
    const auto saved = stateOf (source);

    // This first take clears the fresh instance's initial marks, so the check below can only pass
    // if the restore itself set them.
    processor.takeUnshownChanges();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (processor.takeUnshownChanges(), (1u << ParameterTable::numParameters) - 1u);
    EXPECT_TRUE (processor.getLatestSettings().bypassed);
    // Outgain 1.0 gives a factor of 10^(12/20), which shows that the restore also redesigned the
    // sound.
    EXPECT_FLOAT_EQ (processor.getLatestSettings().inputGain, 3.9810717f);
}

TEST_F (StateTest, BadAttributesLeaveTheirValuesAlone)
{
    processor.setParameter (1, 0.25f);   // LowGain
    processor.setParameter (2, 0.75f);   // LowMidFreq
    processor.setParameter (3, 0.6f);    // LowMidGain
    processor.setParameter (9, 0.4f);    // HighMidGain
    processor.setParameter (10, 0.3f);   // HighMidQ
    processor.setParameter (12, 0.2f);   // HighGain

    // Each attribute is one kind of bad or unusual value. Colour and NewKnob name no parameter at
    // all.
    const juce::String text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MYPLUGINSETTINGS LowFreq=\"0.3\" LowGain=\"loud\" "
        "LowMidFreq=\"inf\" LowMidGain=\"0.7x\" MidFreq=\" 0.125 \" Colour=\"red\" NewKnob=\"0.9\" "
        "MidGain=\"-0\" HighMidGain=\"1.5\" HighMidQ=\"-0.25\" HighGain=\"0.e-30805684210526315789\" "
        "current_program=\"12\"/>";
    const auto blob = blobAround (text);
    // The attributes are judged one at a time: good values are applied and bad ones are skipped,
    // without rejecting the whole blob.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (processor.getParameter (0), 0.3f);     // good value
    EXPECT_EQ (processor.getParameter (1), 0.25f);          // not a number
    EXPECT_EQ (processor.getParameter (2), 0.75f);          // not finite
    EXPECT_EQ (processor.getParameter (3), 0.6f);           // trailing junk
    EXPECT_EQ (processor.getParameter (5), 0.125f);         // white space around a number is fine
    // Unlike setParameter, the state reader rejects values outside 0..1.
    EXPECT_EQ (processor.getParameter (9), 0.4f);           // above 1
    EXPECT_EQ (processor.getParameter (10), 0.3f);          // below 0
    // An exponent too large for a double is rejected, rather than being read as zero.
    EXPECT_EQ (processor.getParameter (12), 0.2f);          // an exponent no double has
    EXPECT_FALSE (std::signbit (processor.getParameter (6))); // "-0" is 0
    // "-0" is accepted and stored as positive zero.
    EXPECT_EQ (processor.getParameter (6), 0.0f);
    EXPECT_EQ (processor.getParameter (7), 0.3023f);        // missing
    EXPECT_EQ (processor.getNumParameters(), 25);           // unknown attributes ignored
    // current_program 12 lies outside the ten slots, so program 0 stays current.
    EXPECT_EQ (processor.getCurrentProgram(), 0);           // program out of range
}

TEST_F (StateTest, ABadBlobChangesNothingAtAll)
{
    processor.setParameter (5, 0.2f);
    processor.setCurrentProgram (2);
    processor.setParameter (7, 0.9f);
    // The reference state has program 2 current with an edit in slot 2, so a bad blob that
    // disturbed either the slots or the program would change these bytes.
    const auto before = stateOf (processor);

    OstrelEqAudioProcessor other;
    other.setParameter (5, 0.8f);
    // This is a valid blob from another instance, used as material for the broken variants.
    const auto good = stateOf (other);

    // This copies only the first size bytes of the good blob.
    auto truncated = [&] (size_t size) { return juce::MemoryBlock (good.getData(), size); };

    auto wrongMagic = good;
    // This changes the first magic byte.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    auto overlongLength = good;
    // The length field at offset 4 is set well past the end of the blob.
    static_cast<juce::uint32*> (overlongLength.getData())[1] = 10000;

    struct Case { const char* what; juce::MemoryBlock blob; };

    const Case cases[] =
    {
        { "empty",                juce::MemoryBlock() },
        { "header only",          truncated (8) },
        { "cut in the text",      truncated (200) },
        { "cut before the end",   truncated (good.getSize() - 3) },
        { "wrong magic",          wrongMagic },
        { "length past the end",  overlongLength },
        { "another tag",          blobAround ("<?xml version=\"1.0\"?> <OTHERSETTINGS MidFreq=\"0.8\" current_program=\"1\"/>") },
        { "not XML",              blobAround ("MidFreq=0.8") },
        { "plain text",           juce::MemoryBlock ("MidFreq=0.8", 11) },
        { "a comment inside",     blobAround ("<MYPLUGINSETTINGS MidFreq=\"0.8\"><!-- x --></MYPLUGINSETTINGS>") },
        { "single quotes",        blobAround ("<MYPLUGINSETTINGS MidFreq='0.8'/>") },
        // A four-byte sequence begun on the text's last byte: decoding it
        // would read past the end.
        { "cut UTF-8 sequence",   blobAroundBytes ("<?xml version=\"1.0\"?> <MYPLUGINSETTINGS MidFreq=\"0.8\xf0") },
        { "invalid UTF-8",        blobAroundBytes ("<?xml version=\"1.0\"?> <MYPLUGINSETTINGS MidFreq=\"0.8\" x=\"\xdf\xdf\xb7\"/>") },
        // Deep enough to exhaust the stack of a recursive parser.
        { "deeply nested tags",   blobAround ("<?xml version=\"1.0\"?> <MYPLUGINSETTINGS MidFreq=\"0.8\">"
                                              + juce::String::repeatedString ("<a>", 300000)
                                              + juce::String::repeatedString ("</a>", 300000) + "</MYPLUGINSETTINGS>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case must be rejected as a whole, so the saved bytes must match the reference
        // exactly.
        processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (stateOf (processor), before);
    }

    // A null pointer with size zero must also be rejected without any change.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (processor), before);
}
