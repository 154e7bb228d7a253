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

    // Hosts reach the parameters through these objects, in index order; they
    // forward to the indexed operations below.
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

    return (float) parameters.get (index);
}

float OstrelEqAudioProcessor::getParameterDefaultValue (int index)
{
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return 0.0f;

    return (float) ParameterTable::entries[index].defaultValue;
}

void OstrelEqAudioProcessor::setParameter (int index, float newValue)
{
    // Indices past the table would add an entry to the store: hosts send
    // none, and nothing else may grow it.
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return;

    storeValue (index, (double) newValue);
    redesignAndBroadcast();
}

const juce::String OstrelEqAudioProcessor::getParameterText (int index)
{
    if (! juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        return parameterText ({}, 0.0);

    return parameterText (ParameterTable::entries[index].name, (double) getParameter (index));
}

const juce::String OstrelEqAudioProcessor::getInputChannelName (int channelIndex) const   { return juce::String (channelIndex + 1); }
const juce::String OstrelEqAudioProcessor::getOutputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
bool OstrelEqAudioProcessor::isInputChannelStereoPair (int) const                         { return true; }
bool OstrelEqAudioProcessor::isOutputChannelStereoPair (int) const                        { return true; }

void OstrelEqAudioProcessor::setParameterNotifyingHostFromEditor (int index, float newValue)
{
    setParameterNotifyingHost (index, newValue);
}

void OstrelEqAudioProcessor::beginParameterGestureFromEditor (int index)
{
    if (juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        beginParameterChangeGesture (index);
}

void OstrelEqAudioProcessor::endParameterGestureFromEditor (int index)
{
    if (juce::isPositiveAndBelow (index, ParameterTable::numParameters))
        endParameterChangeGesture (index);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==============================================================================
float OstrelEqAudioProcessor::getParameterByName (const juce::String& name)
{
    const auto index = getParameterIndexByName (name);

    if (index < 0)
        return 0.0f;

    return (float) parameters.get (index);
}

void OstrelEqAudioProcessor::setParameterByName (const juce::String& name, float value)
{
    const auto index = getParameterIndexByName (name);

    // An unknown name would add an entry to the store and so a 26th parameter.
    if (index < 0)
        return;

    storeValue (index, (double) value);
    redesignAndBroadcast();
}

int OstrelEqAudioProcessor::getParameterIndexByName (const juce::String& name)
{
    return ParameterTable::indexOf (name.toRawUTF8());
}

void OstrelEqAudioProcessor::storeValue (int index, double value)
{
    // The live values are the current program's: its slot is written when
    // another program is selected, so a change is one store here.
    parameters.set (index, value);
    noteChanged (1u << index);
}

void OstrelEqAudioProcessor::noteChanged (std::uint32_t changedBits) noexcept
{
    updater.noteChanged (changedBits);
}

//==============================================================================
int OstrelEqAudioProcessor::getNumPrograms()     { return ProgramBank::numHostPrograms; }
int OstrelEqAudioProcessor::getCurrentProgram()  { return programs.current(); }

void OstrelEqAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, ProgramBank::numHostPrograms))
        return;

    programs.request (index);
    redesignAndBroadcast();
    sendChangeMessage();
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

    noteChanged (allParameters);
    programs.release();
    redesignAndBroadcast();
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
void OstrelEqAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    updateFilters ((float) newSampleRate);

    for (int channel = 0; channel < 2; ++channel)
    {
        allpassLastInput[channel] = 0.0f;
        allpassLastOutput[channel] = 0.0f;
    }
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
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    // New coefficients, old memories: each section continues from its state.
    updater.fetch (active);

    auto* left  = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    auto seed = (std::int64_t) random.getSeed();
    processBlockFast (left, right, numSamples, active, chains->sections, allpassLastInput, allpassLastOutput, seed);
    random.setSeed ((juce::int64) seed);

    clearNonFiniteMemories (*chains, allpassLastInput, allpassLastOutput);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstrelEqAudioProcessor();
}
