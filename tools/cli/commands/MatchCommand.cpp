/*
 * Fits the hosted plug-in's parameters so the sources' long-term spectrum takes on the references'
 * balance, then writes the fit as a .vstpreset, with an optional PNG plot and LV2 preset. run
 * first refuses every bad option and output name, opens each input once, and locates the plug-in.
 * analyse then turns the sources, and separately the references, into one accumulated spectrum
 * each. With --error-only, only MatchFitter::measureError runs and nothing is written; otherwise
 * MatchFitter::fit gives the settings, which are printed as --set options and applied to a fresh
 * instance whose saved state becomes the preset. Each output is held in an AtomicOutput until the
 * end.
 */
#include "commands/MatchCommand.h"

#include "audio/AudioFileReader.h"
#include "match/MatchFitter.h"
#include "match/AudioFileSpectrum.h"
#include "match/SpectrumAnalyser.h"
#include "plugin/Framework.h"
#include "plugin/HostedPlugin.h"
#include "plugin/PluginLocator.h"
#include "preset/Lv2UserPreset.h"
#include "preset/PresetFile.h"
#include "preset/Setting.h"
#include "response/MatchPlot.h"
#include "response/PngFile.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"
#include "util/ProgressBar.h"

#include <iostream>

namespace
{
    using namespace ParameterTable;

    constexpr double shortestSoundSeconds = MatchOptions::shortestSoundSeconds;

    // Holds the raw option texts as CLI11 fills them; run parses and checks them later, and these
    // defaults are what --smoothing and --range show in the help.
    struct MatchArguments
    {
        std::vector<std::string> sources, references;
        std::string output, plot, lv2, smoothing = "1/3", range = "30:16000";
        double amount = 100.0;
        bool level = false, errorOnly = false;
    };

    /** "1/3", "1/6" or a plain number of octaves. */
    double parseSmoothing (const std::string& text)
    {
        const juce::String t (text);
        double octaves = -1.0;

        // A fraction needs digits on both sides and a positive denominator: "1/3" gives 0.333,
        // while "1/0" or "/3" leave octaves at -1, which the range check below refuses.
        if (t.containsChar ('/'))
        {
            const auto num = t.upToFirstOccurrenceOf ("/", false, false).trim(), den = t.fromFirstOccurrenceOf ("/", false, false).trim();

            if (num.containsOnly ("0123456789.") && den.containsOnly ("0123456789.") && num.isNotEmpty() && den.isNotEmpty()
                && den.getDoubleValue() > 0.0)
                octaves = num.getDoubleValue() / den.getDoubleValue();
        }
        else if (t.isNotEmpty() && t.containsOnly ("0123456789."))
        {
            octaves = t.getDoubleValue();
        }

        // The test is negated so that a NaN also fails, and the tiny tolerance lets a fraction at
        // the narrowest bound pass despite division rounding. "2" passes, while "3" or a word such
        // as "third" fails.
        if (! (octaves >= MatchOptions::narrowestSmoothing - 1.0e-9 && octaves <= MatchOptions::widestSmoothing))
            throw Cli::usage ("match: --smoothing takes a fraction of an octave from 1/24 to 2, as 1/3 or 0.5 (got \"" + text + "\")");

        return octaves;
    }

    /** One frequency of --range: hertz, or kilohertz with a k ("16k"). */
    double parseHertz (juce::String t, bool& ok)
    {
        t = t.trim().toLowerCase();
        double scale = 1.0;

        // "khz" is tested before "hz" because "16khz" also ends in hz; the wrong order would leave
        // "16k", which the digit check refuses. "16k" and "16kHz" both give 16000, and "30Hz"
        // gives 30.
        if (t.endsWith ("khz")) t = t.dropLastCharacters (3), scale = 1000.0;
        else if (t.endsWith ("k")) t = t.dropLastCharacters (1), scale = 1000.0;
        else if (t.endsWith ("hz")) t = t.dropLastCharacters (2);

        // An empty or non-numeric remainder sets ok to false; a value is still returned, so the
        // caller must check ok.
        ok = t.isNotEmpty() && t.containsOnly ("0123456789.");
        return t.getDoubleValue() * scale;
    }

