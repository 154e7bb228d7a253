// The whole processor as a host drives it: processBlock on real knob
// settings (every section in) at both rates and four block sizes, mono,
// silence after a loud passage, and blocks in which the host automates 0, 1,
// 5 or 25 parameters before the block (through the parameter objects, on the
// audio thread, as the plug-in wrappers pass changes on), and blocks in which
// a switch fades, the host's bypass fades, the input gain glides or a knob
// automated continuously glides.

#include "BenchSignals.h"
#include "KnobSettings.h"

#include <processor/OstrelEqAudioProcessor.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
    using namespace BenchSignals;

    /** The object a host writes a parameter through. */
    juce::AudioProcessorParameter& hostParameter (OstrelEqAudioProcessor& p, int index)
    {
        return *p.getParameters()[index];
    }

    std::unique_ptr<OstrelEqAudioProcessor> preparedProcessor (const ParameterValues& values, double rate, int block)
    {
        auto p = std::make_unique<OstrelEqAudioProcessor>();
        p->setRandomSeed (0x5deece66dLL);
        p->prepareToPlay (rate, block);

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            hostParameter (*p, i).setValue ((float) values[i]);

        return p;
    }

    /** Copies the input into the buffer and runs one block: what every
        processBlock benchmark times (the copy is the same for all). */
    void processOnce (OstrelEqAudioProcessor& p, juce::AudioBuffer<float>& buffer, const Stereo& input)
    {
        buffer.copyFrom (0, 0, input.left.data(), buffer.getNumSamples());

        if (buffer.getNumChannels() > 1)
            buffer.copyFrom (1, 0, input.right.data(), buffer.getNumSamples());

        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    void BM_ProcessBlock (benchmark::State& state, bool extreme, double rate, int block, int channels)
    {
        auto p = preparedProcessor (extreme ? KnobSettings::extreme() : KnobSettings::typical(), rate, block);
        const Stereo input = noise (block, 0.5f, 7u);
        juce::AudioBuffer<float> buffer (channels, block);

        for (auto _ : state)
            processOnce (*p, buffer, input);

        countFrames (state, block);
    }

    /** Silence right after loud input (the sections ring out), against the
        same processor on signal. */
    void BM_ProcessBlockAfterLoud (benchmark::State& state, bool silent)
    {
        constexpr int block = 512;
        auto p = preparedProcessor (KnobSettings::typical(), 44100.0, block);
        const Stereo loud = noise (block, 1.0f, 3u), input = silent ? silence (block) : noise (block, 1.0f, 9u);
        juce::AudioBuffer<float> buffer (2, block);

        for (auto _ : state)
        {
            state.PauseTiming();
            processOnce (*p, buffer, loud);
            state.ResumeTiming();
            processOnce (*p, buffer, input);
        }

        countFrames (state, block);
    }

    /** A 512-frame block preceded by `numChanges` host parameter changes.
        The knobs move between two settings; switches are written with the
        value they hold (no section's design reads a switch). A knob that
        moves a running section's coefficients starts a fade, so the block
        then runs two chains (BM_Changing shows that cost alone). */
    void BM_Automation (benchmark::State& state, int numChanges)
    {
        constexpr int block = 512;
        const auto a = KnobSettings::typical();
        auto b = a;

        for (int i = 0; i <= ParameterTable::inputGain; ++i)
            b[i] = a[i] + 0.05;

        auto p = preparedProcessor (a, 44100.0, block);
        const Stereo input = noise (block, 0.5f, 7u);
        juce::AudioBuffer<float> buffer (2, block);

        // The first numChanges parameters in index order (all 25 at most).
        juce::AudioProcessorParameter* parameters[ParameterTable::numParameters];
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            parameters[i] = &hostParameter (*p, i);

        bool toB = true;

        for (auto _ : state)
        {
            const auto& target = toB ? b : a;

            for (int c = 0; c < numChanges; ++c)
                parameters[c]->setValue ((float) target[c]);

            processOnce (*p, buffer, input);
            toB = ! toB;
        }

        countFrames (state, block);
    }

    /** What a block costs while a change is being smoothed, against the
        same block steady: every block starts a switch's fade (MF_In toggled
        before it), or the host's bypass goes on or off before it (its fade),
        or Outgain moves (a glide), or MidGain moves a little (the
        coefficients glide; its design is part of the cost, as it is of a
        host's automation). Every mode writes MF_In, Outgain and MidGain
        before each block, with the value they hold where they do not move. */
    enum class Change { none, switchFade, hostBypassFade, gainGlide, knobGlide };

    void BM_Changing (benchmark::State& state, Change change, int block)
    {
        auto p = preparedProcessor (KnobSettings::typical(), 44100.0, block);
        const Stereo input = noise (block, 0.5f, 7u);
        juce::AudioBuffer<float> buffer (2, block);
        auto& mfIn = hostParameter (*p, ParameterTable::mfIn);
        auto& inputGain = hostParameter (*p, ParameterTable::inputGain);
        auto& midGain = hostParameter (*p, ParameterTable::midGain);
        const float heldGain = inputGain.getValue();
        bool flip = false;

        // A knob automated continuously: up and down its range in steps of
        // a thousandth, a new value before every block (a 2 s sweep at
        // 44.1 kHz in 512-frame blocks moves about 0.006 a block).
        float knob = midGain.getValue(), knobStep = 0.001f;

        for (auto _ : state)
        {
            flip = ! flip;
            mfIn.setValue (change == Change::switchFade && flip ? 0.0f : 1.0f);
            inputGain.setValue (change == Change::gainGlide && flip ? heldGain + 0.05f : heldGain);

            if (change == Change::knobGlide)
            {
                if (knob + knobStep > 1.0f || knob + knobStep < 0.0f)
                    knobStep = -knobStep;

                knob += knobStep;
            }

            midGain.setValue (knob);

            if (change == Change::hostBypassFade && flip)
            {
                buffer.copyFrom (0, 0, input.left.data(), block);
                buffer.copyFrom (1, 0, input.right.data(), block);
                juce::MidiBuffer midi;
                p->processBlockBypassed (buffer, midi);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
                benchmark::ClobberMemory();
            }
            else
            {
                processOnce (*p, buffer, input);
            }
        }

        countFrames (state, block);
    }

    /** One host change alone (store, update, hand-over, broadcast), for a
        parameter that reaches no section, one bell, or a shelf and a bell. */
    void BM_HostChange (benchmark::State& state, int parameter)
    {
        auto p = preparedProcessor (KnobSettings::typical(), 44100.0, 512);
        auto& target = hostParameter (*p, parameter);
        const float values[2] = { 0.62f, 0.66f };
        int n = 0;

        for (auto _ : state)
            target.setValue (values[n++ & 1]);
    }

    /** updateFilters as the prepare call runs it: a new sample rate, so
        every section is designed. */
    void BM_UpdateFiltersNewRate (benchmark::State& state)
    {
        auto p = preparedProcessor (KnobSettings::typical(), 44100.0, 512);
        int n = 0;

        for (auto _ : state)
            p->updateFilters ((n++ & 1) != 0 ? 44100.0f : 48000.0f);
    }
}

