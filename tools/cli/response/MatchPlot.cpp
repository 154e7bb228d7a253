/*
 * Renders a match result as a single image: a title, an upper panel with the reference and the
 * source spectra before and after matching, a lower panel with the target correction and the
 * fitted response, a legend beside each panel, and a note giving the errors and the level
 * difference. Both panels share one frequency range taken from the result's frequencies, and each
 * gets its own dB limits from limits. drawPanel fills, grids, plots, frames and names a panel in
 * that order, so the name box lies over the curves.
 */
#include "response/MatchPlot.h"

#include "response/PlotAxes.h"
#include "response/PlotFont.h"

#include <algorithm>
#include <cmath>

using namespace PlotStyle;

namespace
{
    // `values` points into the match result, which must outlive the drawing.
    struct Curve
    {
        const char* label;
        const std::vector<double>* values;
        juce::Colour colour;
        float thickness;
    };

    /** dB limits in steps of 6 that hold the curves, at least ±12, with room
        at the top for the panel's name. */
    std::pair<double, double> limits (const std::vector<Curve>& curves)
    {
        // Starting at ±12 guarantees the minimum span even for flat curves.
        double low = -12.0, high = 12.0;

        for (const auto& c : curves)
            for (const double v : *c.values)
                low = std::min (low, v - 1.0), high = std::max (high, v + 4.0);

        // Limits are rounded outward to multiples of 6 and clamped to ±48, so an extreme value
        // cannot flatten the rest of the panel.
        return { std::max (-48.0, std::floor (low / 6.0) * 6.0), std::min (48.0, std::ceil (high / 6.0) * 6.0) };
    }

    void drawPanel (juce::Graphics& g, const Axes& a, const std::vector<double>& hz, const std::vector<Curve>& curves,
                    const char* name, bool frequencyLabels)
    {
        g.setColour (panel);
        g.fillRect (a.area);
        drawFrequencyGrid (g, a, frequencyLabels);
        // Grid lines every 3 dB when the panel spans 36 dB or less, otherwise every 6; -12 to 18
        // spans 30, so it gets 3 dB lines.
        drawValueGrid (g, a, a.top - a.bottom <= 36.0 ? 3.0 : 6.0, 6.0, " dB");

        // Later curves are drawn over earlier ones, so the list order sets what lies on top.
        for (const auto& c : curves)
            drawCurve (g, a, hz, *c.values, c.colour, c.thickness, false);

        // The frame is drawn after the curves so it covers their ends at the panel edges.
        g.setColour (majorGrid.darker (0.3f));
        g.drawRect (a.area, 1.0f);

        g.setFont (PlotFont::regular (12.0f));
        // The box is the name's width plus 12 px; its 85% opaque fill lets curves beneath show
        // faintly.
        const auto box = juce::Rectangle<float> (a.area.getX() + 1.0f, a.area.getY() + 1.0f,
                                                 (float) g.getCurrentFont().getStringWidth (name) + 12.0f, 17.0f);
        g.setColour (panel.withAlpha (0.85f));
        g.fillRect (box);
        g.setColour (ink);
        g.drawText (name, box.withTrimmedLeft (5.0f), juce::Justification::centredLeft);
    }

    void drawLegend (juce::Graphics& g, juce::Rectangle<float> area, const char* heading, const std::vector<Curve>& curves)
    {
        g.setFont (PlotFont::bold (13.0f));
        g.setColour (ink);
        g.drawText (heading, area.removeFromTop (22.0f), juce::Justification::centredLeft);
        g.setFont (PlotFont::regular (12.0f));

        for (const auto& c : curves)
        {
            auto row = area.removeFromTop (20.0f);
            g.setColour (c.colour);
            // An 18 by 4 px colour swatch centred in the 20 px row, with the label set 26 px in.
            g.fillRoundedRectangle (row.getX(), row.getY() + 7.0f, 18.0f, 4.0f, 2.0f);
            g.setColour (ink);
            g.drawText (c.label, row.withTrimmedLeft (26.0f), juce::Justification::centredLeft);
        }
    }
}