    std::pair<double, double> parseRange (const std::string& text)
    {
        const juce::String t (text);
        bool okLow = false, okHigh = false;
        // Both halves are parsed before the colon test; without a colon the high half is empty, so
        // okHigh is false as well.
        const double lo = parseHertz (t.upToFirstOccurrenceOf (":", false, false), okLow);
        const double hi = parseHertz (t.fromFirstOccurrenceOf (":", false, false), okHigh);

        if (! t.containsChar (':') || ! okLow || ! okHigh)
            throw Cli::usage ("match: --range takes LO:HI in Hz, as 30:16000 or 30:16k (got \"" + text + "\")");

        if (lo < MatchOptions::lowestHz || hi > MatchOptions::highestHz)
            throw Cli::usage ("match: --range must lie within 10 Hz to 24 kHz (got \"" + text + "\")");

        // HI must exceed 1.5 times LO, so 100:150 is refused and 100:151 accepted; the negated
        // form also refuses NaN.
        if (! (hi > lo * 1.5))
            throw Cli::usage ("match: --range needs LO below HI by more than half an octave (got \"" + text + "\")");

        return { lo, hi };
    }

    std::string nameOf (const juce::File& f)   { return f.getFullPathName().toStdString(); }

    // Holds one role's accumulated spectrum and the sample rate of its first file, which run uses
    // as the fit's rate and the preset instance's rate.
    struct Analysed
    {
        LongTermSpectrum spectrum;
        double firstRate = 0.0;
    };

    /** Opens every file first, so a bad one fails before any work, then reads
        each once into one spectrum; a progress line on a terminal. */
    Analysed analyse (const std::vector<juce::File>& files, const char* role)
    {
        Analysed a;
        // Readers stay open for the whole loop: their lengths give the progress total, and their
        // rates and channel counts feed each file's report line.
        std::vector<std::unique_ptr<AudioFileReader>> readers;
        juce::int64 total = 0, done = 0;

        for (const auto& f : files)
        {
            readers.push_back (std::make_unique<AudioFileReader> (f));
            total += readers.back()->lengthInFrames();
        }

        ProgressBar progress (total);

        for (size_t i = 0; i < files.size(); ++i)
        {
            // The plug-in's match reads its references the same way.
            AudioFileSpectrum::Analysed analysed;

            try
            {
                // The lambda captures done as it stood before this file, so the bar counts across
                // files: after a 1000-frame file, 200 frames read from the next show as 1200.
                analysed = AudioFileSpectrum::analyse (files[i].getFullPathName().toStdString(),
                                                       [&, before = done] (std::int64_t read) { progress.show (done = before + read); });
            }
            catch (const AudioFileSpectrum::ReadError& e)   { throw Cli::failed (e.what()); }

            auto& reader = *readers[i];
            const auto& s = analysed.spectrum;
            // The progress line is finished before this file's report line is printed.
            progress.finish();

            // A file with less sound than shortestSoundSeconds is refused by name, and zero
            // seconds is worded as "no sound" instead of "only 0.0 s".
            if (s.soundSeconds < shortestSoundSeconds)
                throw Cli::failed (nameOf (files[i]) + " has " + (s.soundSeconds > 0.0 ? "only " + juce::String (s.soundSeconds, 1).toStdString() + " s of" : "no")
                                   + " sound above " + juce::String ((int) SpectrumAnalyser::silenceFloorDb).toStdString()
                                   + " dBFS; a match needs at least " + juce::String ((int) shortestSoundSeconds).toStdString() + " s");

            if (i == 0)
                a.firstRate = reader.sampleRate();

            std::cout << role << ": " << files[i].getFileName() << " (" << juce::String (reader.lengthInFrames() / reader.sampleRate(), 1)
                      << " s at " << juce::String (reader.sampleRate() / 1000.0, 1) << " kHz, " << reader.numChannels()
                      << (reader.numChannels() == 1 ? " channel" : " channels") << ", " << juce::String (s.soundSeconds, 1)
                      << " s of sound)\n";
            // Each file's spectrum is added into the role's total in file order, after its report
            // line.
            a.spectrum.add (s);
        }

        return a;
    }

    /** A value in the parameter's own unit, as --set reads it back. */
    juce::String setText (int index, double v)
    {
        // Switches read back as on or off. Knobs print their physical value with 3 decimals in dB,
        // 2 in Hz and 4 otherwise, so --set parses the text back to nearly the fitted value.
        if (! isKnob (index))
            return isSwitchOn (v) ? "on" : "off";

        const auto& m = entries[index].mapping;
        const int decimals = m.unit == Unit::decibel ? 3 : m.unit == Unit::hertz ? 2 : 4;
        return juce::String (physicalValue (index, v), decimals);
    }

