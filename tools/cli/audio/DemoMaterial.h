#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A few seconds of music-like test material made in code, so the demo needs
    no files: a plucked bass line, a kick, hi-hats on pink noise, and a tone
    sweeping from 60 Hz to 12 kHz that makes any boost or cut audible as it
    passes. Stereo, peak at -3 dBFS, the same every time. */
juce::AudioBuffer<float> makeDemoMaterial (double sampleRate, double seconds);