juce::Image MatchPlot::draw (const MatchResult& r, const juce::String& title, int width, int height)
{
    // A cleared RGB image, filled with the background colour next.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    const auto& c = r.curves;
    // The 230 px right margin holds the legends and the note.
    const float left = 66.0f, right = 230.0f, top = 62.0f, gap = 34.0f, bottom = 40.0f;
    const float plotWidth = (float) width - left - right;
    // With a height of 700 this gives 564 px of plot, split 58/42 into about 327 and 237 px.
    const float plotsHeight = (float) height - top - bottom - gap;
    const juce::Rectangle<float> spectraArea (left, top, plotWidth, plotsHeight * 0.58f);
    const juce::Rectangle<float> fitArea (left, spectraArea.getBottom() + gap, plotWidth, plotsHeight * 0.42f);

    const std::vector<Curve> spectra = {
        { "reference",      &c.reference,    juce::Colour (0xff2a2d33), 2.4f },
        { "source before",  &c.sourceBefore, juce::Colour (0xffd1452f), 1.6f },
        { "source after",   &c.sourceAfter,  juce::Colour (0xff1f6fb4), 2.0f },
    };
    const std::vector<Curve> fit = {
        { "target",         &c.target,       juce::Colour (0xffef8a17), 2.4f },
        { "fitted response", &c.fitted,      juce::Colour (0xff2c9a45), 2.0f },
    };

    // Padding by a factor of 1.1 leaves room at both ends of the log axis; without frequencies the
    // range falls back to 20 Hz to 20 kHz.
    const double lowHz = c.frequencies.empty() ? 20.0 : c.frequencies.front() / 1.1;
    const double highHz = c.frequencies.empty() ? 20000.0 : c.frequencies.back() * 1.1;
    const auto [sLow, sHigh] = limits (spectra);
    const auto [fLow, fHigh] = limits (fit);

    g.setColour (ink);
    g.setFont (PlotFont::bold (16.0f));
    g.drawText ("Lumarin match", juce::Rectangle<float> (left, 8.0f, plotWidth, 22.0f), juce::Justification::centredLeft);
    g.setFont (PlotFont::regular (12.5f));
    g.drawText (title, juce::Rectangle<float> (left, 30.0f, plotWidth + right - 20.0f, 20.0f), juce::Justification::centredLeft);

    // Only the lower panel labels frequencies, directly above the axis title.
    drawPanel (g, { spectraArea, lowHz, highHz, sLow, sHigh }, c.frequencies, spectra, "smoothed spectra, level removed", false);
    drawPanel (g, { fitArea, lowHz, highHz, fLow, fHigh }, c.frequencies, fit, "what the setting does", true);

    g.setColour (ink);
    g.setFont (PlotFont::regular (12.0f));
    g.drawText ("frequency (Hz)", juce::Rectangle<float> (left, (float) height - 18.0f, plotWidth, 16.0f), juce::Justification::centred);

    const float legendX = spectraArea.getRight() + 20.0f, legendWidth = right - 30.0f;
    drawLegend (g, { legendX, spectraArea.getY(), legendWidth, spectraArea.getHeight() }, "Spectra", spectra);
    drawLegend (g, { legendX, fitArea.getY(), legendWidth, fitArea.getHeight() }, "Correction", fit);

    juce::AttributedString note;
    // The sign of levelDb selects the word: -3.2 reads "3.2 dB quieter".
    note.append ("error before " + juce::String (r.errorBeforeDb, 2) + " dB, after " + juce::String (r.errorAfterDb, 2)
                 + " dB (RMS, level removed); the reference is " + juce::String (std::abs (r.levelDb), 1) + " dB "
                 + (r.levelDb >= 0.0 ? "louder" : "quieter") + " than the matched source",
                 PlotFont::regular (12.0f), faint);
    note.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (note, legendWidth);
    // Wrapped to the legend width and placed 100 px below the top of the spectra panel, which
    // clears that legend's 22 px heading and three 20 px rows (82 px).
    layout.draw (g, { legendX, spectraArea.getY() + 100.0f, legendWidth, layout.getHeight() });
    return image;
}
