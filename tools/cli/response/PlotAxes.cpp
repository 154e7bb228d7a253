/*
 * Implements the shared plot pieces: a repeating colour palette, log-frequency grid lines with
 * decade labels, value grid lines with signed unit labels, and curves stroked through an Axes
 * mapping. Every function draws through the Axes x and y mappings, so the axis limits decide where
 * each line lands. drawCurve saves and restores the Graphics state, so its clip does not reach
 * later drawing.
 */
#include "response/PlotAxes.h"

#include "response/PlotFont.h"

#include <cmath>

using namespace PlotStyle;

namespace
{
    const juce::uint32 palette[] = { 0xff1f6fb4, 0xffd1452f, 0xff2c9a45, 0xffef8a17, 0xff8456b8, 0xff8c564b,
                                     0xffd957a8, 0xff17a3b8, 0xffa8a81a, 0xff5d6470, 0xff2f3a8c, 0xffe7298a };

    // Values of 1000 and up are rounded to whole kilohertz, e.g. 10000 gives "10k". Lower values
    // are truncated to whole hertz, e.g. 100 gives "100".
    juce::String hzLabel (double hz)
    {
        return hz >= 1000.0 ? juce::String (juce::roundToInt (hz / 1000.0)) + "k" : juce::String ((int) hz);
    }
}

// The index wraps modulo the twelve palette entries, so curve 12 reuses curve 0's colour.
juce::Colour PlotStyle::colourFor (size_t i)   { return juce::Colour (palette[i % std::size (palette)]); }

void PlotStyle::drawFrequencyGrid (juce::Graphics& g, const Axes& a, bool labels)
{
    // Decades always start at 10 Hz. Multiples below lowHz are skipped, and the inner break stops
    // at highHz. Example: with lowHz 10 and highHz 24000, lines fall at 10..90, 100..900,
    // 1000..9000, then 10000 and 20000 before 30000 breaks.
    for (double decade = 10.0; decade < a.highHz; decade *= 10.0)
    {
        for (int k = 1; k < 10; ++k)
        {
            const double f = decade * k;

            if (f > a.highHz)
                break;

            if (f < a.lowHz)
                continue;

            // k == 1 is the decade line itself, so decades are drawn darker than the multiples
            // between them.
            g.setColour (k == 1 ? majorGrid : minorGrid);
            g.drawVerticalLine (juce::roundToInt (a.x (f)), a.area.getY(), a.area.getBottom());
        }

        // A decade is labelled only when it lies inside the axis. The 60 px box is centred on the
        // line, just under the panel.
        if (labels && decade >= a.lowHz)
        {
            g.setColour (ink);
            g.setFont (PlotFont::regular (12.0f));
            g.drawText (hzLabel (decade), juce::Rectangle<float> (a.x (decade) - 30.0f, a.area.getBottom() + 4.0f, 60.0f, 14.0f),
                        juce::Justification::centredTop);
        }
    }
}

void PlotStyle::drawValueGrid (juce::Graphics& g, const Axes& a, double step, double labelStep, const juce::String& unit)
{
    g.setFont (PlotFont::regular (12.0f));

    // The epsilon lets the top line still be drawn when repeated additions of step land slightly
    // past top.
    for (double v = a.bottom; v <= a.top + 1.0e-9; v += step)
    {
        // Example: with step 3 and labelStep 6 from -12, the values -12, -6, 0 and 6 are labelled,
        // while -9 and -3 are minor lines.
        const bool labelled = std::fmod (std::abs (v), labelStep) < 1.0e-9;
        g.setColour (v == 0.0 ? zeroLine : (labelled ? majorGrid : minorGrid));
        g.drawHorizontalLine (juce::roundToInt (a.y (v)), a.area.getX(), a.area.getRight());

        if (labelled)
        {
            g.setColour (ink);
            // Positive values get an explicit plus sign. The value is truncated to an int.
            const auto text = (v > 0 ? "+" : "") + juce::String ((int) v) + unit;
            g.drawText (text, juce::Rectangle<float> (a.area.getX() - 58.0f, a.y (v) - 7.0f, 52.0f, 14.0f),
                        juce::Justification::centredRight);
        }
    }
}

void PlotStyle::drawCurve (juce::Graphics& g, const Axes& a, const std::vector<double>& hz, const std::vector<double>& values,
                           juce::Colour colour, float thickness, bool wraps)
{
    juce::Path path;

    for (size_t i = 0; i < hz.size(); ++i)
    {
        // Values are clamped to 10 units beyond the axis, so very deep cuts don't produce huge
        // coordinates. The clip below hides the overshoot.
        const juce::Point<float> p (a.x (hz[i]), a.y (juce::jlimit (a.bottom - 10.0, a.top + 10.0, values[i])));
        // For wrapping data, a step of more than 180 between neighbours (such as +179 to -179)
        // starts a new subpath instead of drawing a vertical line across the panel.
        const bool jump = wraps && i > 0 && std::abs (values[i] - values[i - 1]) > 180.0;

        if (i == 0 || jump)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    // The saved state undoes the clip once the stroke is done.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (a.area.toNearestInt());
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

