#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

/** A fixed-time fade from one signal to another: a raised cosine over
    `fadeMilliseconds`, the same time at every sample rate.

    The raised cosine starts and ends with zero slope, so the fade itself adds
    no corner to the output: a linear ramp's two corners are what is left
    audible of a switch at these lengths. Its weights are tabulated when the
    rate is set (off the audio thread); the audio thread only reads them.
*/
class FadeRamp
{
public:
    /** Long enough to spread a +12 dB bell switched in below the click
        threshold the peers reach; short enough to feel immediate. Chosen by
        measurement (bench/ClickBench.cpp). */
    static constexpr double fadeMilliseconds = 10.0;

    FadeRamp()  { prepare (44100.0); }

    /** Tabulates the weights for a rate. Allocates: not on the audio thread. */
    void prepare (double sampleRate)
    {
        const int steps = std::max (1, (int) std::lround (sampleRate * fadeMilliseconds / 1000.0));
        weights.resize ((size_t) steps + 1);

        for (int k = 0; k <= steps; ++k)
            weights[(size_t) k] = (float) (0.5 - 0.5 * std::cos (M_PI * (double) k / (double) steps));

        weights.front() = 0.0f;
        weights.back() = 1.0f;
    }

    /** Samples from the start of a fade to its end. */
    int length() const noexcept   { return (int) weights.size() - 1; }

    /** The weight of the signal faded to, `step` samples into the fade: 0 at
        step 0, exactly 1 at length(). */
    float weight (int step) const noexcept   { return weights[(size_t) step]; }

    /** out[i] = (1 − w) · from[i] + w · to[i], with w the weight of step
        firstStep + 1 + i: at the fade's last step that is `to` exactly (as
        long as `from` is finite). `out` may be `from` or `to`. n + firstStep
        must not exceed length(). */
    void mix (const float* from, const float* to, float* out, int n, int firstStep) const noexcept
    {
        // Four at a time in the compiler's generic vectors (the same
        // operations, element by element, as the scalar tail).
        typedef float Four __attribute__ ((vector_size (16)));
        const float* w = weights.data() + firstStep + 1;
        const Four one = { 1.0f, 1.0f, 1.0f, 1.0f };
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            Four a, b, weight;
            std::memcpy (&a, from + i, sizeof (Four));
            std::memcpy (&b, to + i, sizeof (Four));
            std::memcpy (&weight, w + i, sizeof (Four));
            const Four mixed = (one - weight) * a + weight * b;
            std::memcpy (out + i, &mixed, sizeof (Four));
        }

        for (; i < n; ++i)
            out[i] = (1.0f - w[i]) * from[i] + w[i] * to[i];
    }

private:
    std::vector<float> weights;
};
