/*
 * Renders measured responses into one image: a magnitude panel above a phase panel on a shared 10
 * Hz to Nyquist log axis, with a legend on the right. The same data can also be exported as CSV.
 * draw first picks the dB range from the curves and builds two Axes. It then fills the panels and
 * draws the grids, then the curves, then the frames, panel names and legend, so the later items
 * sit on top. Curves, colours and legend rows are matched by index.
 */
#include "response/ResponsePlot.h"

#include "response/PlotAxes.h"
#include "response/PlotFont.h"

#include <cmath>

namespace ResponsePlot
{
    namespace
    {
        using namespace PlotStyle;

        /** dB limits that hold every curve over the audible range (20 Hz to
            20 kHz, or 0.9 of Nyquist), with a little headroom, in steps of
            6 dB: at least -12..+12 and no deeper than -30 (steep cuts run off
            the bottom rather than squeeze the boosts and bells). */
        std::pair<double, double> magnitudeRange (const std::vector<Response>& curves, double sampleRate)
        {
            // The range is judged only up to the lower of 20 kHz and 0.45 times the sample rate;
            // at 44.1 kHz that is 19845 Hz.
            const double top = std::min (20000.0, 0.45 * sampleRate);
            // Starting at ±12 gives a flat response a usable span.
            double low = -12.0, high = 12.0;

            for (const auto& c : curves)
                for (size_t i = 0; i < c.frequencies.size(); ++i)
                    if (c.frequencies[i] >= 20.0 && c.frequencies[i] <= top)
                        low = std::min (low, c.magnitudeDb[i] - 1.0), high = std::max (high, c.magnitudeDb[i] + 1.0);

            // Both limits are rounded outward to multiples of 6, and the floor stops at -30.
            // Example: a deepest value of -17.2 gives low -18.2, which rounds to -24. A peak of
            // 9.5 leaves high at its starting 12. The range is then -24..12.
            return { std::max (-30.0, std::floor (low / 6.0) * 6.0), std::ceil (high / 6.0) * 6.0 };
        }

        void drawLegend (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<Response>& curves)
        {
            g.setFont (PlotFont::bold (13.0f));
            g.setColour (ink);
            g.drawText (curves.size() > 1 ? "Settings" : "Setting", area.removeFromTop (22.0f), juce::Justification::centredLeft);

            const auto font = PlotFont::regular (12.0f);
            g.setFont (font);

            for (size_t i = 0; i < curves.size(); ++i)
            {
                juce::AttributedString text;
                text.append (curves[i].label, font, ink);
                text.setWordWrap (juce::AttributedString::byWord);
                juce::TextLayout layout;
                // The wrap width leaves 26 px for the colour swatch at the row's left.
                layout.createLayout (text, area.getWidth() - 26.0f);

                // Each row is at least 18 px high, so one-line labels keep even spacing. Wrapped
                // labels make their row taller.
                auto row = area.removeFromTop (std::max (18.0f, layout.getHeight() + 6.0f));
                g.setColour (colourFor (i));
                // The 18 by 4 px swatch uses the same colour index as the curve it names.
                g.fillRoundedRectangle (row.getX(), row.getY() + 6.0f, 18.0f, 4.0f, 2.0f);
                layout.draw (g, row.withTrimmedLeft (26.0f).withTrimmedTop (1.0f));
            }

            // The note quotes the smallest colouringBelowDb over all curves, i.e. the worst case.
            double least = 1000.0;
            for (const auto& c : curves)
                least = std::min (least, c.colouringBelowDb);

            area.removeFromTop (14.0f);
            juce::AttributedString note;
            note.append ("The colouring stage is random: for a full-scale impulse it stayed "
                         + juce::String (juce::roundToInt (least)) + " dB or more below the curve"
                         + (curves.size() > 1 ? "s." : "."), font, faint);
            note.setWordWrap (juce::AttributedString::byWord);
            juce::TextLayout layout;
            layout.createLayout (note, area.getWidth());
            layout.draw (g, area.withHeight (layout.getHeight()));
        }
    }

    juce::Image draw (const std::vector<Response>& curves, double sampleRate, int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);

        // The margins leave 66 px on the left for dB labels, 250 px on the right for the legend
        // and 34 px between the panels.
        const float left = 66.0f, right = 250.0f, top = 44.0f, gap = 34.0f, bottom = 40.0f;
        const float plotWidth = (float) width - left - right;
        const float plotsHeight = (float) height - top - bottom - gap;
        // Magnitude gets 68% of the shared height and phase gets 32%. Example: at 960x600,
        // plotWidth is 644 and plotsHeight is 482, so magnitude is 327.76 px tall and phase 154.24
        // px.
        const juce::Rectangle<float> magnitudeArea (left, top, plotWidth, plotsHeight * 0.68f);
        const juce::Rectangle<float> phaseArea (left, magnitudeArea.getBottom() + gap, plotWidth, plotsHeight * 0.32f);

