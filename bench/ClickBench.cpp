// Clicks under automation: Lumarin beside LSP Para EQ x16 stereo and x42 fil4
// stereo, all through the same LV2 host (Lv2Host) at 48 kHz, with one
// automation value per block as a DAW sends it, at blocks of 512 and 64
// frames. The cases:
//
//   own bypass     the plug-in's own bypass toggled every 250 ms, a +12 dB
//                  bell at 1 kHz in (LSP and fil4: their lv2:enabled port,
//                  which is also what a host's bypass drives)
//   host bypass    the host's bypass: Lumarin's lv2:enabled port, which the
//                  framework's wrapper adds; the peers as above
//   section switch a +12 dB bell at 1 kHz switched in and out every 250 ms
//                  (Lumarin MF_In, LSP filter type off/bell, fil4 section 2)
//   input gain     the input gain ramped from -12 to +12 dB over 2 s, a 100 Hz
//                  sine (Lumarin Outgain, LSP g_in, fil4 gain)
//   bell gain      a 1 kHz bell's gain swept from -12 to +12 dB over 2 s
//   bell freq      a +12 dB bell swept from 500 Hz to 2 kHz over 2 s
//
// The input is a sine at -12 dBFS in both channels (1 kHz, or 100 Hz for the
// input gain). The residual is the left output high-passed above 3 kHz: a
// 16th-order Butterworth high-pass (eight biquads, double precision) that
// takes the sine (and the bell's steady output) down by about 150 dB and
// leaves the broadband energy of clicks and zipper steps. It is applied to
// all three plug-ins alike, over the part after the first 0.45 s (the
// automation starts at 0.5 s). Printed per case, block size and plug-in:
//
//   residual  the residual's energy relative to the input sine's, in dB
//   jump      the largest single-sample step of the residual relative to the
//             input's peak, in dB
//
// Beside them, Lumarin with the automation held at its last value: its own
// steady floor at the case's setting. Lumarin's colouring stage adds
// harmonics in random amounts every sample, a broadband floor that grows with
// the level (at 0 dBFS its residual jump is about -73 dB); a case in which
// Lumarin is behind a peer only down to that floor is marked so.
//
// Lower is cleaner. Lumarin's LV2 parameters are set through their ranges as
// the bundle's description gives them (0..1 or physical units), so the tool
// works with either.
//
//   build/lumarin_click_bench [case-name-substring] [--bundle=DIR] [--dump=DIR]
//
// --bundle loads Lumarin from another bundle (an older build, say) instead of
// this build's; --dump writes each run's left output to DIR as raw 32-bit
// floats, named after plug-in, case and block size.

#include "Lv2Host.h"

#include <dsp/ParameterTable.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef LUMARIN_LV2_BUNDLE
 #define LUMARIN_LV2_BUNDLE ""
#endif

namespace
{
    constexpr double rate = 48000.0;
    constexpr double inputPeak = 0.25118864315095796;   // -12 dBFS
    constexpr double automationStart = 0.5, measureStart = 0.45, duration = 2.75;
    constexpr double togglePeriod = 0.25, sweepTime = 2.0;

    /** The value a case automates, at a block's start time. */
    double rampAt (double t, double from, double to)
    {
        const double x = std::clamp ((t - automationStart) / sweepTime, 0.0, 1.0);
        return from + (to - from) * x;
    }

    bool toggledAt (double t)
    {
        return t >= automationStart && ((int) std::floor ((t - automationStart) / togglePeriod)) % 2 == 0;
    }

    //==========================================================================
    /** What the cases ask of a plug-in; each sets physical values. */
    struct Controls
    {
        virtual ~Controls() = default;
        virtual bool setUp (Lv2Host&) = 0;                                    // flat, one bell at 1 kHz +12 dB, in
        virtual void ownBypass (Lv2Host&, bool on) = 0;
        virtual void hostBypass (Lv2Host& h, bool on) { h.setControl ("enabled", on ? 0.0f : 1.0f); }
        virtual void bellIn (Lv2Host&, bool in) = 0;
        virtual void bell (Lv2Host&, double hertz, double decibels) = 0;
        virtual void inputGain (Lv2Host&, double decibels) = 0;
    };

    struct LumarinControls  : Controls
    {
        /** A normalised value, sent to the parameter's control port in its
            physical unit, the range the bundle declares. */
        void set (Lv2Host& h, const char* name, double normalised)
        {
            h.setControl (name, (float) ParameterTable::hertzValue (ParameterTable::indexOf (name), normalised));
        }

