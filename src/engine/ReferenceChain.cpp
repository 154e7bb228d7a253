/*
 * Runs the reference chain one sample at a time. runChannels picks each section's starting
 * coefficients from the ramp's position or from the settings, then calls processChannel for the
 * left channel and after it the right. Both channels share the one seed, so the right channel's
 * draws continue where the left's stopped. processChannel does gain, three draws, colouring, the
 * sections and the all-pass for each sample.
 */
#include "ReferenceChain.h"

#include "RandomSequence.h"

#include <algorithm>
#include <iterator>

namespace
{
    // A direct-form biquad in double. The feed-forward terms are grouped ((b0·x + b1·x1) + b2·x2)
    // before a1·y1 and then a2·y2 are subtracted, and the fast kernel keeps this order. x2 and y2
    // must take the old x1 and y1 before those are overwritten.
    double runSection (FilterSection& memory, const BiquadCoefficients& c, double x) noexcept
    {
        const double y = ((c.b0 * x + c.b1 * memory.x1) + c.b2 * memory.x2)
                           - c.a1 * memory.y1 - c.a2 * memory.y2;
        memory.x2 = memory.x1;
        memory.x1 = x;
        memory.y2 = memory.y1;
        memory.y1 = y;
        return y;
    }

    /** One channel; with a ramp, the running sections' coefficients start
        at `coefficients` and move by the ramp's steps before each sample. */
    void processChannel (float* samples, int numSamples, const ChainSettings& settings, const float* inputGains,
                         BiquadCoefficients (&coefficients)[numSections], const CoefficientRamp* ramp,
                         FilterSection (&sections)[numSections],
                         float& allpassLastInput, float& allpassLastOutput, int64_t& seed) noexcept
    {
        const float c = settings.allpassCoefficient;

        for (int i = 0; i < numSamples; ++i)
        {
            // The gain is applied in single precision and only then widened.
            double x = (double) (samples[i] * (inputGains != nullptr ? inputGains[i] : settings.inputGain));

            // Three draws are taken on every sample, even when bypassed. For example, a stereo
            // block of 64 samples advances the seed 2 × 64 × 3 = 384 steps.
            const double r1 = RandomSequence::nextDouble (seed);
            const double r2 = RandomSequence::nextDouble (seed);
            const double r3 = RandomSequence::nextDouble (seed);

            const double t2 = r1 * Colouring::secondHarmonic * x * x;
            const double t3 = r2 * Colouring::thirdHarmonic * x * x * x;
            const double t5 = r3 * Colouring::fifthHarmonic * x * x * x * x * x;
            // The sum is t5 + (t3 + t2), then x is added last.
            x = (t5 + (t3 + t2)) + x;

            // Bypass skips only the sections; the colouring, the draws and the all-pass still run.
            if (! settings.bypassed)
                for (int s = 0; s < numSections; ++s)
                    if (settings.isSectionOn (s))
                    {
                        // The step is added before the sample, so sample i uses the position plus
                        // i + 1 steps. Coefficients move only for the sections that run.
                        if (ramp != nullptr)
                            coefficients[s] = CoefficientRamp::advanced (coefficients[s], ramp->step[s]);

                        x = runSection (sections[s], coefficients[s], x);
                    }

            // The value is narrowed to single here, and the all-pass works in single from this
            // point.
            const float v = (float) x;
            const float out = c * allpassLastOutput + (allpassLastInput - c * v);
            allpassLastInput = v;
            allpassLastOutput = out;
            samples[i] = out;
        }
    }
}

namespace
{
    void runChannels (float* left, float* right, int numSamples, const ChainSettings& settings,
                      const float* inputGains, CoefficientRamp* ramp, ChainState& state) noexcept
    {
        // Returns before the seed, the ramp or any memory is touched.
        if (numSamples <= 0)
            return;

        // Both channels start from the same coefficients; the ramp keeps
        // where the left channel's run left them (the right's ends at the same).
        BiquadCoefficients coefficients[numSections];

        for (int s = 0; s < numSections; ++s)
            coefficients[s] = ramp != nullptr ? ramp->position[s] : settings.sections[s];

        // The left channel ramps a copy, so `coefficients` keeps the starting values for the right
        // channel.
        BiquadCoefficients channelCoefficients[numSections];
        std::copy (std::begin (coefficients), std::end (coefficients), channelCoefficients);
        processChannel (left, numSamples, settings, inputGains, channelCoefficients, ramp, state.sections[0],
                        state.allpassLastInput[0], state.allpassLastOutput[0], state.seed);

        // The ramp's position is taken from the left channel's end; the right applies the same
        // steps and ends at the same values.
        if (ramp != nullptr)
            std::copy (std::begin (channelCoefficients), std::end (channelCoefficients), ramp->position);

        // For a mono buffer, the right channel's memories keep their values.
        if (right != nullptr)
            processChannel (right, numSamples, settings, inputGains, coefficients, ramp, state.sections[1],
                            state.allpassLastInput[1], state.allpassLastOutput[1], state.seed);
    }
}

void processBlockReference (float* left, float* right, int numSamples,
                            const ChainSettings& settings, ChainState& state)
{
    runChannels (left, right, numSamples, settings, nullptr, nullptr, state);
}

void processBlockReference (float* left, float* right, int numSamples,
                            const ChainSettings& settings, const float* inputGains, ChainState& state)
{
    runChannels (left, right, numSamples, settings, inputGains, nullptr, state);
}

void processBlockReference (float* left, float* right, int numSamples,
                            const ChainSettings& settings, CoefficientRamp& ramp, ChainState& state)
{
    runChannels (left, right, numSamples, settings, nullptr, &ramp, state);
}
