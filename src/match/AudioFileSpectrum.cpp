/*
 * Reads an audio file through libsndfile in blocks of blockFrames frames, splits each interleaved
 * block into one buffer per channel, and passes those buffers to a SpectrumAnalyser, whose result
 * becomes the returned spectrum. A missing path, a directory, a failed open or a read error each
 * becomes a ReadError. The optional stop flag is checked before each block, and when it is set the
 * read ends with the spectrum built so far.
 */
#include "AudioFileSpectrum.h"

#include "SpectrumAnalyser.h"

#include <sndfile.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace
{
    // Deleter that lets the unique_ptr close the file on every exit from analyse, the throws
    // included.
    struct CloseFile
    {
        void operator() (SNDFILE* f) const noexcept   { sf_close (f); }
    };
}

AudioFileSpectrum::Analysed AudioFileSpectrum::analyse (const std::string& path,
                                                        const std::function<void (std::int64_t)>& onProgress,
                                                        const std::atomic<bool>* stop)
{
    struct stat st {};

    // The path is checked with stat first so that a missing file or a directory gets its own
    // message.
    if (::stat (path.c_str(), &st) != 0)
        throw ReadError ("input " + path + " does not exist");

    if (S_ISDIR (st.st_mode))
        throw ReadError ("input " + path + " is a directory");

    SF_INFO info {};
    const std::unique_ptr<SNDFILE, CloseFile> file (sf_open (path.c_str(), SFM_READ, &info));

    // With a null handle, sf_strerror reports why the open failed.
    if (file == nullptr)
        throw ReadError ("cannot read " + path + ": " + sf_strerror (nullptr));

    Analysed a;
    a.sampleRate = (double) info.samplerate;
    a.numChannels = info.channels;
    a.lengthInFrames = (std::int64_t) info.frames;

    SpectrumAnalyser analyser (a.sampleRate);
    const auto channels = (size_t) info.channels;
    std::vector<float> interleaved ((size_t) blockFrames * channels);
    std::vector<std::vector<float>> planar (channels, std::vector<float> ((size_t) blockFrames));
    std::vector<const float*> pointers;

    // The pointers are taken once: the inner vectors are never resized, so they stay valid for
    // every block.
    for (const auto& c : planar)
        pointers.push_back (c.data());

    std::int64_t done = 0;

    while (stop == nullptr || ! stop->load())
    {
        const auto got = (int) sf_readf_float (file.get(), interleaved.data(), blockFrames);

        // A short read is normal at the end of the file; it throws only when libsndfile also
        // reports an error.
        if (got < blockFrames && sf_error (file.get()) != SF_ERR_NO_ERROR)
            throw ReadError ("cannot read " + path + ": " + sf_strerror (file.get()));

        if (got <= 0)
            break;

        for (size_t c = 0; c < channels; ++c)
            for (int i = 0; i < got; ++i)
                planar[c][(size_t) i] = interleaved[(size_t) i * channels + c];

        analyser.addBlock (pointers.data(), info.channels, got);
        done += got;

        if (onProgress)
            onProgress (done);
    }

    a.spectrum = analyser.result();
    return a;
}
