#include "LongTermSpectrum.h"

// Merges another spectrum by summing its per-point weighted power, durations and sound seconds.
void LongTermSpectrum::add (const LongTermSpectrum& other)
{
    for (size_t k = 0; k < weightedPower.size(); ++k)
    {
        weightedPower[k] += other.weightedPower[k];
        seconds[k] += other.seconds[k];
    }

    soundSeconds += other.soundSeconds;
}
