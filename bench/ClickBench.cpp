// Clicks and zipper noise under automation: Lumarin beside LSP Para EQ x16
// stereo and x42 fil4 stereo, all through the same LV2 host (Lv2Host) at
// 48 kHz, with one automation value per block as a DAW sends it, at blocks
// of 32, 64, 512 and 2048 frames. The input is a sine at -12 dBFS in both
// channels; the left output is measured.
//
// Switches (two figures: the residual above 3 kHz, and its largest jump):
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
//
// There the residual is the output high-passed above 3 kHz (a 16th-order
// Butterworth, eight double-precision biquads, about 150 dB down on the sine)
// after the first 0.45 s: the broadband energy of a click. Beside them,
// Lumarin with the automation held at its last value (its own steady floor:
// the colouring stage adds harmonics in random amounts every sample).
//
// Sweeps (one knob ramped over 2 s from 0.5 s on; one figure):
//
//   input gain     -12 to +12 dB, 1 kHz sine (LSP g_in, fil4 gain)
//   bell gain      1 kHz bell, -12 to +12 dB, 1 kHz sine
//   bell freq      +12 dB bell, 330 to 2500 Hz, 1 kHz sine
//   bell width     +12 dB bell at 1 kHz, the width knob over its range
//   low freq       low section at +12 dB, its knob 30 to 300 Hz, 100 Hz sine
//   low gain       low section at 100 Hz, -12 to +12 dB, 100 Hz sine
//   high freq      high section at +12 dB, its knob 2.5 to 25 kHz, 4 kHz sine
//   high gain      high section at 10 kHz, -12 to +12 dB, 4 kHz sine
//   high-pass freq the high-pass 10 to 200 Hz, 100 Hz sine
//
// The peers get the same physical path: a bell with Lumarin's frequency,
// gain and effective Q; for the low and high sections a shelf and a bell
// with the frequencies, gains and widths of Lumarin's (from its response
// tables); a second-order high-pass. The residual is what is left of the output over
// the automation (0.5 to 2.6 s) after removing the sine with its smooth
// envelope and its harmonics 2 to 10: in the spectrum of the whole run
// (tapered well outside that time), everything within 30 Hz of the sine and
// of each harmonic is taken out, the rest brought back to time and its
// energy over the automation taken relative to the input sine's. Zipper
// sidebands sit at the sine plus and minus multiples of the update rate,
// below 3 kHz as often as above, and count in full. Beside the three plug-ins:
// Lumarin's own chain with the knob's value designed anew for every sample
// (the same automation as a continuous ramp): the ideal the sweeps aim at,
// since the sweep itself moves the sine's level and phase.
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

#include <dsp/BandResponseLookup.h>
#include <dsp/ParameterTable.h>
#include <engine/CoefficientDesign.h>
#include <engine/ReferenceChain.h>