/** Registers the processor benchmarks; called from the benchmarks' main. */
void registerProcessorBenchmarks()
{
    for (bool extreme : { false, true })
        for (double rate : rates)
            for (int block : blockSizes)
                benchmark::RegisterBenchmark (("BM_ProcessBlock/" + caseName (extreme, rate, block)).c_str(),
                                              BM_ProcessBlock, extreme, rate, block, 2);

    benchmark::RegisterBenchmark (("BM_ProcessBlockMono/" + caseName (false, 44100.0, 512)).c_str(),
                                  BM_ProcessBlock, false, 44100.0, 512, 1);

    benchmark::RegisterBenchmark ("BM_ProcessBlockAfterLoud/Signal", BM_ProcessBlockAfterLoud, false);
    benchmark::RegisterBenchmark ("BM_ProcessBlockAfterLoud/Silence", BM_ProcessBlockAfterLoud, true);

    for (int changes : { 0, 1, 5, 25 })
        benchmark::RegisterBenchmark (("BM_Automation/" + std::to_string (changes)).c_str(), BM_Automation, changes);

    benchmark::RegisterBenchmark ("BM_Changing/Steady", BM_Changing, Change::none, 512);
    benchmark::RegisterBenchmark ("BM_Changing/SwitchFade", BM_Changing, Change::switchFade, 512);
    benchmark::RegisterBenchmark ("BM_Changing/HostBypassFade", BM_Changing, Change::hostBypassFade, 512);
    benchmark::RegisterBenchmark ("BM_Changing/GainGlide", BM_Changing, Change::gainGlide, 512);
    benchmark::RegisterBenchmark ("BM_Changing/KnobGlide", BM_Changing, Change::knobGlide, 512);

    // The same at the small blocks of live sessions, where the host's change
    // (its design) weighs more.
    benchmark::RegisterBenchmark ("BM_Changing64/Steady", BM_Changing, Change::none, 64);
    benchmark::RegisterBenchmark ("BM_Changing64/KnobGlide", BM_Changing, Change::knobGlide, 64);

    benchmark::RegisterBenchmark ("BM_HostChange/Outgain", BM_HostChange, (int) ParameterTable::inputGain);
    benchmark::RegisterBenchmark ("BM_HostChange/MidGain", BM_HostChange, (int) ParameterTable::midGain);
    benchmark::RegisterBenchmark ("BM_HostChange/LowGain", BM_HostChange, (int) ParameterTable::lowGain);
    benchmark::RegisterBenchmark ("BM_UpdateFilters/NewRate", BM_UpdateFiltersNewRate);
}
