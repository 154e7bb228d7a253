#include "OstrelEqAudioProcessor.h"

#include "HostParameter.h"
#include "SavedState.h"
#include "../editor/OstrelEqAudioProcessorEditor.h"

//==============================================================================
OstrelEqAudioProcessor::OstrelEqAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    juce::Random generator;
    generator.setSeedRandomly();
    equaliser.setSeed (generator.getSeed());

    // The door to the values, in index order: hosts, the editor and the
    // indexed operations below all read and write through these objects.
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        addParameter (new HostParameter (*this, i));
}

OstrelEqAudioProcessor::~OstrelEqAudioProcessor() = default;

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

void OstrelEqAudioProcessor::writeValue (int index, double value)
{
    // The live values are the current program's: its slot is written when
    // another program is selected, so a change is one store here.
    parameters.set (index, value);
    noteChanged (1u << index);
    redesign();
}

void OstrelEqAudioProcessor::noteChanged (std::uint32_t changedBits) noexcept
{
    updater.noteChanged (changedBits);
    unshownChanges.fetch_or (changedBits & allParameters);
}

//==============================================================================
int OstrelEqAudioProcessor::getNumPrograms()     { return ProgramBank::numHostPrograms; }
int OstrelEqAudioProcessor::getCurrentProgram()  { return programs.current(); }

void OstrelEqAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, ProgramBank::numHostPrograms))
        return;

    // Another program replaces every value the panel shows.
    const bool another = index != programs.current();
    programs.request (index);

    if (another)
        unshownChanges.fetch_or (allParameters);

    redesign();
    announceValuesToLv2Host();
}

const juce::String OstrelEqAudioProcessor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, ProgramBank::numHostPrograms))
        return {};

    // Hosts list programs by name; an unnamed slot still needs one there.
    const auto name = programs.name (index);
    return name.isNotEmpty() ? name : ProgramBank::defaultName (index);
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
        redesign();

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
    redesign();
    announceValuesToLv2Host();
}

// An LV2 host owns the parameters' control ports and learns of a value the
// plug-in changed itself (a restored state, another program or a preset)
// only when told: the LV2 wrapper passes every value reported here to the
// host's control (through the open UI, or Ardour's automation-control
// message), never into the ports. Other formats read the values themselves
// after a restore: a report there would look like an edit by the user. Not
// on the audio thread: the report takes the framework's listener lock, and an
// LV2 host restores and selects programs off it.
void OstrelEqAudioProcessor::announceValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
void OstrelEqAudioProcessor::setRandomSeed (juce::int64 seed)
{
    equaliser.setSeed (seed);
}

void OstrelEqAudioProcessor::updateFilters (float newSampleRate)
{
    updater.setSampleRate (newSampleRate);
    redesign();
}

void OstrelEqAudioProcessor::redesign()
{
    updater.update (parameters);
}

ChainSettings OstrelEqAudioProcessor::getLatestSettings()
{
    return updater.latest (parameters);
}

//==============================================================================
void OstrelEqAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    updateFilters ((float) newSampleRate);
    equaliser.prepare (newSampleRate, maximumExpectedSamplesPerBlock);
    match.sampleRateChanged (newSampleRate);
}

void OstrelEqAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    learnInput (buffer);
    runEqualiser (buffer, false);
}

void OstrelEqAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Once faded out this is a true bypass: the chain does not run and the
    // input passes as it is. A match learning meanwhile stops.
    match.noteHostBypass();

    if (! runEqualiser (buffer, true))
        juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

bool OstrelEqAudioProcessor::runEqualiser (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    // The audio thread: no allocation, no lock, no system call, no logging
    // and no filter design (see Equaliser). Subnormals are flushed for the
    // block.
    const juce::ScopedNoDenormals noDenormals;
    const int channels = buffer.getNumChannels();

    return channels > 0
        && equaliser.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr,
                              buffer.getNumSamples(), hostBypassed);
}

void OstrelEqAudioProcessor::learnInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    // The audio thread: a copy into the match's wait-free queue, nothing
    // more. A stopped transport teaches nothing (hosts without a transport
    // give no position and always count as playing).
    const int channels = buffer.getNumChannels();

    if (channels == 0)
        return;

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition(); position.hasValue() && ! position->getIsPlaying())
            return;

    const float* left = buffer.getReadPointer (0);
    match.learn (left, channels > 1 ? buffer.getReadPointer (1) : left, buffer.getNumSamples());
}

bool OstrelEqAudioProcessor::applyMatch()
{
    const auto status = match.status();

    if (status.stage != MatchSession::Stage::fitted || ! status.result.has_value())
        return false;

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        if (i == ParameterTable::inputGain || i == ParameterTable::bypass)
            continue;

        auto* parameter = parameterAt (i);
        const auto value = (float) status.result->settings[i];

        if (parameter->getValue() == value)
            continue;

        // As a knob move: the host records it (automation, undo, session).
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    match.cancel();
    return true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstrelEqAudioProcessor();
}