    /** Every parameter that differs from its default, as --set options. */
    std::vector<std::string> assignmentsOf (const ParameterValues& v)
    {
        std::vector<std::string> sets;

        // Both sides are compared as float, so a fitted double that rounds to the same float as
        // the default counts as unchanged and is left out; an all-default fit gives an empty list.
        for (int i = 0; i < numParameters; ++i)
            if ((float) v[i] != (float) entries[i].defaultValue)
                sets.push_back (std::string (entries[i].name) + "=" + setText (i, v[i]).toStdString());

        return sets;
    }

    /** The same assignments as normalised values, for the preset: nothing lost to rounding. */
    juce::String exactAssignments (const ParameterValues& v)
    {
        juce::StringArray parts;

        // Unlike assignmentsOf, this lists every parameter, unchanged ones too, so the preset sets
        // each one explicitly. Nine decimals of the normalised float with the n suffix keep the
        // value intact through the text.
        for (int i = 0; i < numParameters; ++i)
            parts.add (juce::String (entries[i].name) + "=" + juce::String ((float) v[i], 9) + "n");

        return parts.joinIntoString (" ");
    }

    juce::String rangeText (double hz)
    {
        // Trailing zeros, then a bare point, are trimmed: 16000 gives "16 kHz", 12500 gives "12.5
        // kHz" and 30 gives "30 Hz". The point stops the zero trim, so 100 stays "100 Hz".
        return hz >= 1000.0 ? juce::String (hz / 1000.0, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " kHz"
                            : juce::String (hz, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " Hz";
    }

    void run (const MatchArguments& a, const CommonOptions& common)
    {
        // Everything the command line can get wrong is refused before any work.
        if (! (a.amount >= 0.0 && a.amount <= 100.0))
            throw Cli::usage ("match: --amount must be between 0 and 100 (got " + juce::String (a.amount).toStdString() + ")");

        MatchOptions options;
        options.smoothingOctaves = parseSmoothing (a.smoothing);
        std::tie (options.lowHz, options.highHz) = parseRange (a.range);
        // The percentage becomes a fraction for the fitter: --amount 50 gives 0.5. The negated
        // range test above also refuses a NaN amount.
        options.amount = a.amount / 100.0;
        options.applyLevel = a.level;

        std::vector<juce::File> sources, references;
        juce::Array<juce::File> inputs;

        // Every source and reference also goes into inputs, which each output check and
        // AtomicOutput receives.
        for (const auto& s : a.sources)     { sources.push_back (resolve (s)); inputs.add (sources.back()); }
        for (const auto& r : a.references)  { references.push_back (resolve (r)); inputs.add (references.back()); }

        const auto output = a.output.empty() ? juce::File() : resolve (a.output);
        const auto plot = a.plot.empty() ? juce::File() : resolve (a.plot);

        // --error-only conflicts with every output option, so all of them are refused together,
        // before any output check.
        if (a.errorOnly && (output != juce::File() || plot != juce::File() || ! a.lv2.empty()))
            throw Cli::usage ("match: --error-only writes nothing; leave out -o, --plot and --lv2");

        // This is reached only when fitting, since --error-only with --lv2 was refused just above;
        // the LV2 name is checked against --force before any file work.
        if (! a.lv2.empty())
            Lv2UserPreset::check (a.lv2, common.force);

        if (! a.errorOnly)
        {
            if (output == juce::File())
                throw Cli::usage ("match: name the preset to write with -o PRESET.vstpreset");

            if (! output.hasFileExtension ("vstpreset"))
                throw Cli::usage ("match: the preset is a .vstpreset file, which DAWs list (-o " + a.output + ")");

            // The preset name is checked against existing files and --force now, although it is
            // written only after the fit.
            AtomicOutput::check (output, common.force, inputs);
        }

        if (plot != juce::File())
        {
            if (! plot.hasFileExtension ("png"))
                throw Cli::usage ("match: the plot is a PNG file (--plot FILE.png)");

            AtomicOutput::check (plot, common.force, inputs);

            // By this point the fit branch has made sure output is set, since a plot with
            // --error-only was refused above.
            if (AtomicOutput::sameFile (plot, output))
                throw Cli::usage ("match: the preset and the plot need different names");
        }

        // Every file is opened once before the long work, so a missing or
        // unreadable reference is named at once, not after the sources' analysis.
        for (const auto& f : inputs)
            AudioFileReader probe (f);

        // The plug-in is found before the long work, so a missing one fails at once.
        juce::File bundle;

        // --error-only never hosts the plug-in, so in that case the framework is not started and
        // no bundle is located.
        if (! a.errorOnly)
        {
            Framework::start();
            bundle = PluginLocator::locate (common.plugin);
        }

        const auto source = analyse (sources, "source");
        const auto reference = analyse (references, "reference");
        // The first source's rate becomes the fit's sample rate; later sources and the references
        // may have other rates.
        options.sampleRate = source.firstRate;

        const auto measured = rangeText (options.lowHz) + " to " + rangeText (options.highHz);
        // A smoothing of 1/3 is stored as 0.333; 1/0.333 prints as "3.0" and is trimmed to "3",
        // giving "1/3". A value of 0.5 gives "1/2", while 1 and 2 print as plain numbers.
        const auto smoothing = juce::String (options.smoothingOctaves < 1.0 ? "1/" + juce::String (1.0 / options.smoothingOctaves, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".")
                                                                            : juce::String (options.smoothingOctaves));
        // Where a file holds less than the range (a low rate, a lossy codec's
        // empty top, a steep cut), the error covers what both have, and says so.
        auto errorNote = [&] (double lowestHz, double highestHz)
        {
            // A 3 % margin keeps small gaps from counting. With 30:16000, a shared top of 12 kHz
            // is below 16000/1.03 (about 15.5 kHz) and adds the "both have sound" clause, while
            // 15.8 kHz does not.
            const bool narrower = lowestHz > options.lowHz * 1.03 || highestHz < options.highHz / 1.03;
            return "(RMS difference of the " + smoothing + "-octave spectra, " + measured
                   + (narrower ? "; both have sound from " + rangeText (lowestHz) + " to " + rangeText (highestHz) : juce::String())
                   + ", level removed)";
        };

        if (a.errorOnly)
        {
            try
            {
                // Only measureError runs here; its lowestHz and highestHz give the band the
                // printed error covers.
                const auto m = MatchFitter::measureError (source.spectrum, reference.spectrum, options);
                std::cout << "error: " << juce::String (m.errorDb, 2) << " dB " << errorNote (m.lowestHz, m.highestHz) << std::endl;
            }
            catch (const std::invalid_argument& e)   { throw Cli::failed (std::string ("match: ") + e.what()); }

            // Returns before any plug-in is hosted or any output is opened.
            return;
        }

        MatchResult result;

        try
        {
            // fit refuses unusable spectra or options with std::invalid_argument, which becomes a
            // command failure with the same match prefix as in the error-only branch.
            result = MatchFitter::fit (source.spectrum, reference.spectrum, options);
        }
        catch (const std::invalid_argument& e)   { throw Cli::failed (std::string ("match: ") + e.what()); }

        std::cout << "error before: " << juce::String (result.errorBeforeDb, 2) << " dB, after: "
                  << juce::String (result.errorAfterDb, 2) << " dB "
                  << errorNote (result.curves.frequencies.front(), result.curves.frequencies.back()) << "\n";
        // Without --level the note suggests the flag; with it, a difference of more than 12 dB
        // either way reports Outgain at its limit, matching the flag's +-12 dB help.
        const auto levelNote = ! a.level ? juce::String ("; --level sets Outgain to match")
                             : std::abs (result.levelDb) > 12.0 ? juce::String ("; Outgain set to its limit")
                                                                 : juce::String ("; Outgain set to match");
        // A levelDb of zero or more reads as the reference being louder; only the magnitude is
        // printed, to one decimal.
        std::cout << "level: the reference is " << juce::String (std::abs (result.levelDb), 1) << " dB "
                  << (result.levelDb >= 0.0 ? "louder" : "quieter") << " than the matched source" << levelNote << "\n";

        std::string line;
        // Only the changed parameters appear, each as --set NAME=VALUE, joined by spaces.
        for (const auto& s : assignmentsOf (result.settings))
            line += (line.empty() ? "" : " ") + std::string ("--set ") + s;

        std::cout << "settings: " << (line.empty() ? std::string ("(the defaults: nothing to change)") : line) << "\n";

        // Every output is written in full before any appears, so a failure
        // late on (an unwritable plot folder) leaves nothing behind.
        AtomicOutput preset (output, common.force, inputs);

        {
            // A fresh instance at the first source's rate takes the exact normalised assignments,
            // and its saved state becomes the preset's content; the block ends the instance before
            // the plot is drawn.
            HostedPlugin plugin (bundle, source.firstRate, 2);
            Setting::fromText (exactAssignments (result.settings)).applyTo (plugin);
            preset.write (PresetFile::save (plugin));
        }

        std::unique_ptr<AtomicOutput> picture;

        if (plot != juce::File())
        {
            picture = std::make_unique<AtomicOutput> (plot, common.force, inputs);
            // One source and one reference give a title such as "mix.wav to master.flac, 1/3
            // octave, 30 Hz to 16 kHz"; several files are counted instead of named, and an amount
            // below 100 is appended.
            const auto title = juce::String (sources.size() == 1 ? sources[0].getFileName() : juce::String ((int) sources.size()) + " sources")
                               + " to " + (references.size() == 1 ? references[0].getFileName() : juce::String ((int) references.size()) + " references")
                               + ", " + smoothing + " octave, " + measured
                               + (a.amount < 100.0 ? ", amount " + juce::String (a.amount, 0) + " %" : juce::String());
            picture->write (encodePng (MatchPlot::draw (result, title)));
        }

        // The LV2 preset is written after both AtomicOutputs hold their data but before either is
        // committed.
        if (! a.lv2.empty())
            Lv2UserPreset::write (a.lv2, result.settings, common.force);

        // The preset is committed first, then the LV2 note is printed, then the plot is committed;
        // each "wrote" line follows its own commit.
        preset.commit();
        std::cout << "wrote " << nameOf (output) << "\n";

        if (! a.lv2.empty())
            std::cout << "wrote LV2 preset \"" << a.lv2 << "\" as " << nameOf (Lv2UserPreset::bundleFor (a.lv2))
                      << " (LV2 hosts list it after their next scan)\n";

        if (picture != nullptr)
        {
            picture->commit();
            std::cout << "wrote " << nameOf (plot) << "\n";
        }

        std::cout << std::flush;
    }
}

void addMatchCommand (CLI::App& app, CommonOptions& common)
{
    // The arguments live in a shared_ptr that the callback holds, because CLI11 fills them after
    // addMatchCommand returns; common is captured by reference and must outlive the app.
    auto a = std::make_shared<MatchArguments>();
    auto* command = app.add_subcommand ("match", "Fit the knobs so a track takes a reference's tonal balance, as a preset");
    command->footer ("\nThe sources' and the references' long-term spectra (the mid channel, quiet passages left out,\n"
                     "several files averaged by length) are compared, smoothed, over the range; the knobs are fitted\n"
                     "on the plug-in's own response. Prints the error before and after (RMS difference of the smoothed\n"
                     "spectra in dB, level removed), the level difference and the setting as --set options.\n"
                     "Example: lumarin match mix.wav --reference master.flac -o like-master.vstpreset --plot match.png");

    command->add_option ("sources", a->sources, "The audio files to change (their spectra are averaged)")->required()->type_name ("SOURCE");
    // expected (1, -1) lets each -r take one or more files.
    command->add_option ("-r,--reference", a->references, "The audio files whose balance to take")->required()->type_name ("REF")->expected (1, -1);
    command->add_option ("-o,--output", a->output, "The preset to write")->type_name ("PRESET.vstpreset");
    command->add_option ("--plot", a->plot, "Also draw the spectra, the target and the fitted response")->type_name ("FILE.png");
    command->add_option ("--lv2", a->lv2, "Also write the setting as an LV2 preset of this name, in ~/.lv2")->type_name ("NAME");
    command->add_option ("--smoothing", a->smoothing, "Fractional-octave smoothing, 1/24 to 2 octaves")->capture_default_str()->type_name ("FRACTION");
    command->add_option ("--range", a->range, "The frequencies to match, in Hz (10 to 24000)")->capture_default_str()->type_name ("LO:HI");
    command->add_option ("--amount", a->amount, "How much of the correction to apply, 0 to 100 %")->capture_default_str()->type_name ("PCT");
    command->add_flag ("--level", a->level, "Also set Outgain to the level difference (within its +-12 dB)");
    command->add_flag ("--error-only", a->errorOnly, "Only measure the error between sources and references; fit and write nothing");
    common.addForceOption (*command);

    command->callback ([a, &common] { run (*a, common); });
}
