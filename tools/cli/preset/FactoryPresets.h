#pragma once

#include <string_view>

/** Lumarin's factory presets: the one table they come from. `lumarin preset
    save --factory-all DIR` writes each as DIR/<name>.vstpreset (the install
    command does it for ~/.vst3/presets/Qorv/Lumarin/), `--preset NAME` and
    `--compare NAME` use them by name.

    Settings are written as on the command line, each value in its
    parameter's own unit (dB, Hz, kHz for HighMidFreq, HighFreq and
    LowpassFreq, plain widths 0.7 to 5.0 for the Q knobs). Parameters not
    named keep their defaults.
*/
namespace FactoryPresets
{
    struct Preset
    {
        const char* name;       ///< also the file name
        const char* does;       ///< one line: what it does to the sound
        const char* settings;   ///< NAME=VALUE ..., applied to the defaults
    };

    constexpr Preset table[] =
    {
        { "Vocal Presence",
          "lifts 3.2 kHz for intelligibility and adds a little air, thins the 250 Hz mud and rumble below 90 Hz",
          "LPHP_In=on Highcut_In=off HighpassFreq=90 LowMidFreq=250 LowMidGain=-2.5 LowMidQ=1.5 "
          "HighMidFreq=3.2 HighMidGain=4 HighMidQ=1.2 HighFreq=12 HighGain=2" },

        { "Tight Kick",
          "adds weight at 60 Hz, scoops the boxy 350 Hz and brings out the beater's click at 3.5 kHz",
          "LPHP_In=on Highcut_In=off HighpassFreq=30 LowFreq=60 LowGain=4 LowMidFreq=350 LowMidGain=-6 LowMidQ=2.5 "
          "HighMidFreq=3.5 HighMidGain=3 HighMidQ=2" },

        { "Low-Mid Clean-Up",
          "clears a crowded 300 to 500 Hz range and the rumble below 40 Hz",
          "LPHP_In=on Highcut_In=off HighpassFreq=40 LowMidFreq=300 LowMidGain=-4 LowMidQ=1.2 "
          "MidFreq=500 MidGain=-2 MidQ=1.5" },

        { "Air on Top",
          "opens the top with a broad lift above 10 kHz",
          "HighFreq=16 HighGain=5 HighMidFreq=10 HighMidGain=1.5 HighMidQ=0.9" },

        { "Warm Bass",
          "rounds a bass: more 80 Hz and 200 Hz, less 800 Hz clank, string noise above 9 kHz rolled off",
          "LPHP_In=on Lowcut_In=off LowpassFreq=9 LowFreq=80 LowGain=4 LowMidFreq=200 LowMidGain=1.5 LowMidQ=1 "
          "MidFreq=800 MidGain=-2 MidQ=1.5" },

        { "Telephone",
          "a narrow 200 Hz to 5 kHz band with a honk at 1.5 kHz, for a voice on the line",
          "LPHP_In=on HighpassFreq=200 LowpassFreq=5 MidFreq=1500 MidGain=6 MidQ=1" },

        { "De-Harsh",
          "tames a harsh, narrow resonance around 3 kHz and softens the upper mids",
          "HighMidFreq=3 HighMidGain=-4 HighMidQ=3 MidFreq=2200 MidGain=-1.5 MidQ=2" },

        { "Snare Crack",
          "more body at 200 Hz, less ring at 900 Hz, more crack at 5 kHz",
          "LowMidFreq=200 LowMidGain=3 LowMidQ=2 MidFreq=900 MidGain=-3 MidQ=2.5 "
          "HighMidFreq=5 HighMidGain=4 HighMidQ=1.5" },

        { "Acoustic Sparkle",
          "a lighter acoustic guitar: less 220 Hz boom, more 6 kHz detail and 14 kHz shine",
          "LPHP_In=on Highcut_In=off HighpassFreq=70 LowMidFreq=220 LowMidGain=-3 LowMidQ=1.5 "
          "HighMidFreq=6 HighMidGain=2.5 HighMidQ=1 HighFreq=14 HighGain=3" },

        { "Mix Bus Smile",
          "a gentle smile for a whole mix: 2 dB more lows and highs, a broad 1.5 dB dip at 1 kHz",
          "LowFreq=50 LowGain=2 MidFreq=1000 MidGain=-1.5 MidQ=0.7 HighFreq=14 HighGain=2.5" },

        { "Punch and Air",
          "a bold, characterful curve: deep lows at 70 Hz, a 300 Hz scoop, presence at 3 kHz and air at 14 kHz, 3.5 dB less input gain to keep the loudness",
          "Outgain=-3.5 LPHP_In=on Highcut_In=off HighpassFreq=25 LowFreq=70 LowGain=5 LowMidFreq=300 LowMidGain=-5 LowMidQ=1.5 "
          "HighMidFreq=3 HighMidGain=4 HighMidQ=1.2 HighFreq=14 HighGain=4" },
    };

    /** The preset the demo plays. */
    constexpr const char* demoPreset = "Punch and Air";

    /** The preset with this name (exact), or nullptr. */
    inline const Preset* find (const char* name)
    {
        for (const auto& p : table)
            if (std::string_view (p.name) == name)
                return &p;

        return nullptr;
    }
}
