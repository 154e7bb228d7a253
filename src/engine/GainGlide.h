#pragma once

#include "GlideTiming.h"

#include <algorithm>
#include <cmath>

/** The input gain (Outgain) gliding to a new value, sample by sample,
    instead of stepping at the block's edge.

    A new target starts a straight ramp from the gain the last sample had to
    the target over the glide time GlideTiming gives (twice the interval
    between new values, so that automation at any block size is followed at
    its own speed), at least `glideMilliseconds`; a target arriving during a
    glide restarts it from where it stands, so the gain never jumps. The last
    step lands on the target exactly, after which the gain is steady and the
    block uses it as the chain's input gain, as without gliding.

    While gliding, apply() multiplies the input by the per-sample gains and
    the chain runs with an input gain of exactly 1: s · g in single precision,
    times 1, is s · g, so the chain computes the head stage's definition
    (x = s · gain, in single) with the gain of each sample.

    Audio thread: nothing here allocates or locks.
*/
class GainGlide
{
public:
    static constexpr double glideMilliseconds = 10.0;

    /** The glide's times for the rate; the next target is taken at once. */
    void prepare (double sampleRate) noexcept
    {
        timing.prepare (sampleRate, glideMilliseconds);
        length = timing.glideTime (1);
        step = length;
        hasPlayed = false;
    }

    /** The newest input gain, for the block of blockSize frames about to
        run: starts a glide when it differs from where the gain is heading.
        The first target after prepare() is taken at once. */
    void setTarget (float target, int blockSize) noexcept
    {
        if (! hasPlayed)
        {
            current = start = end = target;
            step = length;
            hasPlayed = true;
        }
        else if (target != end)
        {
            start = current;
            end = target;
            length = timing.glideTime (blockSize);
            timing.noteValue (blockSize);
            step = 0;
            slope = ((double) end - (double) start) / (double) length;
        }

        timing.advance (blockSize);
    }

    /** True when the gain stands at the target: no glide this block. */
    bool isSteady() const noexcept   { return step >= length; }

    /** Multiplies each sample of the block (both channels alike) by the
        gliding gain and moves the glide on by numSamples. */
    void apply (float* channel0, float* channel1, int numSamples) noexcept
    {
        const int gliding = std::max (0, std::min (numSamples, length - step));

        for (int i = 0; i < gliding; ++i)
        {
            const float g = gainAt (step + 1 + i);
            channel0[i] *= g;

            if (channel1 != nullptr)
                channel1[i] *= g;
        }

        for (int i = gliding; i < numSamples; ++i)
        {
            channel0[i] *= end;

            if (channel1 != nullptr)
                channel1[i] *= end;
        }

        step = std::min (length, step + std::max (0, numSamples));
        current = gainAt (step);
    }

    /** The gain `k` samples into the glide: the start at 0, the target from
        length() on; in between start + k · (target − start) / length, in
        double, rounded to single. */
    float gainAt (int k) const noexcept
    {
        if (k >= length)
            return end;

        return (float) ((double) start + (double) k * slope);
    }

    /** Samples the current (or last) glide takes. */
    int glideLength() const noexcept   { return length; }

private:
    GlideTiming timing;
    int length = 441;
    int step = 441;
    bool hasPlayed = false;
    float current = 1.0f, start = 1.0f, end = 1.0f;
    double slope = 0.0;   // gain per sample while gliding
};
