#include "ReferenceChain.h"

#include "RandomSequence.h"

#include <algorithm>
#include <iterator>

namespace
{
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
    void processChannel (float* samples, int numSamples, const ChainSettings& settings, const float* headGains,
                         BiquadCoefficients (&coefficients)[numSections], const CoefficientRamp* ramp,
                         FilterSection (&sections)[numSections],
                         float& allpassLastInput, float& allpassLastOutput, int64_t& seed) noexcept
    {
        const float c = settings.allpassCoefficient;

        for (int i = 0; i < numSamples; ++i)
        {
            double x = (double) (samples[i] * (headGains != nullptr ? headGains[i] : settings.outputGain));

            const double r1 = RandomSequence::nextDouble (seed);
            const double r2 = RandomSequence::nextDouble (seed);
            const double r3 = RandomSequence::nextDouble (seed);

            const double t2 = r1 * Colouring::secondHarmonic * x * x;
            const double t3 = r2 * Colouring::thirdHarmonic * x * x * x;
            const double t5 = r3 * Colouring::fifthHarmonic * x * x * x * x * x;
            x = (t5 + (t3 + t2)) + x;

            if (! settings.bypassed)
                for (int s = 0; s < numSections; ++s)
                    if (settings.isSectionOn (s))
                    {
                        if (ramp != nullptr)
                            coefficients[s] = CoefficientRamp::advanced (coefficients[s], ramp->step[s]);

                        x = runSection (sections[s], coefficients[s], x);
                    }

            const float v = (float) x;
            const float out = c * allpassLastOutput + (allpassLastInput - c * v);
            allpassLastInput = v;
            allpassLastOutput = out;
            samples[i] = out;
        }
    }
}

void processBlockReference (float* channel0, float* channel1, int numSamples,
                            const ChainSettings& settings,
                            FilterSection (&sections)[2][numSections],
                            float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                            int64_t& randomSeed)
{
    processBlockReference (channel0, channel1, numSamples, settings, nullptr,
                           sections, allpassLastInput, allpassLastOutput, randomSeed);
}

namespace
{
    void runChannels (float* channel0, float* channel1, int numSamples,
                      const ChainSettings& settings, const float* headGains, CoefficientRamp* ramp,
                      FilterSection (&sections)[2][numSections],
                      float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                      int64_t& randomSeed) noexcept
    {
        if (numSamples <= 0)
            return;

        // Both channels start from the same coefficients; the ramp keeps
        // where channel 0's run left them (channel 1's ends at the same).
        BiquadCoefficients coefficients[numSections];

        for (int s = 0; s < numSections; ++s)
            coefficients[s] = ramp != nullptr ? ramp->position[s] : settings.sections[s];

        BiquadCoefficients channelCoefficients[numSections];
        std::copy (std::begin (coefficients), std::end (coefficients), channelCoefficients);
        processChannel (channel0, numSamples, settings, headGains, channelCoefficients, ramp, sections[0],
                        allpassLastInput[0], allpassLastOutput[0], randomSeed);

        if (ramp != nullptr)
            std::copy (std::begin (channelCoefficients), std::end (channelCoefficients), ramp->position);

        if (channel1 != nullptr)
            processChannel (channel1, numSamples, settings, headGains, coefficients, ramp, sections[1],
                            allpassLastInput[1], allpassLastOutput[1], randomSeed);
    }
}

void processBlockReference (float* channel0, float* channel1, int numSamples,
                            const ChainSettings& settings, const float* headGains,
                            FilterSection (&sections)[2][numSections],
                            float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                            int64_t& randomSeed)
{
    runChannels (channel0, channel1, numSamples, settings, headGains, nullptr, sections,
                 allpassLastInput, allpassLastOutput, randomSeed);
}

void processBlockReference (float* channel0, float* channel1, int numSamples,
                            const ChainSettings& settings, CoefficientRamp& ramp,
                            FilterSection (&sections)[2][numSections],
                            float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                            int64_t& randomSeed)
{
    runChannels (channel0, channel1, numSamples, settings, nullptr, &ramp, sections,
                 allpassLastInput, allpassLastOutput, randomSeed);
}
