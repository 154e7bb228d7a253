// Lumarin beside the equalisers a user would load instead, all through the
// same small LV2 host (Lv2Host) on the same stereo signal, sample rate and
// block size: Lumarin's own LV2 bundle, LSP Para EQ x16 stereo with nine
// filters set like Lumarin's nine sections, and x42 fil4 stereo with all its
// sections in. Prints ns per stereo frame for each and Lumarin's ratio to
// each peer. A peer that cannot be loaded is reported and skipped.
//
//   build/lumarin_peer_bench [--benchmark_filter=...]

#include "KnobSettings.h"
#include "Lv2Host.h"
#include "SummaryFigure.h"

#include <dsp/BandResponseLookup.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifndef LUMARIN_LV2_BUNDLE
 #define LUMARIN_LV2_BUNDLE ""
#endif

namespace
{
    using namespace ParameterTable;

    /** One filter as a peer sets it up: kind, frequency, gain, width. */
    struct Filter
    {
        enum Kind { highPass, lowShelf, bell, lowPass, highShelf } kind;
        double frequency, gainDb, q;
    };

    /** Lumarin's nine sections at the given knob values, in physical terms. */
    std::vector<Filter> lumarinSections (const ParameterValues& v)
    {
        auto knob = [&] (int index) { return (float) physicalValue (index, v[index]); };
        auto hertz = [&] (int index) { return hertzValue (index, v[index]); };

        const auto low = lookUpLowBand ((float) hertz (lowFreq), knob (lowGain));
        const auto high = lookUpHighBand ((float) hertz (highFreq), knob (highGain));

        auto mid = [&] (int band, int freq, int gain, int q) {
            const double x = lookUpMidQ (band, knob (q), knob (gain));
            return Filter { Filter::bell, hertz (freq), knob (gain), 3.0 * x + 0.1 };
        };

        return {
            { Filter::highPass, hertz (highpassFreq), 0.0, 0.78 },
            { Filter::lowShelf, 270.0 * low.shelfFrequency + 30.0, 24.0 * low.shelfGain - 12.0, low.shelfQ + 0.5 },
            { Filter::bell, 350.0 * low.bellFrequency + 50.0, 24.0 * low.bellGain - 12.0, 2.0 * low.bellQ + 0.1 },
            { Filter::lowPass, hertz (lowpassFreq), 0.0, 0.5 },
            { Filter::highShelf, 22000.0 * high.shelfFrequency + 1000.0, 24.0 * high.shelfGain - 12.0, high.shelfQ + 0.5 },
            { Filter::bell, 15670.0 * high.bellFrequency + 330.0, 24.0 * high.bellGain - 12.0, 1.0 / (2.0 * high.bellWidth + 0.1) },
            mid (0, lowMidFreq, lowMidGain, lowMidQ),
            mid (1, midFreq, midGain, midQ),
            mid (2, highMidFreq, highMidGain, highMidQ),
        };
    }

