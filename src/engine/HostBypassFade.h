#pragma once

#include "FadeRamp.h"

#include <algorithm>
#include <cstring>
#include <vector>

/** The host's own bypass without a click: when it goes on, the output fades
    from the processed signal to the dry input over FadeRamp's time and is
    then the dry input untouched (the chain no longer runs); when it goes
    off, the output fades back. A switch during a fade turns it round from
    where it stands.

    prepare() sizes it off the audio thread; run() is for the audio thread:
    no allocation, lock or system call.
*/
class HostBypassFade
{
public:
    HostBypassFade()  { prepare (44100.0); }

    /** Sizes the fade for a rate and starts with the bypass off and nothing
        fading. Allocates. */
    void prepare (double sampleRate)
    {
        ramp.prepare (sampleRate);
        step = ramp.length();
        bypassed = false;

        for (auto& channel : dry)
            channel.assign ((size_t) ramp.length(), 0.0f);
    }

    /** One block, in place: `bypassOn` says whether the host's bypass is on
        for it; runChain (left, right, numFrames) runs the chain over the
        first numFrames frames. Returns false when the bypass has faded out
        completely: the chain did not run and the block is the dry input. */
    template <typename RunChain>
    bool run (float* left, float* right, int numSamples, bool bypassOn, RunChain&& runChain) noexcept
    {
        if (bypassOn != bypassed)
        {
            bypassed = bypassOn;
            step = ramp.length() - step;
        }

        if (step >= ramp.length())
        {
            if (bypassed)
                return false;

            runChain (left, right, numSamples);
            return true;
        }

        const int fadeFrames = std::min (numSamples, ramp.length() - step);
        std::memcpy (dry[0].data(), left, sizeof (float) * (size_t) fadeFrames);

        if (right != nullptr)
            std::memcpy (dry[1].data(), right, sizeof (float) * (size_t) fadeFrames);

        // Fading out, the frames past the fade stay dry: the chain stops there.
        runChain (left, right, bypassed ? fadeFrames : numSamples);

        for (int c = 0; c < (right != nullptr ? 2 : 1); ++c)
        {
            float* processed = c == 0 ? left : right;

            if (bypassed)
                ramp.mix (processed, dry[c].data(), processed, fadeFrames, step);
            else
                ramp.mix (dry[c].data(), processed, processed, fadeFrames, step);
        }

        step += fadeFrames;
        return true;
    }

private:
    FadeRamp ramp;
    std::vector<float> dry[2];
    bool bypassed = false;
    int step = 0;   // samples into the fade; its length: done
};
