#include "ChainCrossfade.h"

#include "EqualiserKernel.h"
#include "RandomSequence.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
    void copySwitches (ChainSettings& dest, const ChainSettings& source) noexcept
    {
        dest.bypassed = source.bypassed;
        dest.lowMidOn = source.lowMidOn;
        dest.midOn = source.midOn;
        dest.highMidOn = source.highMidOn;
        dest.passFiltersOn = source.passFiltersOn;
        dest.lowOn = source.lowOn;
        dest.highOn = source.highOn;
        dest.lowCutOn = source.lowCutOn;
        dest.highCutOn = source.highCutOn;
    }
}

ChainCrossfade::ChainCrossfade()
{
    prepare (44100.0, 1024);
}

void ChainCrossfade::prepare (double sampleRate, int maximumBlockSize)
{
    ramp.prepare (sampleRate);

    // At least a whole fade: a block longer than this ends its fade inside.
    const auto room = (size_t) std::max (maximumBlockSize, ramp.length());

    for (auto& channel : oldOutput)
        channel.assign (room, 0.0f);

    fadeStep = -1;
    hasPlayed = false;
}

unsigned ChainCrossfade::runningSections (const ChainSettings& settings) noexcept
{
    unsigned mask = 0;

    if (! settings.bypassed)
        for (int s = 0; s < numSections; ++s)
            if (settings.isSectionOn (s))
                mask |= 1u << s;

    return mask;
}

void ChainCrossfade::process (float* channel0, float* channel1, int numSamples,
                              const ChainSettings& settings,
                              FilterSection (&sections)[2][numSections],
                              float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                              int64_t& randomSeed) noexcept
{
    // Audio thread: no allocation, no lock, no design; copies of a few
    // hundred bytes and a second kernel run only while a fade is in progress.
    if (numSamples <= 0)
        return;

    if (! hasPlayed)
    {
        copySwitches (playingSwitches, settings);
        hasPlayed = true;
    }

    const unsigned wanted = runningSections (settings);

    if (fadeStep < 0)
    {
        if (wanted == runningSections (playingSwitches))
        {
            // The steady path: exactly one kernel run, as without fades.
            copySwitches (playingSwitches, settings);
            processBlockFast (channel0, channel1, numSamples, settings, sections,
                              allpassLastInput, allpassLastOutput, randomSeed);
            return;
        }

        startFade (settings, sections, allpassLastInput, allpassLastOutput);
    }
    else if (wanted == runningSections (leavingSwitches))
    {
        turnFadeRound (sections, allpassLastInput, allpassLastOutput);
    }
    else if (wanted == runningSections (playingSwitches))
    {
        copySwitches (playingSwitches, settings);
    }
    // Otherwise the change waits for this fade to end.

    // Both chains take the newest coefficients, each with its own switches.
    ChainSettings newChain = settings, oldChain = settings;
    copySwitches (newChain, playingSwitches);
    copySwitches (oldChain, leavingSwitches);

    const int fadeFrames = std::min (numSamples, ramp.length() - fadeStep);

    runOldChain (channel0, channel1, numSamples, fadeFrames, oldChain, randomSeed);
    processBlockFast (channel0, channel1, numSamples, newChain, sections,
                      allpassLastInput, allpassLastOutput, randomSeed);

    ramp.mix (oldOutput[0].data(), channel0, channel0, fadeFrames, fadeStep);

    if (channel1 != nullptr)
        ramp.mix (oldOutput[1].data(), channel1, channel1, fadeFrames, fadeStep);

    fadeStep += fadeFrames;

    if (fadeStep >= ramp.length())
        fadeStep = -1;
}

void ChainCrossfade::startFade (const ChainSettings& settings,
                                const FilterSection (&sections)[2][numSections],
                                const float (&allpassLastInput)[2], const float (&allpassLastOutput)[2]) noexcept
{
    copySwitches (leavingSwitches, playingSwitches);
    copySwitches (playingSwitches, settings);

    std::memcpy (leavingSections, sections, sizeof (leavingSections));

    for (int c = 0; c < 2; ++c)
    {
        leavingAllpassInput[c] = allpassLastInput[c];
        leavingAllpassOutput[c] = allpassLastOutput[c];
    }

    fadeStep = 0;
}

void ChainCrossfade::turnFadeRound (FilterSection (&sections)[2][numSections],
                                    float (&allpassLastInput)[2], float (&allpassLastOutput)[2]) noexcept
{
    // The chain being left becomes the one faded to: its memories move into
    // place, and the mix stands where it stood (the ramp is symmetric).
    std::swap (playingSwitches, leavingSwitches);

    for (int c = 0; c < 2; ++c)
    {
        for (int s = 0; s < numSections; ++s)
            std::swap (sections[c][s], leavingSections[c][s]);

        std::swap (allpassLastInput[c], leavingAllpassInput[c]);
        std::swap (allpassLastOutput[c], leavingAllpassOutput[c]);
    }

    fadeStep = ramp.length() - fadeStep;
}

void ChainCrossfade::runOldChain (const float* channel0, const float* channel1, int numSamples, int fadeFrames,
                                  const ChainSettings& oldSettings, int64_t seed) noexcept
{
    const bool stereo = channel1 != nullptr;

    if ((size_t) numSamples <= oldOutput[0].size())
    {
        // One kernel run over the whole block, as the new chain's: the same
        // draws, and the memories stay exact for a fade that goes on.
        std::memcpy (oldOutput[0].data(), channel0, sizeof (float) * (size_t) numSamples);

        if (stereo)
            std::memcpy (oldOutput[1].data(), channel1, sizeof (float) * (size_t) numSamples);

        processBlockFast (oldOutput[0].data(), stereo ? oldOutput[1].data() : nullptr, numSamples, oldSettings,
                          leavingSections, leavingAllpassInput, leavingAllpassOutput, seed);
        return;
    }

    // A block longer than the room: the fade ends inside it, so only its
    // first fadeFrames are needed and the memories are dropped after. Each
    // channel runs alone with the draws it gets in a whole-block run:
    // channel 0's from the seed on, channel 1's from 3 · numSamples on.
    std::memcpy (oldOutput[0].data(), channel0, sizeof (float) * (size_t) fadeFrames);
    auto seed0 = seed;
    processBlockFast (oldOutput[0].data(), nullptr, fadeFrames, oldSettings,
                      leavingSections, leavingAllpassInput, leavingAllpassOutput, seed0);

    if (stereo)
    {
        std::memcpy (leavingSections[0], leavingSections[1], sizeof (leavingSections[0]));
        leavingAllpassInput[0] = leavingAllpassInput[1];
        leavingAllpassOutput[0] = leavingAllpassOutput[1];

        std::memcpy (oldOutput[1].data(), channel1, sizeof (float) * (size_t) fadeFrames);
        auto seed1 = RandomSequence::advance (seed, 3 * (uint64_t) numSamples);
        processBlockFast (oldOutput[1].data(), nullptr, fadeFrames, oldSettings,
                          leavingSections, leavingAllpassInput, leavingAllpassOutput, seed1);
    }
}
