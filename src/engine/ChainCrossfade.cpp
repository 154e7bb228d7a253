#include "ChainCrossfade.h"

#include "EqualiserKernel.h"
#include "RandomSequence.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

ChainCrossfade::ChainCrossfade()
{
    prepare (44100.0, 1024);
}

void ChainCrossfade::prepare (double sampleRate, int maximumBlockSize)
{
    ramp.prepare (sampleRate);
    glide.prepare (sampleRate);

    // At least a whole fade: a block longer than this ends its fade inside.
    const auto room = (size_t) std::max (maximumBlockSize, ramp.length());

    for (auto& channel : oldOutput)
        channel.assign (room, 0.0f);

    fadeStep = -1;
    hasPlayed = false;
    mayDiffer = true;
}

bool ChainCrossfade::soundsAlike (const ChainSettings& a, const ChainSettings& b) noexcept
{
    const auto running = a.activeSections();

    if (running != b.activeSections())
        return false;

    for (int s = 0; s < numSections; ++s)
        if ((running & (1u << s)) != 0 && ! (a.sections[s] == b.sections[s]))
            return false;

    return true;
}

bool ChainCrossfade::isJump (const ChainSettings& from, const ChainSettings& to) noexcept
{
    return from.activeSections() != to.activeSections() || from.jumps != to.jumps;
}

void ChainCrossfade::process (float* channel0, float* channel1, int numSamples,
                              const ChainSettings& settings, ChainState& state) noexcept
{
    // Audio thread: no allocation, no lock, no design; copies of a few
    // hundred bytes and a second kernel run only while a fade is in progress.
    if (numSamples <= 0)
        return;

    if (! hasPlayed)
    {
        playing = settings;
        hasPlayed = true;
    }

    if (fadeStep < 0)
    {
        if (mayDiffer && ! soundsAlike (settings, playing))
        {
            if (isJump (playing, settings))
            {
                startFade (settings, state);
            }
            else
            {
                // A knob moved: its sections glide there from where they stand.
                glide.glideTo (settings, playing, numSamples);
                playing = settings;
            }
        }
        else if (mayDiffer)
        {
            playing = settings;   // nothing that runs sounds different
        }

        mayDiffer = false;

        if (fadeStep < 0)
        {
            // Without a fade: one kernel run, with fixed coefficients (as
            // without smoothing) or gliding ones.
            if (glide.isGliding())
            {
                glide.process (channel0, channel1, numSamples, settings, state);
            }
            else
            {
                processBlockFast (channel0, channel1, numSamples, settings, state);
                glide.countSteadyBlock (numSamples);
            }

            return;
        }
    }
    else if (soundsAlike (settings, leaving))
    {
        turnFadeRound (state);
    }
    // Any other change waits for this fade to end.

    // Each chain keeps its sections and coefficients; the head gain and the
    // all-pass are the newest for both.
    ChainSettings newChain = playing, oldChain = leaving;

    for (auto* chain : { &newChain, &oldChain })
    {
        chain->inputGain = settings.inputGain;
        chain->allpassCoefficient = settings.allpassCoefficient;
    }

    const int fadeFrames = std::min (numSamples, ramp.length() - fadeStep);

    runOldChain (channel0, channel1, numSamples, fadeFrames, oldChain, state.seed);
    processBlockFast (channel0, channel1, numSamples, newChain, state);

    ramp.mix (oldOutput[0].data(), channel0, channel0, fadeFrames, fadeStep);

    if (channel1 != nullptr)
        ramp.mix (oldOutput[1].data(), channel1, channel1, fadeFrames, fadeStep);

    fadeStep += fadeFrames;
    glide.countSteadyBlock (numSamples);

    // A fade ends when the ramp does, and at once when the old chain's
    // memories went non-finite (after a NaN or an infinity in the input):
    // nothing clears those copies, and the mix would carry them to the end
    // of the fade, where the processor recovers the new chain by the next
    // block.
    if (fadeStep >= ramp.length() || ! oldChainIsFinite())
        fadeStep = -1;
}

bool ChainCrossfade::oldChainIsFinite() const noexcept
{
    // x − x is 0 for every finite x and NaN otherwise; summed, one test.
    double sum = 0.0;

    for (const auto& channel : leavingState.sections)
        for (const auto& m : channel)
            sum += (m.x1 - m.x1) + (m.x2 - m.x2) + (m.y1 - m.y1) + (m.y2 - m.y2);

    for (int c = 0; c < 2; ++c)
        sum += (double) (leavingState.allpassLastInput[c] - leavingState.allpassLastInput[c])
             + (double) (leavingState.allpassLastOutput[c] - leavingState.allpassLastOutput[c]);

    return sum == 0.0;
}

void ChainCrossfade::startFade (const ChainSettings& settings, const ChainState& state) noexcept
{
    // A glide under way stops where it stands: the chain being left keeps
    // those coefficients, the new one starts on its design.
    leaving = playing;
    playing = settings;

    if (glide.isGliding())
    {
        std::copy (std::begin (glide.position()), std::end (glide.position()), leaving.sections);
        glide.stop();
    }

    leavingState = state;
    fadeStep = 0;
}

void ChainCrossfade::turnFadeRound (ChainState& state) noexcept
{
    // The chain being left becomes the one faded to: its memories move into
    // place, and the mix stands where it stood (the ramp is symmetric). The
    // seed runs on: both chains draw the same values.
    std::swap (playing, leaving);
    std::swap (state.sections, leavingState.sections);
    std::swap (state.allpassLastInput, leavingState.allpassLastInput);
    std::swap (state.allpassLastOutput, leavingState.allpassLastOutput);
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

        leavingState.seed = seed;
        processBlockFast (oldOutput[0].data(), stereo ? oldOutput[1].data() : nullptr, numSamples, oldSettings,
                          leavingState);
        return;
    }

    // A block longer than the room: the fade ends inside it, so only its
    // first fadeFrames are needed and the memories are dropped after. Each
    // channel runs alone with the draws it gets in a whole-block run:
    // channel 0's from the seed on, channel 1's from 3 · numSamples on.
    std::memcpy (oldOutput[0].data(), channel0, sizeof (float) * (size_t) fadeFrames);
    leavingState.seed = seed;
    processBlockFast (oldOutput[0].data(), nullptr, fadeFrames, oldSettings, leavingState);

    if (stereo)
    {
        std::memcpy (leavingState.sections[0], leavingState.sections[1], sizeof (leavingState.sections[0]));
        leavingState.allpassLastInput[0] = leavingState.allpassLastInput[1];
        leavingState.allpassLastOutput[0] = leavingState.allpassLastOutput[1];

        std::memcpy (oldOutput[1].data(), channel1, sizeof (float) * (size_t) fadeFrames);
        leavingState.seed = RandomSequence::advance (seed, 3 * (uint64_t) numSamples);
        processBlockFast (oldOutput[1].data(), nullptr, fadeFrames, oldSettings, leavingState);
    }
}
