#pragma once

#include "LongTermSpectrum.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

/** The long-term spectrum of an audio file, read block by block through
    libsndfile (WAV, AIFF, FLAC, Ogg, MP3 and whatever else it knows) as
    32-bit float and fed to a SpectrumAnalyser. `lumarin match` and the
    plug-in's match read their files here, so the same file gives both the
    same spectrum, bit for bit. */
namespace AudioFileSpectrum
{
    /** What a file is and what it sounded like. */
    struct Analysed
    {
        LongTermSpectrum spectrum;
        double sampleRate = 0.0;
        int numChannels = 0;
        std::int64_t lengthInFrames = 0;
    };

    /** A file that is missing, unreadable or no audio; what() says which, with the path. */
    struct ReadError  : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    /** Frames read per block. */
    constexpr int blockFrames = 65536;

    /** Reads the whole file. onProgress (optional) hears the frames read so
        far after each block; when stop (optional) becomes true the read
        ends early and the partial spectrum is returned. Throws ReadError. */
    Analysed analyse (const std::string& path,
                      const std::function<void (std::int64_t framesRead)>& onProgress = {},
                      const std::atomic<bool>* stop = nullptr);
}
