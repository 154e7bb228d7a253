#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The look the tool's plots share: colours, a log-frequency axis against
    a linear value axis, grids and curves. */
namespace PlotStyle
{
    const juce::Colour background (0xfffbfbf8), panel (0xffffffff), ink (0xff2a2d33), faint (0xff8a8f98),
                       minorGrid (0xffeceef1), majorGrid (0xffd3d7dd), zeroLine (0xffa9afb8);

    /** The i-th curve's colour (the palette repeats). */
    juce::Colour colourFor (size_t i);

    /** Maps frequency (log) and value (linear) into a rectangle. */
    struct Axes
    {
        juce::Rectangle<float> area;
        double lowHz, highHz, bottom, top;

        float x (double hz) const
        {
            return area.getX() + area.getWidth() * (float) (std::log (hz / lowHz) / std::log (highHz / lowHz));
        }

        float y (double v) const
        {
            return area.getBottom() - area.getHeight() * (float) ((v - bottom) / (top - bottom));
        }
    };

    /** Vertical lines at 1..9 times each decade within the axis; decades darker and labelled. */
    void drawFrequencyGrid (juce::Graphics& g, const Axes& a, bool labels);

    /** Horizontal lines every `step`, labelled every `labelStep` with the unit. */
    void drawValueGrid (juce::Graphics& g, const Axes& a, double step, double labelStep, const juce::String& unit);

    /** One curve, clipped to the axes. With `wraps` (phase), a jump of more
        than 180 starts a new stroke instead of a vertical line. */
    void drawCurve (juce::Graphics& g, const Axes& a, const std::vector<double>& hz, const std::vector<double>& values,
                    juce::Colour colour, float thickness, bool wraps);
}
