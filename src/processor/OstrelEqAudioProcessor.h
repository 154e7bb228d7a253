#pragma once

#include "ChainSettings.h"
#include "CoefficientExchange.h"
#include "SectionChains.h"
#include "ParameterTable.h"
#include "ProgramSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The Lumarin equaliser: the object a host talks to.

    It owns the 25 parameter values, the program slots, the saved state, the
    eighteen filter sections and the coefficient update that designs them, and
    it runs the audio callback. Every change of the sound takes one path: the
    value is stored (in the parameter store and the current program slot),
    then updateFilters redesigns the sections it touches, publishes the whole
    set and broadcasts a change.

    Threads: host automation calls setParameter on the audio thread or the
    message thread, the editor calls from the message thread. The parameter
    store is guarded by a short spin lock held only while numbers are copied;
    designs are handed to the audio thread through a lock-free triple buffer
    (see updateFilters and processBlock).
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

    /** The newest coefficient set the update has designed (the one the next
        audio block will use). For inspection on the message thread. */
    ChainSettings getLatestSettings() const;

    /** Restarts the colouring stage's generator from a known seed, for
        reproducible renders. Call while no block is being processed. */
    void setRandomSeed (juce::int64 seed);

    /** The sample rate the coefficients are designed for. */
    float getDesignSampleRate() const;

private:
    //==============================================================================
    void storeValue (int index, double value);

    /** Every write to the parameter store calls this, holding storeLock, with
        the parameters it wrote (bit i = index i): the update designs from it. */
    void noteChanged (std::uint32_t changedParameterBits) noexcept;
    ParameterValues snapshotValues (float& rate, std::uint64_t& version) const;
    void redesignFromStore();
    void redesignAndBroadcast();   // updateFilters at the stored rate
    void resetNonFiniteMemories() noexcept;

    //==============================================================================
    juce::NamedValueSet parameters;
    juce::NamedValueSet defaultParameters;

    // Both channels' section memories; only the audio callback touches them.
    std::unique_ptr<SectionChains> chains;

    float allpassLastOutput[2] {};
    float allpassLastInput[2] {};

    // Audio-thread side of the settings: the all-pass coefficient, the head
    // gain (outputGain) and the switch flags that the running callback uses.
    ChainSettings active;

    float sampleRate = 44100.0f;

    juce::Random random;

    std::unique_ptr<ProgramSlot[]> programs;
    int currentProgram = 0;

    //==============================================================================
    static constexpr int numProgramSlots = 11;
    static constexpr int numHostPrograms = 10;

    // Guards the numbers in the parameter store, the program slots' values,
    // sampleRate and latestSettings. Held only while numbers are copied.
    mutable juce::SpinLock storeLock;
    std::atomic<std::uint64_t> storeVersion { 0 };

    // Set while one thread designs; the others leave their change to it.
    std::atomic<bool> updaterBusy { false };

    CoefficientExchange exchange;
    ChainSettings latestSettings;   // the newest published set; written by the updater only

    // Parameters written since the updater last read the store (under
    // storeLock); all of them at first, so the first update designs everything.
    static constexpr std::uint32_t allParameters = (1u << ParameterTable::numParameters) - 1u;
    std::uint32_t changedParameters = allParameters;

    // The updating thread's record of the values and rate latestSettings was
    // designed from (touched only while it holds updaterBusy), so that the
    // next update redesigns only what the changes reach.
    ParameterValues designedValues;
    float designedRate = 0.0f;   // 0: nothing designed yet
    BiquadCoefficients freshDesigns[numSections];   // designed, not yet copied under the lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelEqAudioProcessor)
};
