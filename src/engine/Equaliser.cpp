#include "Equaliser.h"

#include "NonFiniteMemories.h"

Equaliser::Equaliser (CoefficientUpdater& coefficientSource)
    : coefficients (coefficientSource)
{
    // Until prepare() sets the host's rate: the defaults' rate.
    inputGainGlide.prepare (44100.0);
}

void Equaliser::prepare (double sampleRate, int maxBlock)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        state.allpassLastInput[channel] = 0.0f;
        state.allpassLastOutput[channel] = 0.0f;
    }

    crossfade.prepare (sampleRate, maxBlock);
    inputGainGlide.prepare (sampleRate);
    hostBypass.prepare (sampleRate);
}

bool Equaliser::process (float* left, float* right, int numSamples, bool hostBypassed) noexcept
{
    // Audio thread: see the class comment. The newest complete coefficient
    // set is taken over at the start of the chain's run through a wait-free
    // triple buffer, so a block never sees a partly written set; the
    // section memories carry over unchanged. The fades and the glide work in
    // buffers sized by prepare().
    if (numSamples <= 0)
        return false;

    if (! hostBypass.run (left, right, numSamples, hostBypassed,
                          [this] (float* l, float* r, int n) { runChain (l, r, n); }))
        return false;

    clearNonFiniteMemories (state);
    return true;
}

void Equaliser::runChain (float* left, float* right, int numSamples) noexcept
{
    // New coefficients, old memories: each section continues from its state.
    if (coefficients.fetch (active))
        crossfade.settingsMayHaveChanged();

    inputGainGlide.setTarget (active.inputGain, numSamples);

    if (inputGainGlide.isSteady())
    {
        crossfade.process (left, right, numSamples, active, state);
    }
    else
    {
        // The gain of each sample is applied here; the chain's input gain of
        // exactly 1 leaves those products as they are.
        inputGainGlide.apply (left, right, numSamples);
        ChainSettings gliding = active;
        gliding.inputGain = 1.0f;
        crossfade.process (left, right, numSamples, gliding, state);
    }
}