    double clampTo (double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

    //==========================================================================
    struct Peer
    {
        const char* name;
        const char* uri;
        std::function<bool (Lv2Host&, const ParameterValues&)> configure;
    };

    /** Lumarin's LV2 parameters are control ports named after them, in
        their physical units (frequencies in hertz, as the bundle declares
        them; a switch 0 or 1). A bundle whose parameters cannot all be
        addressed is not measured: at its defaults most sections are out and
        the figure would flatter it. */
    bool configureLumarin (Lv2Host& host, const ParameterValues& v)
    {
        int set = 0;

        for (int i = 0; i < numParameters; ++i)
            if (host.setControl (entries[i].name, (float) hertzValue (i, v[i])))
                ++set;

        if (set < numParameters)
            std::fprintf (stderr, "Lumarin LV2: only %d of %d parameters are addressable\n", set, numParameters);

        return set == numParameters;
    }

    bool configureLsp (Lv2Host& host, const ParameterValues& v)
    {
        // LSP filter types: 1 bell, 2 high-pass, 3 high shelf, 4 low-pass,
        // 5 low shelf; mode 0 is the bilinear-transform RLC, slope 0 second order.
        const int types[] = { 2, 5, 1, 4, 3 };
        const auto sections = lumarinSections (v);
        bool ok = host.setControl ("mode", 0.0f) && host.setControl ("fft", 0.0f);

        for (size_t k = 0; k < 16; ++k)
        {
            const auto n = std::to_string (k);

            if (k < sections.size())
            {
                const Filter& f = sections[k];
                ok = host.setControl ("ft_" + n, (float) types[f.kind]) && ok;
                host.setControl ("fm_" + n, 0.0f);
                host.setControl ("s_" + n, 0.0f);
                host.setControl ("f_" + n, (float) f.frequency);
                host.setControl ("g_" + n, (float) std::pow (10.0, f.gainDb / 20.0));
                host.setControl ("q_" + n, (float) f.q);
            }
            else
            {
                host.setControl ("ft_" + n, 0.0f);
            }
        }

        return ok;
    }

    bool configureFil4 (Lv2Host& host, const ParameterValues& v)
    {
        const auto s = lumarinSections (v);
        bool ok = host.setControl ("enable", 1.0f);

        auto set = [&] (const char* symbol, double value) { ok = host.setControl (symbol, (float) value) && ok; };

        set ("HighPass", 1.0);  set ("HPfreq", clampTo (s[0].frequency, 5.0, 1250.0));  set ("HPQ", 0.7);
        set ("LowPass", 1.0);   set ("LPfreq", clampTo (s[3].frequency, 500.0, 20000.0)); set ("LPQ", 0.7);
        set ("LSsec", 1.0);     set ("LSfreq", clampTo (s[1].frequency, 25.0, 400.0));
        set ("LSq", clampTo (s[1].q, 0.0625, 4.0)); set ("LSgain", s[1].gainDb);
        set ("HSsec", 1.0);     set ("HSfreq", clampTo (s[4].frequency, 1000.0, 16000.0));
        set ("HSq", clampTo (s[4].q, 0.0625, 4.0)); set ("HSgain", s[4].gainDb);

        // Four bells: the low bell and the three mid bells, within each
        // band's range.
        const int bells[] = { 2, 6, 7, 8 };
        const double lo[] = { 20.0, 40.0, 100.0, 200.0 }, hi[] = { 2000.0, 4000.0, 10000.0, 20000.0 };

        for (int b = 0; b < 4; ++b)
        {
            const auto n = std::to_string (b + 1);
            const Filter& f = s[(size_t) bells[b]];
            set (("sec" + n).c_str(), 1.0);
            set (("freq" + n).c_str(), clampTo (f.frequency, lo[b], hi[b]));
            set (("q" + n).c_str(), clampTo (f.q, 0.0625, 4.0));
            set (("gain" + n).c_str(), f.gainDb);
        }

        return ok;
    }

    const Peer peers[] = {
        { "Lumarin", "urn:qorv:lumarin", configureLumarin },
        { "LspParaEqX16", "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo", configureLsp },
        { "X42Fil4", "http://gareus.org/oss/lv2/fil4#stereo", configureFil4 },
    };

    //==========================================================================
    struct Signal
    {
        std::vector<float> left, right;
    };

    const Signal& testSignal()
    {
        static const Signal s = []
        {
            std::mt19937 rng (5);
            std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
            Signal sig { std::vector<float> (2048), std::vector<float> (2048) };

            for (size_t i = 0; i < sig.left.size(); ++i)
            {
                sig.left[i] = sample (rng);
                sig.right[i] = sample (rng);
            }

            return sig;
        }();

        return s;
    }

    void BM_Peer (benchmark::State& state, const Peer& peer, double rate, int blockSize)
    {
        Lv2Host host;
        std::string error;

        if (! host.load (peer.uri, rate, blockSize, error))
        {
            state.SkipWithError ((std::string (peer.name) + " not loaded: " + error).c_str());
            return;
        }

        static std::map<std::string, bool> shown;

        if (! std::exchange (shown[peer.name], true))
            std::fprintf (stderr, "%s: %s\n", peer.name, host.libraryPath().c_str());

        if (! peer.configure (host, KnobSettings::typical()))
        {
            state.SkipWithError ((std::string (peer.name) + ": controls not found").c_str());
            return;
        }

        const Signal& in = testSignal();
        std::vector<float> out0 ((size_t) blockSize), out1 ((size_t) blockSize);

        // Settle: the plug-ins take the new settings over and reach steady state.
        for (int i = 0; i < 64; ++i)
            host.run (in.left.data(), in.right.data(), out0.data(), out1.data(), blockSize);

        for (auto _ : state)
        {
            host.run (in.left.data(), in.right.data(), out0.data(), out1.data(), blockSize);
            benchmark::DoNotOptimize (out0.data());
            benchmark::ClobberMemory();
        }

        state.counters["ns_per_frame"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                            | benchmark::Counter::kInvert);
    }

    std::string benchmarkName (const Peer& peer, double rate, int block)
    {
        return std::string ("BM_Peer/") + peer.name + "/" + std::to_string ((int) rate) + "/" + std::to_string (block);
    }

    const double rates[] = { 44100.0, 96000.0 };
    const int blockSizes[] = { 32, 128, 512, 2048 };

    //==========================================================================
    /** The console table, then ns per frame side by side with Lumarin's ratios. */
    class PeerReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            for (const auto& run : runs)
            {
                if (run.error_occurred)
                    errors[run.run_name.str()] = run.error_message;
                else if (! isSummaryFigure (run))
                    continue;
                else if (auto c = run.counters.find ("ns_per_frame"); c != run.counters.end())
                    nsPerFrame[run.run_name.str()] = c->second.value * 1.0e9;   // the counter is in seconds
            }

            ConsoleReporter::ReportRuns (runs);
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            std::printf ("\nns per stereo frame through the same LV2 host (same run); ratio = Lumarin / peer\n");
            std::printf ("%7s %6s %10s %14s %10s %16s %12s\n",
                         "rate", "block", "Lumarin", "LSP ParaEQx16", "x42 fil4", "Lumarin/LSP", "Lumarin/fil4");

            for (double rate : rates)
                for (int block : blockSizes)
                {
                    const auto lName = benchmarkName (peers[0], rate, block);
                    const auto pName = benchmarkName (peers[1], rate, block);
                    const auto fName = benchmarkName (peers[2], rate, block);
                    const double l = value (lName), p = value (pName), f = value (fName);

                    // A row the benchmark filter left out is not printed.
                    if (! (measured (lName) || measured (pName) || measured (fName)))
                        continue;

                    std::printf ("%7d %6d %10s %14s %10s %16s %12s\n", (int) rate, block,
                                 cell (l, absence (lName)).c_str(), cell (p, absence (pName)).c_str(),
                                 cell (f, absence (fName)).c_str(), cell (l / p, "-").c_str(), cell (l / f, "-").c_str());
                }

            for (const auto& [name, message] : errors)
                std::printf ("  %s: %s\n", name.c_str(), message.c_str());
        }

