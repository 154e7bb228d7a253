#pragma once

#include "engine/ChainSettings.h"
#include "engine/CoefficientUpdater.h"
#include "engine/SectionChains.h"
#include "ParameterStore.h"
#include "dsp/ParameterTable.h"
#include "ProgramBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The Lumarin equaliser: the object a host talks to.

    It owns the 25 parameter values, the program slots, the saved state, the
    eighteen filter sections and the coefficient update that designs them, and
    it runs the audio callback. Every change of the sound takes one path: the
    value is stored (the live values are the current program's; a program's
    slot takes them when another program is selected), then the update
    redesigns the sections it touches, publishes the whole
    set and broadcasts a change.

    Threads: host automation calls setParameter on the audio thread or the
    message thread, the editor calls from the message thread. Nothing the
    audio thread may call takes a lock or waits: the values are atomic, the
    coefficient update and program switches are combining (a thread that
    finds another at work leaves its change to it) and designs reach the
    audio thread through a lock-free triple buffer (see updateFilters and
    processBlock). Only the state operations and getLatestSettings, which
    hosts call off the audio thread, may wait for a switch or a design to
    finish.
*/
class OstrelEqAudioProcessor  : public juce::AudioProcessor,
                                public juce::ChangeBroadcaster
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
    // The host reaches the parameters by index, through the framework's
    // indexed parameter interface.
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

    /** The editor's path for knob moves: the framework's indexed
        setParameterNotifyingHost, so the host hears of the new value. An index
        outside the set does nothing. */
    void setParameterNotifyingHostFromEditor (int index, float newValue);

    /** The framework's indexed change gestures around a knob drag. */
    void beginParameterGestureFromEditor (int index);
    void endParameterGestureFromEditor (int index);

    //==============================================================================
    /** The stored value of the named parameter as a 32-bit float; 0 when no
        parameter has that name. */
    float getParameterByName (const juce::String& name);

    /** Stores a value under a parameter name (live and in the current program)
        and runs the coefficient update, without telling the host. A name that
        is not a parameter is ignored. */
    void setParameterByName (const juce::String& name, float value);

    /** Index of the named parameter, or -1. */
    int getParameterIndexByName (const juce::String& name);

    /** Brings every section in line with the whole parameter store for the
        given sample rate and broadcasts a change. Sections whose parameters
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

    /** The sample rate the coefficients are designed for. */
    float getDesignSampleRate() const;

private:
    //==============================================================================
    void storeValue (int index, double value);

    /** Every write to the values calls this with what it wrote (bit i =
        parameter i); the update designs what the bits reach. */
    void noteChanged (std::uint32_t changedBits) noexcept;


    void redesignAndBroadcast();   // updateFilters at the stored rate

    //==============================================================================
    // The live values: the current program's.
    ParameterStore parameters;

    // Both channels' section memories; only the audio callback touches them.
    std::unique_ptr<SectionChains> chains;

    float allpassLastOutput[2] {};
    float allpassLastInput[2] {};

    // Audio-thread side of the settings: the all-pass coefficient, the head
    // gain (outputGain) and the switch flags that the running callback uses.
    ChainSettings active;

    juce::Random random;

    //==============================================================================
    static constexpr std::uint32_t allParameters = CoefficientUpdater::allParameters;

    // Designs on whichever thread changes a value, hands the sets to the
    // audio thread (see CoefficientUpdater).
    CoefficientUpdater updater;

    // The program slots and switching between them; after the store and the
    // updater, which it refers to.
    ProgramBank programs { parameters, updater };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelEqAudioProcessor)
};