        bool setUp (Lv2Host& h) override
        {
            const auto symbols = h.controlSymbols();

            for (int i = 0; i < ParameterTable::numParameters; ++i)
                if (std::find (symbols.begin(), symbols.end(), ParameterTable::entries[i].name) == symbols.end())
                    return false;

            for (const char* name : { "LMF_In", "HMF_In", "LPHP_In", "Lowcut_In", "Highcut_In", "LF_In", "HF_In", "Bypass" })
                set (h, name, 0.0);

            set (h, "MF_In", 1.0);
            set (h, "Outgain", 0.5);
            bell (h, 1000.0, 12.0);
            return true;
        }

        void ownBypass (Lv2Host& h, bool on) override   { set (h, "Bypass", on ? 1.0 : 0.0); }
        void bellIn (Lv2Host& h, bool in) override      { set (h, "MF_In", in ? 1.0 : 0.0); }

        void bell (Lv2Host& h, double hertz, double decibels) override
        {
            set (h, "MidFreq", (hertz - 330.0) / 2170.0);
            set (h, "MidGain", (decibels + 12.0) / 24.0);
        }

        void inputGain (Lv2Host& h, double decibels) override   { set (h, "Outgain", (decibels + 12.0) / 24.0); }
    };

    struct LspControls  : Controls
    {
        bool setUp (Lv2Host& h) override
        {
            bool ok = h.setControl ("mode", 0.0f) && h.setControl ("fft", 0.0f) && h.setControl ("enabled", 1.0f)
                   && h.setControl ("g_in", 1.0f) && h.setControl ("g_out", 1.0f);

            for (int k = 1; k < 16; ++k)
                h.setControl ("ft_" + std::to_string (k), 0.0f);

            ok = h.setControl ("fm_0", 0.0f) && h.setControl ("s_0", 0.0f) && h.setControl ("q_0", 1.0f) && ok;
            bellIn (h, true);
            bell (h, 1000.0, 12.0);
            return ok;
        }

        void ownBypass (Lv2Host& h, bool on) override   { h.setControl ("enabled", on ? 0.0f : 1.0f); }
        void bellIn (Lv2Host& h, bool in) override      { h.setControl ("ft_0", in ? 1.0f : 0.0f); }

        void bell (Lv2Host& h, double hertz, double decibels) override
        {
            h.setControl ("f_0", (float) hertz);
            h.setControl ("g_0", (float) std::pow (10.0, decibels / 20.0));
        }

        void inputGain (Lv2Host& h, double decibels) override
        {
            h.setControl ("g_in", (float) std::pow (10.0, decibels / 20.0));
        }
    };

    struct Fil4Controls  : Controls
    {
        bool setUp (Lv2Host& h) override
        {
            bool ok = h.setControl ("enable", 1.0f) && h.setControl ("gain", 0.0f);

            for (const char* section : { "HighPass", "LowPass", "LSsec", "HSsec", "sec1", "sec3", "sec4" })
                ok = h.setControl (section, 0.0f) && ok;

            ok = h.setControl ("q2", 1.0f) && ok;
            bellIn (h, true);
            bell (h, 1000.0, 12.0);
            return ok;
        }

        void ownBypass (Lv2Host& h, bool on) override   { h.setControl ("enable", on ? 0.0f : 1.0f); }
        void hostBypass (Lv2Host& h, bool on) override  { ownBypass (h, on); }
        void bellIn (Lv2Host& h, bool in) override      { h.setControl ("sec2", in ? 1.0f : 0.0f); }

        void bell (Lv2Host& h, double hertz, double decibels) override
        {
            h.setControl ("freq2", (float) hertz);
            h.setControl ("gain2", (float) decibels);
        }

        void inputGain (Lv2Host& h, double decibels) override   { h.setControl ("gain", (float) decibels); }
    };

    struct PlugIn
    {
        const char* name;
        const char* uri;
        std::function<std::unique_ptr<Controls>()> make;
    };

    const PlugIn plugIns[] = {
        { "Lumarin", "urn:qorv:lumarin", [] { return std::make_unique<LumarinControls>(); } },
        { "LSP x16", "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo", [] { return std::make_unique<LspControls>(); } },
        { "fil4", "http://gareus.org/oss/lv2/fil4#stereo", [] { return std::make_unique<Fil4Controls>(); } },
    };

