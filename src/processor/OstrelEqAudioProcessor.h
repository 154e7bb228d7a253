#pragma once

#include "engine/ChainSettings.h"
#include "engine/CoefficientUpdater.h"
#include "engine/Equaliser.h"
#include "ParameterStore.h"
#include "dsp/ParameterTable.h"
#include "ProgramBank.h"
#include "MatchSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The Lumarin equaliser: the object a host talks to.

    The host's glue around the engine: it owns the 25 parameter values, the
    program slots, the saved state, the coefficient update that designs the
    filter sections, and the running equaliser (Equaliser, src/engine) that
    its audio callback hands each block to. Every change of the sound takes one path: the
    value is stored (the live values are the current program's; a program's
    slot takes them when another program is selected), then the update
    redesigns the sections it touches and publishes the whole set; the
    parameter's bit is marked for the panel, which asks for the marks
    (takeUnshownChanges) while it is open. Nothing is posted to the panel:
    host automation arrives on the audio thread, where a message would cost
    an allocation, a lock and a system call.

    The parameter objects (HostParameter, one per index) are the one door to
    the values: whoever reads or writes a value (a host, the editor, a tool)
    goes through one of them, and the indexed and by-name operations below
    are thin adapters onto them. Only a program switch and a restored state
    replace the values in the store all at once.

    Threads: host automation writes values on the audio thread or the
    message thread, the editor writes from the message thread. Nothing the
    audio thread may call takes a lock or waits: the values are atomic, the
    coefficient update and program switches are combining (a thread that
    finds another at work leaves its change to it) and designs reach the
    audio thread through a lock-free triple buffer (see updateFilters and
    Equaliser). Only the state operations and getLatestSettings, which
    hosts call off the audio thread, may wait for a switch or a design to
    finish.

    Changes that would click are smoothed by the engine (see Equaliser).
*/
class OstrelEqAudioProcessor  : public juce::AudioProcessor
{
public:
    OstrelEqAudioProcessor();
    ~OstrelEqAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Mono in to mono out, or stereo in to stereo out. */
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    /** The host's own bypass (the framework's wrappers call this instead of
        processBlock while it is on): the output fades from the processed
        signal to the dry input (HostBypassFade), then is the dry input
        untouched; switched off, it fades back. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    //==============================================================================
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    //==============================================================================
    // The framework's indexed parameter interface, which older hosts, the
    // tools and the tests use: each operation forwards to the parameter
    // object of that index. An index outside the set reads as an empty name
    // and 0, and a write to it does nothing.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    float getParameterDefaultValue (int index) override;
    void setParameter (int index, float newValue) override;
    const juce::String getParameterText (int index) override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    /** The stored value of the named parameter as a 32-bit float, read through
        its parameter object; 0 when no parameter has that name. */
    float getParameterByName (const juce::String& name);

    /** Writes a value through the named parameter's object (live and so in the
        current program, then the coefficient update), without telling the
        host. A name that is not a parameter is ignored. */
    void setParameterByName (const juce::String& name, float value);

    /** Index of the named parameter, or -1. */
    int getParameterIndexByName (const juce::String& name);

    /** Brings every section in line with the whole parameter store for the
        given sample rate. Sections whose parameters
        (and rate) are unchanged since the last design keep their coefficients,
        which a fresh design would reproduce bit for bit; so one change costs
        the design of the sections it touches. Safe to call on any thread, also
        while the audio callback runs: it never waits for another thread and
        never allocates; if another thread is updating at the same moment,
        that thread picks this change up before it finishes. */
    void updateFilters (float newSampleRate);

    /** The coefficient set designed from the current values: the one the
        next audio block will use. For inspection, off the audio thread: if
        another thread is designing at that moment, this waits for it. */
    ChainSettings getLatestSettings();

    /** Restarts the colouring stage's generator from a known seed, for
        reproducible renders. Call while no block is being processed. */
    void setRandomSeed (juce::int64 seed);

    /** The parameters whose values were written since the last call (bit i
        for parameter i), and clears them: through their objects, by a
        program switch or by a restored state. The one reader, the open
        editor, polls this every frame and refreshes exactly these controls.
        Bits taken here belong to writes that are complete; a later write
        sets its bit again. Any thread; never waits. */
    std::uint32_t takeUnshownChanges() noexcept  { return unshownChanges.exchange (0); }

    /** True while there are marks for takeUnshownChanges to take; takes none. */
    bool hasUnshownChanges() const noexcept  { return unshownChanges.load() != 0; }

    //==============================================================================
    /** The match to a reference (MatchSession): learnt from this processor's
        input while the host plays. Message thread. */
    MatchSession& getMatch() noexcept  { return match; }

    /** Sets the fitted values of the match's result through each parameter's
        object inside a change gesture, so the host records them like knob
        moves; then the match ends. The input gain and the bypass keep their
        values: the fit decides the shape, not the level. False when there
        was no result to apply. Message thread. */
    bool applyMatch();

private:
    //==============================================================================
    // The parameter objects are the door to the store: they read it, and they
    // write it through writeValue.
    friend class HostParameter;

    /** Stores a value and marks it, then runs the coefficient update. */
    void writeValue (int index, double value);

    /** Every write to the values calls this with what it wrote (bit i =
        parameter i); the update designs what the bits reach. */
    void noteChanged (std::uint32_t changedBits) noexcept;

    void redesign();   // updateFilters at the stored rate
    void announceValuesToLv2Host();

    /** The parameter object of an index, or nullptr outside the set. */
    juce::AudioProcessorParameter* parameterAt (int index) const;

    /** The equaliser over the buffer's first two channels; false when it
        did not run (see Equaliser::process). */
    bool runEqualiser (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;

    /** Hands the block's input to the match while it learns and the host plays. */
    void learnInput (const juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    // The live values: the current program's.
    ParameterStore parameters;

    //==============================================================================
    static constexpr std::uint32_t allParameters = CoefficientUpdater::allParameters;

    // Designs on whichever thread changes a value, hands the sets to the
    // audio thread (see CoefficientUpdater).
    CoefficientUpdater updater;

    // What runs on the audio thread, fed by the updater.
    Equaliser equaliser { updater };

    // What was written since the editor last refreshed (takeUnshownChanges).
    std::atomic<std::uint32_t> unshownChanges { allParameters };

    // The program slots and switching between them; after the store and the
    // updater, which it refers to.
    ProgramBank programs { parameters, updater };

    // Learns the input and fits on a thread of its own; not part of the state.
    MatchSession match;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelEqAudioProcessor)
};
