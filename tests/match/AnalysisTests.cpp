// The analysis: the paired transform, the silence floor, the mid signal and
// the averaging by length, on signals whose spectra are known.

#include "match/PairedFft.h"
#include "match/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    std::vector<float> noise (int length, float rms, unsigned seed)
    {
        std::mt19937 random (seed);
        std::normal_distribution<float> normal (0.0f, rms);
        std::vector<float> x ((size_t) length);

        for (auto& s : x)
            s = normal (random);

        return x;
    }

    LongTermSpectrum analyse (const std::vector<std::vector<float>>& channels, double rate, int block = 1000)
    {
        SpectrumAnalyser analyser (rate);
        const int length = (int) channels[0].size();

        for (int start = 0; start < length; start += block)
        {
            std::vector<const float*> pointers;

            for (const auto& c : channels)
                pointers.push_back (c.data() + start);

            analyser.addBlock (pointers.data(), (int) channels.size(), std::min (block, length - start));
        }

        return analyser.result();
    }

    double levelDb (const LongTermSpectrum& s, double hz)   { return 10.0 * std::log10 (s.power (SpectrumGrid::nearestPoint (hz))); }
}

TEST (PairedFft, SeparatesTwoFramesAndKeepsTheirEnergy)
{
    const int n = 256;
    PairedFft fft (n);
    std::vector<double> a ((size_t) n), b ((size_t) n), pa ((size_t) n / 2 + 1), pb ((size_t) n / 2 + 1);

    for (int i = 0; i < n; ++i)
    {
        a[(size_t) i] = std::cos (2.0 * pi * 10 * i / n);
        b[(size_t) i] = 0.5 * std::sin (2.0 * pi * 37 * i / n) + 0.25;
    }

    fft.powerSpectra (a.data(), b.data(), pa.data(), pb.data());

    // A cosine of amplitude 1 on bin 10: |X| = n/2 there, nothing elsewhere.
    EXPECT_NEAR (pa[10], (n / 2.0) * (n / 2.0), 1.0e-6);
    EXPECT_NEAR (pb[37], (n / 4.0) * (n / 4.0), 1.0e-6);
    EXPECT_NEAR (pb[0], (0.25 * n) * (0.25 * n), 1.0e-6);

    for (int k = 0; k <= n / 2; ++k)
    {
        if (k != 10)
            EXPECT_LT (pa[(size_t) k], 1.0e-12) << k;

        if (k != 37 && k != 0)
            EXPECT_LT (pb[(size_t) k], 1.0e-12) << k;
    }
}

TEST (SpectrumAnalyser, WhiteNoiseIsFlatAndItsLevelDoesNotDependOnTheRate)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto s = analyse ({ noise ((int) (20 * rate), 0.1f, 1) }, rate);

        EXPECT_NEAR (s.soundSeconds, 20.0, 0.5);

        // White noise has the same power per hertz everywhere; the points
        // above 0.45 of the rate hold nothing.
        const double reference = levelDb (s, 1000.0);

        for (const double hz : { 30.0, 100.0, 3000.0, 15000.0 })
            EXPECT_NEAR (levelDb (s, hz), reference, 1.5) << hz;

        if (0.47 * rate < SpectrumGrid::highestHz)
            EXPECT_FALSE (s.holds (SpectrumGrid::nearestPoint (0.47 * rate)));

        // Power per hertz: the same noise at a higher rate spreads its power over more hertz.
        EXPECT_NEAR (reference, 10.0 * std::log10 (0.01 / rate), 1.0);
    }
}

TEST (SpectrumAnalyser, SilenceAndQuietPassagesAreLeftOutAndTheMidIsAnalysed)
{
    const double rate = 48000.0;
    auto loud = noise ((int) (10 * rate), 0.1f, 2);
    auto gapped = loud;
    gapped.insert (gapped.begin() + (int) (5 * rate), (size_t) (8 * rate), 0.0f);         // digital silence
    auto faint = noise ((int) (8 * rate), 0.0003f, 3);                                      // -70 dBFS
    gapped.insert (gapped.end(), faint.begin(), faint.end());

    const auto plain = analyse ({ loud }, rate);
    const auto withGaps = analyse ({ gapped }, rate);

    // The gaps add no seconds and do not pull the level down.
    EXPECT_NEAR (withGaps.soundSeconds, plain.soundSeconds, 0.8);
    EXPECT_NEAR (levelDb (withGaps, 1000.0), levelDb (plain, 1000.0), 0.5);

    // Stereo: the mid of the two channels. Opposite channels cancel to silence.
    std::vector<float> inverted (loud);
    for (auto& s : inverted)
        s = -s;

    EXPECT_EQ (analyse ({ loud, inverted }, rate).soundSeconds, 0.0);
    EXPECT_NEAR (levelDb (analyse ({ loud, loud }, rate), 1000.0), levelDb (plain, 1000.0), 1.0e-9);
}

TEST (LongTermSpectrum, FilesAddUpWeightedByHowLongTheySounded)
{
    const double rate = 48000.0;
    auto a = analyse ({ noise ((int) (30 * rate), 0.1f, 4) }, rate);
    const auto b = analyse ({ noise ((int) (10 * rate), 0.01f, 5) }, 44100.0);   // 20 dB quieter, a third as long

    const double pa = a.power (SpectrumGrid::nearestPoint (1000.0)) ;
    const double pb = b.power (SpectrumGrid::nearestPoint (1000.0)) ;
    const double sa = a.soundSeconds, sb = b.soundSeconds;
    a.add (b);

    EXPECT_NEAR (a.soundSeconds, sa + sb, 1.0e-9);
    EXPECT_NEAR (a.power (SpectrumGrid::nearestPoint (1000.0)), (pa * sa + pb * sb) / (sa + sb), 1.0e-9 * pa);

    // Above 0.45 × 44.1 kHz only the 48 kHz file speaks.
    const int k = SpectrumGrid::nearestPoint (20500.0);
    ASSERT_TRUE (a.holds (k));
    EXPECT_NEAR (a.seconds[(size_t) k], sa, 1.0e-9);
}

TEST (SpectrumAnalyser, TheBlockSizeDoesNotMatter)
{
    // A host hands blocks of any size; the frames must come out the same.
    const double rate = 48000.0;
    const auto left = noise ((int) (12 * rate), 0.1f, 8), right = noise ((int) (12 * rate), 0.05f, 9);
    const auto reference = analyse ({ left, right }, rate, 65536);

    for (const int block : { 1, 37, 512, 100000 })
    {
        const auto s = analyse ({ left, right }, rate, block);
        EXPECT_EQ (s.soundSeconds, reference.soundSeconds) << block;

        for (int k = 0; k < SpectrumGrid::size; ++k)
            ASSERT_EQ (s.weightedPower[(size_t) k], reference.weightedPower[(size_t) k]) << block << " " << k;
    }
}