    //==========================================================================
    struct Case
    {
        const char* name;
        double sineHertz;
        std::function<void (Controls&, Lv2Host&, double t)> automate;
    };

    const Case cases[] = {
        { "own bypass", 1000.0, [] (Controls& c, Lv2Host& h, double t) { c.ownBypass (h, toggledAt (t)); } },
        { "host bypass", 1000.0, [] (Controls& c, Lv2Host& h, double t) { c.hostBypass (h, toggledAt (t)); } },
        { "section switch", 1000.0, [] (Controls& c, Lv2Host& h, double t) { c.bellIn (h, ! toggledAt (t)); } },
        { "input gain", 100.0, [] (Controls& c, Lv2Host& h, double t) { c.inputGain (h, rampAt (t, -12.0, 12.0)); } },
        { "bell gain", 1000.0, [] (Controls& c, Lv2Host& h, double t) { c.bell (h, 1000.0, rampAt (t, -12.0, 12.0)); } },
        { "bell freq", 1000.0, [] (Controls& c, Lv2Host& h, double t) {
              c.bell (h, 500.0 * std::pow (4.0, rampAt (t, 0.0, 1.0)), 12.0); } },
    };

    //==========================================================================
    /** The residual's filter: 16th-order Butterworth high-pass at 3 kHz,
        eight bilinear-transform biquads (pole pair k has Q = 1 / (2 cos θk)). */
    class ResidualFilter
    {
    public:
        ResidualFilter()
        {
            constexpr int order = 16;
            const double w0 = 2.0 * M_PI * 3000.0 / rate;

            for (int k = 0; k < order / 2; ++k)
            {
                const double q = 1.0 / (2.0 * std::cos (M_PI * (2.0 * k + 1.0) / (2.0 * order)));
                const double alpha = std::sin (w0) / (2.0 * q), cw = std::cos (w0), a0 = 1.0 + alpha;
                stages[k] = { (1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0,
                              -2.0 * cw / a0, (1.0 - alpha) / a0 };
            }
        }

        double process (double x)
        {
            for (auto& s : stages)
            {
                const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
                s.x2 = s.x1; s.x1 = x; s.y2 = s.y1; s.y1 = y;
                x = y;
            }

            return x;
        }

    private:
        struct Stage { double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0; };
        Stage stages[8];
    };

    struct Figures
    {
        double residualDb = NAN, jumpDb = NAN;
        std::string error;
    };

    /** One run of a case; `held` freezes the automation at its last value
        (the plug-in's own steady floor at the case's setting). */
    std::string dumpFolder;

    Figures measure (const PlugIn& plugIn, const Case& c, int blockSize, bool held = false)
    {
        Lv2Host host;
        Figures f;

        if (! host.load (plugIn.uri, rate, blockSize, f.error))
            return f;

        auto controls = plugIn.make();

        if (! controls->setUp (host))
        {
            f.error = "controls not found";
            return f;
        }

        const int total = (int) (duration * rate);
        const int first = (int) (measureStart * rate);
        std::vector<float> in ((size_t) blockSize), out0 ((size_t) blockSize), out1 ((size_t) blockSize);

        std::vector<float> whole;
        ResidualFilter filter;
        double residualEnergy = 0.0, inputEnergy = 0.0, largestJump = 0.0, previous = 0.0;

        for (int start = 0; start < total; start += blockSize)
        {
            c.automate (*controls, host, held ? duration : start / rate);

            for (int i = 0; i < blockSize; ++i)
                in[(size_t) i] = (float) (inputPeak * std::sin (2.0 * M_PI * c.sineHertz * (start + i) / rate));

            host.run (in.data(), in.data(), out0.data(), out1.data(), blockSize);

            if (! dumpFolder.empty())
                whole.insert (whole.end(), out0.begin(), out0.end());

            for (int i = 0; i < blockSize; ++i)
            {
                const double r = filter.process (out0[(size_t) i]);

                if (start + i >= first)
                {
                    residualEnergy += r * r;
                    inputEnergy += (double) in[(size_t) i] * in[(size_t) i];
                    largestJump = std::max (largestJump, std::abs (r - previous));
                }

                previous = r;
            }
        }

        if (! dumpFolder.empty() && ! held)
        {
            std::string name = dumpFolder + "/" + plugIn.name + "-" + c.name + "-" + std::to_string (blockSize) + ".f32";
            std::replace (name.begin() + (std::ptrdiff_t) dumpFolder.size() + 1, name.end(), ' ', '_');

            if (auto* file = std::fopen (name.c_str(), "wb"))
            {
                std::fwrite (whole.data(), sizeof (float), whole.size(), file);
                std::fclose (file);
            }
        }

        f.residualDb = 10.0 * std::log10 (std::max (residualEnergy, 1e-300) / inputEnergy);
        f.jumpDb = 20.0 * std::log10 (std::max (largestJump, 1e-300) / inputPeak);
        return f;
    }
}

int main (int argc, char** argv)
{
    std::string only, bundle = LUMARIN_LV2_BUNDLE;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if (arg.rfind ("--bundle=", 0) == 0)
            bundle = arg.substr (9);
        else if (arg.rfind ("--dump=", 0) == 0)
            dumpFolder = arg.substr (7);
        else
            only = arg;
    }