    private:
        std::map<std::string, double> nsPerFrame;
        std::map<std::string, std::string> errors;

        bool measured (const std::string& name) const
        {
            return nsPerFrame.count (name) != 0 || errors.count (name) != 0;
        }

        /** What stands in a cell without a figure: a peer that failed to
            load, or one the benchmark filter left out. */
        const char* absence (const std::string& name) const
        {
            return errors.count (name) != 0 ? "not loaded" : "-";
        }

        double value (const std::string& name) const
        {
            const auto found = nsPerFrame.find (name);
            return found == nsPerFrame.end() ? std::nan ("") : found->second;
        }

        static std::string cell (double x, const char* missing)
        {
            if (! std::isfinite (x))
                return missing;

            char text[32];
            std::snprintf (text, sizeof (text), "%.2f", x);
            return text;
        }
    };
}

int main (int argc, char** argv)
{
    // The bundle this build made, not a copy installed in ~/.lv2 (lilv
    // prefers that one): the search path is the system's plug-in folders.
    if (LUMARIN_LV2_BUNDLE[0] != 0)
    {
        Lv2Host::preferBundle (LUMARIN_LV2_BUNDLE);
        setenv ("LV2_PATH", "/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2", 0);
    }

    for (const auto& peer : peers)
        for (double rate : rates)
            for (int block : blockSizes)
                benchmark::RegisterBenchmark (benchmarkName (peer, rate, block).c_str(),
                                              [&peer, rate, block] (benchmark::State& s) { BM_Peer (s, peer, rate, block); });

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    PeerReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