        const double nyquist = sampleRate * 0.5;
        const auto [low, high] = magnitudeRange (curves, sampleRate);
        const Axes magnitude { magnitudeArea, 10.0, nyquist, low, high };
        const Axes phase { phaseArea, 10.0, nyquist, -180.0, 180.0 };

        g.setColour (ink);
        g.setFont (PlotFont::bold (16.0f));
        // A whole-kilohertz rate is printed with no decimals (48000 gives "48"), and any other
        // rate with one (44100 gives "44.1").
        g.drawText ("Lumarin response at " + juce::String (sampleRate / 1000.0, sampleRate == std::round (sampleRate / 1000.0) * 1000.0 ? 0 : 1) + " kHz",
                    juce::Rectangle<float> (left, 10.0f, plotWidth, 22.0f), juce::Justification::centredLeft);

        for (const auto* a : { &magnitude, &phase })
        {
            g.setColour (panel);
            g.fillRect (a->area);
        }

        const double span = high - low;
        drawFrequencyGrid (g, magnitude, false);
        // Spans up to 36 dB get a line every 3 dB, wider spans every 6 dB. Labels always fall on
        // multiples of 6.
        drawValueGrid (g, magnitude, span <= 36.0 ? 3.0 : 6.0, 6.0, " dB");
        drawFrequencyGrid (g, phase, true);
        // Phase gets lines every 45 units over -180..180, labelled every 90.
        drawValueGrid (g, phase, 45.0, 90.0, juce::String::fromUTF8 ("\xc2\xb0"));

        for (size_t i = 0; i < curves.size(); ++i)
        {
            const auto& c = curves[i];
            // With more than four curves, the lines are drawn thinner so overlapping curves stay
            // apart.
            const float thickness = curves.size() > 4 ? 1.8f : 2.4f;
            drawCurve (g, magnitude, c.frequencies, c.magnitudeDb, colourFor (i), thickness, false);
            // Phase curves break at wraps and are drawn thinner and slightly transparent.
            drawCurve (g, phase, c.frequencies, c.phaseDegrees, colourFor (i).withAlpha (0.85f), 1.5f, true);
        }

        // The frames are drawn after the curves, so strokes near the edge don't cover the border.
        g.setColour (majorGrid.darker (0.3f));
        g.drawRect (magnitudeArea, 1.0f);
        g.drawRect (phaseArea, 1.0f);

        // Panel names on a backing of their own, above the curves.
        g.setFont (PlotFont::regular (12.0f));

        for (const auto& [name, area] : { std::pair<const char*, juce::Rectangle<float>> { "magnitude", magnitudeArea },
                                          { "phase", phaseArea } })
        {
            // The box fits the name in the current 12 pt font plus 12 px of padding, inset 1 px
            // from the panel's corner. Its translucent fill keeps the name readable over curves.
            const auto box = juce::Rectangle<float> (area.getX() + 1.0f, area.getY() + 1.0f,
                                                     (float) g.getCurrentFont().getStringWidth (name) + 12.0f, 17.0f);
            g.setColour (panel.withAlpha (0.85f));
            g.fillRect (box);
            g.setColour (ink);
            g.drawText (name, box.withTrimmedLeft (5.0f), juce::Justification::centredLeft);
        }
        g.drawText ("frequency (Hz)", juce::Rectangle<float> (left, (float) height - 18.0f, plotWidth, 16.0f),
                    juce::Justification::centred);

        // The legend starts 20 px right of the magnitude panel and is 216 px wide (250 minus 34).
        drawLegend (g, juce::Rectangle<float> (magnitudeArea.getRight() + 20.0f, top, right - 34.0f, (float) height - top - 10.0f), curves);
        return image;
    }

    juce::String toCsv (const std::vector<Response>& curves)
    {
        // Wrapping a label in quotes and doubling any quotes inside keeps labels that contain
        // commas or quotes as one CSV field.
        auto quoted = [] (const juce::String& s) { return "\"" + s.replace ("\"", "\"\"") + "\""; };

        juce::String csv = "frequency_hz";

        // A single curve gets plain column names with no label.
        if (curves.size() == 1)
            csv << ",db,degrees";
        else
            for (const auto& c : curves)
                csv << "," << quoted (c.label + " dB") << "," << quoted (c.label + " degrees");

        csv << "\n";

        // With no curves, only the header line is returned.
        if (curves.empty())
            return csv;

        // Rows follow the first response's frequencies, and each other response is read at the
        // same index.
        for (size_t i = 0; i < curves[0].frequencies.size(); ++i)
        {
            // Frequencies are written with 3 decimals, dB with 4 and degrees with 3.
            csv << juce::String (curves[0].frequencies[i], 3);

            for (const auto& c : curves)
                csv << "," << juce::String (c.magnitudeDb[i], 4) << "," << juce::String (c.phaseDegrees[i], 3);

            csv << "\n";
        }

        return csv;
    }
}