#include "SweepResidual.h"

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
    constexpr int blockSizes[] = { 32, 64, 512, 2048 };

    // The sweeps: a longer run, so the spectrum's taper stays well clear of
    // the automation and of the glide that follows its last value.
    constexpr double sweepDuration = 3.0, sweepMeasureEnd = automationStart + sweepTime + 0.1;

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
            if (! findParameters (h))
                return false;

            for (const char* name : { "LMF_In", "HMF_In", "LPHP_In", "Lowcut_In", "Highcut_In", "LF_In", "HF_In", "Bypass" })
                set (h, name, 0.0);

            set (h, "MF_In", 1.0);
            set (h, "Outgain", 0.5);
            bell (h, 1000.0, 12.0);
            return true;
        }

        /** Every parameter has its control port. */
        bool findParameters (Lv2Host& h)
        {
            const auto symbols = h.controlSymbols();

            for (int i = 0; i < ParameterTable::numParameters; ++i)
                if (std::find (symbols.begin(), symbols.end(), ParameterTable::entries[i].name) == symbols.end())
                    return false;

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

    //==========================================================================
    // Sweeps.

    using namespace ParameterTable;

    /** All of Lumarin's values for a sweep at knob position `u` (0..1 along
        the sweep), each as the 32-bit value a host sends: every switch off
        but the case's, the head gain at 0 dB, the other knobs at their
        defaults unless the case sets them. */
    struct Sweep
    {
        const char* name;
        double sineHertz;
        Index knob;
        double from, to;                                  // the knob's normalised values
        std::vector<std::pair<Index, double>> fixed;      // switches on and knobs held
        std::function<bool (Lv2Host&)> lspSetUp, fil4SetUp;
        std::function<void (Lv2Host&, const ParameterValues&)> lsp, fil4;   // the peers at Lumarin's values

        ParameterValues valuesAt (double u) const
        {
            auto v = SweepResidual::heldValues (fixed);

            v[knob] = (double) (float) (from + (to - from) * u);
            return v;
        }
    };

    /** Where along the sweep the automation stands at time t. */
    double sweepPosition (double t)   { return rampAt (t, 0.0, 1.0); }

    float knobDecibels (const ParameterValues& v, Index gain)   { return (float) physicalValue (gain, v[gain]); }

    /** The mid bell's frequency, gain and effective Q as Lumarin designs it. */
    struct Bell { double hertz, decibels, q; };

    Bell midBell (const ParameterValues& v)
    {
        const float gain = knobDecibels (v, midGain);
        const float qKnob = (float) physicalValue (midQ, v[midQ]);
        const float x = lookUpMidQ (1, qKnob, gain);
        return { hertzValue (midFreq, v[midFreq]), gain, (double) (float) ((double) (3.0f * x) + 0.1) };
    }

    /** Lumarin's low or high section: a shelf and a bell. */
    struct Shelf { double hertz, decibels, q; };
    struct Section { Shelf shelf; Bell bell; };

    Section lowSection (const ParameterValues& v)
    {
        const auto e = lookUpLowBand ((float) hertzValue (lowFreq, v[lowFreq]), knobDecibels (v, lowGain));
        return { { LowBandShape::shelfHertz (e.shelfFrequency), bandDecibels (e.shelfGain), e.shelfQ + 0.5f },
                 { LowBandShape::bellHertz (e.bellFrequency), bandDecibels (e.bellGain), 2.0f * e.bellQ + 0.1f } };
    }

    Section highSection (const ParameterValues& v)
    {
        const auto e = lookUpHighBand ((float) hertzValue (highFreq, v[highFreq]), knobDecibels (v, highGain));
        const double octaves = 2.0f * e.bellWidth + 0.1f;
        return { { HighBandShape::shelfHertz (e.shelfFrequency), bandDecibels (e.shelfGain), e.shelfQ + 0.5f },
                 { HighBandShape::bellHertz (e.bellFrequency), bandDecibels (e.bellGain),
                   1.0 / (2.0 * std::sinh (std::log (2.0) / 2.0 * octaves)) } };
    }

    /** A bell's width in octaves for a Q. */
    double octaves (double q)   { return 2.0 * std::asinh (1.0 / (2.0 * q)) / std::log (2.0); }

    double gainFactor (double decibels)   { return std::pow (10.0, decibels / 20.0); }

    /** LSP's filter 0 of a type (1 bell, 2 high-pass, 3 high shelf, 5 low
        shelf) and optionally filter 1 of another (0: off), every other
        filter off. */
    bool lspFilter (Lv2Host& h, float type, float secondType = 0.0f)
    {
        bool ok = h.setControl ("mode", 0.0f) && h.setControl ("fft", 0.0f) && h.setControl ("enabled", 1.0f)
               && h.setControl ("g_in", 1.0f) && h.setControl ("g_out", 1.0f);

        for (int k = 2; k < 16; ++k)
            h.setControl ("ft_" + std::to_string (k), 0.0f);

        for (int k = 0; k < 2; ++k)
            ok = h.setControl ("fm_" + std::to_string (k), 0.0f) && h.setControl ("s_" + std::to_string (k), 0.0f) && ok;

        return h.setControl ("ft_0", type) && h.setControl ("ft_1", secondType) && ok;
    }

    void lspSet (Lv2Host& h, double hertz, double decibels, double q, int filter = 0)
    {
        const auto k = std::to_string (filter);
        h.setControl ("f_" + k, (float) hertz);
        h.setControl ("g_" + k, (float) gainFactor (decibels));
        h.setControl ("q_" + k, (float) q);
    }

    /** fil4 with only the named sections on. */
    bool fil4Section (Lv2Host& h, const char* on, const char* alsoOn = "")
    {
        bool ok = h.setControl ("enable", 1.0f) && h.setControl ("gain", 0.0f);

        for (const char* section : { "HighPass", "LowPass", "LSsec", "HSsec", "sec1", "sec2", "sec3", "sec4" })
            ok = h.setControl (section, std::string (section) == on || std::string (section) == alsoOn ? 1.0f : 0.0f) && ok;

        return ok;
    }

    const auto lspBell = [] (Lv2Host& h, const ParameterValues& v)
    {
        const auto b = midBell (v);
        lspSet (h, b.hertz, b.decibels, b.q);
    };

    const auto fil4Bell = [] (Lv2Host& h, const ParameterValues& v)
    {
        const auto b = midBell (v);
        h.setControl ("freq2", (float) b.hertz);
        h.setControl ("gain2", (float) b.decibels);
        h.setControl ("q2", (float) octaves (b.q));
    };

    template <Section (*shape) (const ParameterValues&)>
    void lspSection (Lv2Host& h, const ParameterValues& v)
    {
        const auto s = shape (v);
        lspSet (h, s.shelf.hertz, s.shelf.decibels, s.shelf.q, 0);
        lspSet (h, s.bell.hertz, s.bell.decibels, s.bell.q, 1);
    }

    /** fil4's shelf (LS or HS) and a bell section (1 or 4) as Lumarin's
        low or high section. */
    template <Section (*shape) (const ParameterValues&)>
    void fil4Section (Lv2Host& h, const ParameterValues& v, const char* shelf, const char* bell)
    {
        const auto s = shape (v);
        h.setControl (std::string (shelf) + "freq", (float) s.shelf.hertz);
        h.setControl (std::string (shelf) + "gain", (float) s.shelf.decibels);
        h.setControl (std::string ("freq") + bell, (float) s.bell.hertz);
        h.setControl (std::string ("gain") + bell, (float) s.bell.decibels);
        h.setControl (std::string ("q") + bell, (float) octaves (s.bell.q));
    }

    const auto fil4LowSection = [] (Lv2Host& h, const ParameterValues& v) { fil4Section<lowSection> (h, v, "LS", "1"); };
    const auto fil4HighSection = [] (Lv2Host& h, const ParameterValues& v) { fil4Section<highSection> (h, v, "HS", "4"); };

    // Lumarin's high-pass is 1.739 octaves wide: Q = 1 / (2 sinh (ln 2 / 2 · 1.739)).
    const double highPassQ = 1.0 / (2.0 * std::sinh (0.6026914734968725));

    const auto lspHighPass = [] (Lv2Host& h, const ParameterValues& v)
    {
        lspSet (h, hertzValue (highpassFreq, v[highpassFreq]), 0.0, highPassQ);
    };

    const auto fil4HighPass = [] (Lv2Host& h, const ParameterValues& v)
    {
        h.setControl ("HPfreq", (float) hertzValue (highpassFreq, v[highpassFreq]));
    };

    const double oneKilohertz = (1000.0 - 330.0) / 2170.0;   // MidFreq at 1 kHz

    const auto lspInputGain = [] (Lv2Host& h, const ParameterValues& v)
    {
        h.setControl ("g_in", (float) gainFactor (physicalValue (inputGain, v[inputGain])));
    };

    const auto fil4InputGain = [] (Lv2Host& h, const ParameterValues& v)
    {
        h.setControl ("gain", (float) physicalValue (inputGain, v[inputGain]));
    };

    const Sweep sweeps[] = {
        { "input gain", 1000.0, inputGain, 0.0, 1.0, {},
          [] (Lv2Host& h) { return lspFilter (h, 0.0f); }, [] (Lv2Host& h) { return fil4Section (h, ""); },
          lspInputGain, fil4InputGain },
        { "bell gain", 1000.0, midGain, 0.0, 1.0, { { mfIn, 1.0 }, { midFreq, oneKilohertz } },
          [] (Lv2Host& h) { return lspFilter (h, 1.0f); }, [] (Lv2Host& h) { return fil4Section (h, "sec2"); }, lspBell, fil4Bell },
        { "bell freq", 1000.0, midFreq, 0.0, 1.0, { { mfIn, 1.0 }, { midGain, 1.0 } },
          [] (Lv2Host& h) { return lspFilter (h, 1.0f); }, [] (Lv2Host& h) { return fil4Section (h, "sec2"); }, lspBell, fil4Bell },
        { "bell width", 1000.0, midQ, 0.0, 1.0, { { mfIn, 1.0 }, { midGain, 1.0 }, { midFreq, oneKilohertz } },
          [] (Lv2Host& h) { return lspFilter (h, 1.0f); }, [] (Lv2Host& h) { return fil4Section (h, "sec2"); }, lspBell, fil4Bell },
        { "low freq", 100.0, lowFreq, 0.0, 1.0, { { lfIn, 1.0 }, { lowGain, 1.0 } },
          [] (Lv2Host& h) { return lspFilter (h, 5.0f, 1.0f); }, [] (Lv2Host& h) { return fil4Section (h, "LSsec", "sec1"); },
          lspSection<lowSection>, fil4LowSection },
        { "low gain", 100.0, lowGain, 0.0, 1.0, { { lfIn, 1.0 }, { lowFreq, (100.0 - 30.0) / 270.0 } },
          [] (Lv2Host& h) { return lspFilter (h, 5.0f, 1.0f); }, [] (Lv2Host& h) { return fil4Section (h, "LSsec", "sec1"); },
          lspSection<lowSection>, fil4LowSection },
        { "high freq", 4000.0, highFreq, 0.0, 1.0, { { hfIn, 1.0 }, { highGain, 1.0 } },
          [] (Lv2Host& h) { return lspFilter (h, 3.0f, 1.0f); }, [] (Lv2Host& h) { return fil4Section (h, "HSsec", "sec4"); },
          lspSection<highSection>, fil4HighSection },
        { "high gain", 4000.0, highGain, 0.0, 1.0, { { hfIn, 1.0 }, { highFreq, (10.0 - 2.5) / 22.5 } },
          [] (Lv2Host& h) { return lspFilter (h, 3.0f, 1.0f); }, [] (Lv2Host& h) { return fil4Section (h, "HSsec", "sec4"); },
          lspSection<highSection>, fil4HighSection },
        { "high-pass freq", 100.0, highpassFreq, 0.0, 1.0, { { lphpIn, 1.0 }, { lowcutIn, 1.0 } },
          [] (Lv2Host& h) { return lspFilter (h, 2.0f); },
          [] (Lv2Host& h) { return fil4Section (h, "HighPass") && h.setControl ("HPQ", 0.7f); },
          lspHighPass, fil4HighPass },
    };

    double sweepResidualDb (const std::vector<float>& output, double sineHertz)
    {
        return SweepResidual::residualDb (output, rate, sineHertz, inputPeak, automationStart, sweepMeasureEnd);
    }

    float sweepInput (const Sweep& s, int i)
    {
        return (float) (inputPeak * std::sin (2.0 * M_PI * s.sineHertz * i / rate));
    }

    void dump (const std::string& plugIn, const char* caseName, int blockSize, const std::vector<float>& samples)
    {
        if (dumpFolder.empty())
            return;

        std::string name = dumpFolder + "/" + plugIn + "-" + caseName + "-" + std::to_string (blockSize) + ".f32";
        std::replace (name.begin() + (std::ptrdiff_t) dumpFolder.size() + 1, name.end(), ' ', '_');

        if (auto* file = std::fopen (name.c_str(), "wb"))
        {
            std::fwrite (samples.data(), sizeof (float), samples.size(), file);
            std::fclose (file);
        }
    }

    /** One plug-in through a sweep (plugIn: 0 Lumarin, 1 LSP, 2 fil4), one
        value per block; `held` keeps the knob where the sweep starts. */
    Figures measureSweep (int plugIn, const Sweep& s, int blockSize, bool held = false)
    {
        Lv2Host host;
        Figures f;

        if (! host.load (plugIns[plugIn].uri, rate, blockSize, f.error))
            return f;

        LumarinControls lumarin;

        const auto setAll = [&] (const ParameterValues& v)
        {
            if (plugIn == 0)
            {
                for (int i = 0; i < numParameters; ++i)
                    lumarin.set (host, entries[i].name, v[i]);
            }
            else
            {
                (plugIn == 1 ? s.lsp : s.fil4) (host, v);
            }
        };

        const bool ready = plugIn == 0 ? lumarin.findParameters (host) : (plugIn == 1 ? s.lspSetUp : s.fil4SetUp) (host);

        if (! ready)
        {
            f.error = "controls not found";
            return f;
        }

        setAll (s.valuesAt (0.0));

        const int total = (int) (sweepDuration * rate);
        std::vector<float> in ((size_t) blockSize), out0 ((size_t) blockSize), out1 ((size_t) blockSize), whole;

        for (int start = 0; start < total; start += blockSize)
        {
            const auto v = s.valuesAt (held ? 0.0 : sweepPosition (start / rate));

            if (plugIn == 0)
                lumarin.set (host, entries[s.knob].name, v[s.knob]);
            else
                setAll (v);

            for (int i = 0; i < blockSize; ++i)
                in[(size_t) i] = sweepInput (s, start + i);

            host.run (in.data(), in.data(), out0.data(), out1.data(), blockSize);
            whole.insert (whole.end(), out0.begin(), out0.end());
        }

        whole.resize ((size_t) total);

        if (! held)
            dump (plugIns[plugIn].name, s.name, blockSize, whole);

        f.residualDb = sweepResidualDb (whole, s.sineHertz);
        return f;
    }

    /** Lumarin's own chain with the knob's value of every sample designed
        for that sample: the sweep without any stepping or smoothing. */
    double perSampleSweepDb (const Sweep& s)
    {
        const auto output = SweepResidual::perSampleSweep (
            (int) (sweepDuration * rate), (float) rate, s.knob,
            [&s] (int i) { return s.valuesAt (sweepPosition (i / rate)); },
            [&s] (int i) { return sweepInput (s, i); });

        dump ("per-sample", s.name, 1, output);
        return sweepResidualDb (output, s.sineHertz);
    }
}