    // The bundle this build made (or the one asked for), before any installed copy.
    if (! bundle.empty())
    {
        Lv2Host::preferBundle (bundle);
        setenv ("LV2_PATH", "/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2", 0);
    }

    std::printf ("Clicks under automation, 48 kHz, one value per block; residual above 3 kHz re the sine (dB),\n"
                 "largest sample jump of the residual re the input peak (dB). Lower is cleaner.\n\n");
    std::printf ("%-15s %6s", "case", "block");

    for (const auto& p : plugIns)
        std::printf ("  %20s", p.name);

    std::printf ("  %20s  %s\n", "Lumarin held", "Lumarin vs cleanest peer");

    std::vector<std::string> behind, atFloor;

    for (const auto& c : cases)
    {
        if (! only.empty() && std::string (c.name).find (only) == std::string::npos)
            continue;

        for (int block : { 512, 64 })
        {
            std::printf ("%-15s %6d", c.name, block);
            Figures figures[3];

            for (int p = 0; p < 3; ++p)
            {
                figures[p] = measure (plugIns[p], c, block);

                if (figures[p].error.empty())
                    std::printf ("  %9.1f / %6.1f dB", figures[p].residualDb, figures[p].jumpDb);
                else
                    std::printf ("  %20s", figures[p].error.substr (0, 20).c_str());
            }

            const auto held = measure (plugIns[0], c, block, true);
            std::printf ("  %9.1f / %6.1f dB", held.residualDb, held.jumpDb);

            // Within 0.5 dB of the cleanest peer counts as on par. Where
            // Lumarin is behind but within 1 dB of its own figure with the
            // automation held still, what is left is its steady sound (the
            // colouring stage's random harmonics), not the change.
            const double bestResidual = std::min (figures[1].residualDb, figures[2].residualDb);
            const double bestJump = std::min (figures[1].jumpDb, figures[2].jumpDb);
            const bool residualClean = figures[0].residualDb <= bestResidual + 0.5;
            const bool jumpClean = figures[0].jumpDb <= bestJump + 0.5;
            const bool residualAtFloor = figures[0].residualDb <= held.residualDb + 1.0;
            const bool jumpAtFloor = figures[0].jumpDb <= held.jumpDb + 1.0;
            const auto row = std::string (c.name) + " " + std::to_string (block);

            if (residualClean && jumpClean)
            {
                std::printf ("  as clean\n");
            }
            else if ((residualClean || residualAtFloor) && (jumpClean || jumpAtFloor))
            {
                std::printf ("  NOT as clean: at its steady floor\n");
                atFloor.push_back (row);
            }
            else
            {
                std::printf ("  NOT as clean\n");
                behind.push_back (row);
            }

            std::fflush (stdout);
        }
    }

    auto list = [] (const std::vector<std::string>& rows)
    {
        std::string text;

        for (const auto& r : rows)
            text += (text.empty() ? "" : ", ") + r;

        return text;
    };

    if (behind.empty() && atFloor.empty())
        std::printf ("\nLumarin is as clean as the cleanest peer in every case.\n");
    else if (behind.empty())
        std::printf ("\nLumarin is as clean as the cleanest peer in every case but %s, where what remains is its\n"
                     "steady sound with the automation held still.\n", list (atFloor).c_str());
    else
        std::printf ("\nLumarin is not as clean as the cleanest peer in: %s\n", list (behind).c_str());

    return 0;
}
