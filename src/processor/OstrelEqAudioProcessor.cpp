#include "OstrelEqAudioProcessor.h"

#include "engine/EqualiserKernel.h"
#include "engine/NonFiniteMemories.h"
#include "HostParameter.h"
#include "ParameterText.h"
#include "SavedState.h"
#include "../editor/OstrelEqAudioProcessorEditor.h"

//==============================================================================
OstrelEqAudioProcessor::OstrelEqAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    random.setSeedRandomly();
    active.outputGain = 1.0f;

    chains = std::make_unique<SectionChains>();

    // Until prepareToPlay sets the host's rate: the defaults' rate.
    headGainGlide.prepare (44100.0);

    // The door to the values, in index order: hosts, the editor and the
    // indexed operations below all read and write through these objects.
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        addParameter (new HostParameter (*this, i));
}

OstrelEqAudioProcessor::~OstrelEqAudioProcessor()
{
    chains.reset();
}

//==============================================================================
const juce::String OstrelEqAudioProcessor::getName() const   { return "Lumarin"; }
double OstrelEqAudioProcessor::getTailLengthSeconds() const  { return 0.0; }
bool OstrelEqAudioProcessor::acceptsMidi() const             { return false; }
bool OstrelEqAudioProcessor::producesMidi() const            { return false; }
bool OstrelEqAudioProcessor::hasEditor() const               { return true; }
void OstrelEqAudioProcessor::releaseResources()              {}

bool OstrelEqAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The callback equalises the channels it is given and nothing else: a
    // layout with more outputs than inputs would hand it a channel that holds
    // no input, and channels past two would pass through untouched.
    const auto in  = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* OstrelEqAudioProcessor::createEditor()
{
    return new OstrelEqAudioProcessorEditor (*this);
}

juce::int32 OstrelEqAudioProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                                    const juce::AudioChannelSet&,
                                                                    bool idForAudioSuite) const
{
    const auto base = idForAudioSuite ? (juce::int32) 0x6a796161   // 'jyaa'
                                      : (juce::int32) 0x6a636161;  // 'jcaa'
    return base + (mainInputLayout == juce::AudioChannelSet::mono() ? 1 : 0);
}

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

int OstrelEqAudioProcessor::getNumParameters()
{
    return ParameterTable::numParameters;
}

const juce::String OstrelEqAudioProcessor::getParameterName (int index)
{
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return {};

    return ParameterTable::entries[index].name;
}

float OstrelEqAudioProcessor::getParameter (int index)
{
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return 0.0f;

    return getParameters()[index]->getValue();
}

float OstrelEqAudioProcessor::getParameterDefaultValue (int index)
{
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return 0.0f;

    return getParameters()[index]->getDefaultValue();
}

void OstrelEqAudioProcessor::setParameter (int index, float newValue)
{
    // Hosts send no index past the table, and nothing may grow the set.
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return;

    getParameters()[index]->setValue (newValue);
}

const juce::String OstrelEqAudioProcessor::getParameterText (int index)
{
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return parameterText ({}, 0.0);

    return getParameters()[index]->getCurrentValueAsText();
}

const juce::String OstrelEqAudioProcessor::getInputChannelName (int channelIndex) const   { return juce::String (channelIndex + 1); }
const juce::String OstrelEqAudioProcessor::getOutputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
bool OstrelEqAudioProcessor::isInputChannelStereoPair (int) const                         { return true; }
bool OstrelEqAudioProcessor::isOutputChannelStereoPair (int) const                        { return true; }

//==============================================================================
// An unknown name gives index -1, which reads as 0 and writes nothing.
float OstrelEqAudioProcessor::getParameterByName (const juce::String& name)
{
    return getParameter (getParameterIndexByName (name));
}

void OstrelEqAudioProcessor::setParameterByName (const juce::String& name, float value)
{
    setParameter (getParameterIndexByName (name), value);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

int OstrelEqAudioProcessor::getParameterIndexByName (const juce::String& name)
{
    return ParameterTable::indexOf (name.toRawUTF8());
}

void OstrelEqAudioProcessor::writeValue (int index, double value)
{
    // The live values are the current program's: its slot is written when
    // another program is selected, so a change is one store here.
    parameters.set (index, value);
    noteChanged (1u << index);
    redesignAndBroadcast();
}

void OstrelEqAudioProcessor::noteChanged (std::uint32_t changedBits) noexcept
{
    updater.noteChanged (changedBits);
    unshownChanges.fetch_or (changedBits & allParameters);
}

std::uint32_t OstrelEqAudioProcessor::takeUnshownChanges() noexcept
{
    return unshownChanges.exchange (0);
}

//==============================================================================
int OstrelEqAudioProcessor::getNumPrograms()     { return ProgramBank::numHostPrograms; }
int OstrelEqAudioProcessor::getCurrentProgram()  { return programs.current(); }

void OstrelEqAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, ProgramBank::numHostPrograms))
        return;

    // Another program replaces every value the panel shows: marked once the
    // switch is made, before the broadcast that makes the panel look.
    const bool another = index != programs.current();
    programs.request (index);

    if (another)
        unshownChanges.fetch_or (allParameters);

    redesignAndBroadcast();
    sendChangeMessage();
    announceValuesToLv2Host();
}

const juce::String OstrelEqAudioProcessor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, ProgramBank::numHostPrograms))
        return {};

    // Hosts list programs by name; an unnamed slot still needs one there.
    if (programs.name (index).isEmpty())
        return "Program " + juce::String (index + 1);

    return programs.name (index);
}

void OstrelEqAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (juce::isPositiveAndBelow (index, ProgramBank::numHostPrograms))
        programs.rename (index, newName);
}

//==============================================================================
void OstrelEqAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Not in the middle of a program switch, which would mix two programs.
    programs.hold();
    const auto values = parameters.snapshot();
    const int program = programs.current();

    if (programs.release())
        redesignAndBroadcast();

    destData.reset();
    copyXmlToBinary (*SavedState::createElement (values, program), destData);
}

void OstrelEqAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto contents = SavedState::read (data, sizeInBytes);

    if (! contents.has_value())
        return;

    programs.hold();

    // The state names the current program and the values it plays; the
    // program that was current keeps what it played in its slot.
    if (const auto program = contents->currentProgram; program.has_value()
                                                        && juce::isPositiveAndBelow (*program, ProgramBank::numHostPrograms))
        programs.adoptCurrent (*program);

    for (int i = 0; i < ParameterTable::numParameters; ++i)
        if (const auto& value = contents->values[i]; value.has_value())
            parameters.set (i, *value);

    noteChanged (allParameters | CoefficientUpdater::valuesReplaced);
    programs.release();
    redesignAndBroadcast();
    announceValuesToLv2Host();
}

// An LV2 host learns a value only from the framework's LV2 wrapper, which
// sends one (patch:Set, in the parameter's physical units) for a parameter
// the processor reports as changed, at the end of the next run; it does not
// answer a host's request for the values (patch:Get). So whenever values
// change without a host's or the panel's report (a new instance, a restored
// state, another program or a preset), every value is reported. Other
// formats read the values themselves after a restore: a report there would
// look like an edit by the user. Not on the audio thread: the report takes
// the framework's listener lock, and an LV2 host restores and selects
// programs off it.
void OstrelEqAudioProcessor::announceValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
float OstrelEqAudioProcessor::getDesignSampleRate() const
{
    return updater.getSampleRate();
}

void OstrelEqAudioProcessor::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

void OstrelEqAudioProcessor::updateFilters (float newSampleRate)
{
    updater.setSampleRate (newSampleRate);
    redesignAndBroadcast();
}

void OstrelEqAudioProcessor::redesignAndBroadcast()
{
    updater.update (parameters);
    sendChangeMessage();
}

ChainSettings OstrelEqAudioProcessor::getLatestSettings()
{
    return updater.latest (parameters);
}

//==============================================================================
void OstrelEqAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    updateFilters ((float) newSampleRate);

    for (int channel = 0; channel < 2; ++channel)
    {
        allpassLastInput[channel] = 0.0f;
        allpassLastOutput[channel] = 0.0f;
    }

    // A new start: no fade or glide carries over; the first block takes the
    // settings as they are.
    crossfade.prepare (newSampleRate, maximumExpectedSamplesPerBlock);
    headGainGlide.prepare (newSampleRate);
    hostBypass.prepare (newSampleRate);

    // The LV2 wrapper prepares a new instance as soon as it is listening:
    // the host's controls then start from the values, not from nothing.
    announceValuesToLv2Host();
}

void OstrelEqAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Runs on the audio thread. Guarantees: no allocation, no lock, no system
    // call, no logging and no filter design. The newest complete coefficient
    // set published by updateFilters (on any thread) is taken over at the
    // start of the block through a wait-free triple buffer, so a block never
    // sees a partly written set; the section memories carry over unchanged.
    // Subnormals are flushed for the block: the decaying tails of the
    // recursive sections would otherwise make silence cost twice a signal.
    // The fades and the glide work in buffers sized by prepareToPlay.
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    auto* left  = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // The host's bypass is off here; it may still be fading back in.
    hostBypass.run (left, right, numSamples, false, [this] (float* l, float* r, int n) { runChain (l, r, n); });
    clearNonFiniteMemories (*chains, allpassLastInput, allpassLastOutput);
}

void OstrelEqAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The audio thread, with processBlock's guarantees. Once faded out this
    // is a true bypass: the chain does not run and the input passes as it is.
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    if (numSamples > 0 && buffer.getNumChannels() > 0
        && hostBypass.run (buffer.getWritePointer (0),
                           buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                           numSamples, true, [this] (float* l, float* r, int n) { runChain (l, r, n); }))
    {
        clearNonFiniteMemories (*chains, allpassLastInput, allpassLastOutput);
        return;
    }

    juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

void OstrelEqAudioProcessor::runChain (float* left, float* right, int numSamples) noexcept
{
    // New coefficients, old memories: each section continues from its state.
    if (updater.fetch (active))
        crossfade.settingsMayHaveChanged();

    headGainGlide.setTarget (active.outputGain, numSamples);

    auto seed = (std::int64_t) random.getSeed();

    if (headGainGlide.isSteady())
    {
        crossfade.process (left, right, numSamples, active, chains->sections, allpassLastInput, allpassLastOutput, seed);
    }
    else
    {
        // The gain of each sample is applied here; the chain's head gain of
        // exactly 1 leaves those products as they are.
        headGainGlide.apply (left, right, numSamples);
        ChainSettings gliding = active;
        gliding.outputGain = 1.0f;
        crossfade.process (left, right, numSamples, gliding, chains->sections, allpassLastInput, allpassLastOutput, seed);
    }

    random.setSeed ((juce::int64) seed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstrelEqAudioProcessor();
}