namespace
{
    std::string listOf (const std::vector<std::string>& rows)
    {
        std::string text;

        for (const auto& r : rows)
            text += (text.empty() ? "" : ", ") + r;

        return text;
    }

    void runSwitchCases (const std::string& only)
    {
        std::printf ("Switches, 48 kHz, one value per block: residual above 3 kHz re the sine (dB) / largest sample\n"
                     "jump of the residual re the input peak (dB). Lower is cleaner.\n\n");
        std::printf ("%-15s %6s", "case", "block");

        for (const auto& p : plugIns)
            std::printf ("  %20s", p.name);

        std::printf ("  %20s  %s\n", "Lumarin held", "Lumarin vs cleanest peer");

        std::vector<std::string> behind, atFloor;

        for (const auto& c : cases)
        {
            if (! only.empty() && std::string (c.name).find (only) == std::string::npos)
                continue;

            for (int block : blockSizes)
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

        if (behind.empty() && atFloor.empty())
            std::printf ("\nLumarin is as clean as the cleanest peer in every switch case.\n");
        else if (behind.empty())
            std::printf ("\nLumarin is as clean as the cleanest peer in every switch case but %s, where what remains\n"
                         "is its steady sound with the automation held still.\n", listOf (atFloor).c_str());
        else
            std::printf ("\nLumarin is not as clean as the cleanest peer in: %s\n", listOf (behind).c_str());
    }

    void runSweeps (const std::string& only)
    {
        std::printf ("\nSweeps, 48 kHz, one value per block: residual over the automation after removing the sine with its\n"
                     "< 30 Hz envelope and harmonics 2 to 10, re the sine (dB). Lower is cleaner. Per-sample: Lumarin's\n"
                     "chain designed anew every sample (the ideal). Target: at least as clean as the cleanest peer\n"
                     "(0.5 dB allowed) and within 6 dB of per-sample.\n\n");

        {
            // The metric on the input itself: how far down it can see.
            std::vector<float> sine ((size_t) (sweepDuration * rate));

            for (size_t i = 0; i < sine.size(); ++i)
                sine[i] = sweepInput (sweeps[0], (int) i);

            std::printf ("The metric's own floor (the input sine): %.1f dB\n\n", sweepResidualDb (sine, 1000.0));
        }

        std::printf ("| %-14s | %5s | %8s | %8s | %8s | %10s | %-24s |\n", "sweep", "block", "Lumarin", "LSP x16", "fil4",
                     "per-sample", "Lumarin");
        std::printf ("|----------------|-------|----------|----------|----------|------------|--------------------------|\n");
        std::vector<std::string> missed;

        for (const auto& s : sweeps)
        {
            if (! only.empty() && std::string (s.name).find (only) == std::string::npos)
                continue;

            const double ideal = perSampleSweepDb (s);

            for (int block : blockSizes)
            {
                Figures figures[3];

                for (int p = 0; p < 3; ++p)
                    figures[p] = measureSweep (p, s, block);

                const auto cell = [] (const Figures& f)
                {
                    char text[32];
                    std::snprintf (text, sizeof text, "%8.1f", f.residualDb);
                    return f.error.empty() ? std::string (text) : f.error.substr (0, 8);
                };

                const double bestPeer = std::min (figures[1].residualDb, figures[2].residualDb);
                const bool asCleanAsPeers = figures[0].residualDb <= bestPeer + 0.5;
                const bool nearIdeal = figures[0].residualDb <= ideal + 6.0;
                const char* verdict = asCleanAsPeers && nearIdeal ? "on target"
                                    : asCleanAsPeers ? "MISSED: > 6 dB from ideal"
                                    : nearIdeal ? "MISSED: behind a peer" : "MISSED: both";

                std::printf ("| %-14s | %5d | %s | %s | %s | %10.1f | %-24s |\n", s.name, block, cell (figures[0]).c_str(),
                             cell (figures[1]).c_str(), cell (figures[2]).c_str(), ideal, verdict);
                std::fflush (stdout);

                if (! (asCleanAsPeers && nearIdeal))
                    missed.push_back (std::string (s.name) + " " + std::to_string (block));
            }
        }

        if (missed.empty())
            std::printf ("\nEvery sweep is on target at every block size.\n");
        else
            std::printf ("\nOff target: %s\n", listOf (missed).c_str());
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

    runSwitchCases (only);
    runSweeps (only);
    return 0;
}
