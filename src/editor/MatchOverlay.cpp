/*
 * Shows a match session in a box over the panel. refresh reads the match's status from the
 * processor and keeps it in shown. It runs from the constructor, from a 10 Hz timer and after each
 * button's action, so a click shows at once without waiting for the timer. It sets which of Fit,
 * Apply, Amount and Cancel are visible and enabled, and it repaints only when a value drawn in the
 * text or the result has changed. paint draws from shown alone, and in the fitted stage it hands
 * the right-hand part of the box to drawCurves.
 */
#include "MatchOverlay.h"

#include "MatchOverlayLayout.h"

namespace
{
    using Stage = MatchSession::Stage;

    // The panel's greys and its value text.
    const juce::Colour boxColour     { 0xff2e2e2e };
    const juce::Colour edgeColour    { 0xff8a8a8a };
    const juce::Colour textColour    { 0xffd3d3d3 };
    const juce::Colour dimTextColour { 0xff9a9a9a };
    const juce::Colour targetColour  { 0xffe0a040 };
    const juce::Colour fittedColour  { 0xff60b0f0 };
    const juce::Colour gridColour    { 0xff4a4a4a };

    using MatchOverlayLayout::margin, MatchOverlayLayout::buttonH, MatchOverlayLayout::plotW;

    // Layout areas are given relative to the box, so they serve directly as bounds for the box's
    // children.
    juce::Rectangle<int> rectangle (MatchOverlayLayout::Area a)   { return { a.x, a.y, a.w, a.h }; }

    void neverTakeFocus (juce::Component& c)
    {
        c.setWantsKeyboardFocus (false);
        c.setMouseClickGrabsKeyboardFocus (false);
    }

    // Two decimals, so 3.14159 shows as "3.14 dB".
    juce::String dB (double v)   { return juce::String (v, 2) + " dB"; }
}

MatchOverlay::MatchOverlay (OstrelEqAudioProcessor& p)  : processor (p)
{
    setLookAndFeel (&look);
    neverTakeFocus (*this);

    // Added hidden: refresh alone decides what is visible.
    for (auto* c : std::initializer_list<juce::Component*> { &fit, &apply, &cancel, &amount })
    {
        addChildComponent (*c);
        neverTakeFocus (*c);
    }

    amount.setRange (0.0, 100.0, 1.0);
    // Starts at full amount without a notification, so building the slider does not start a fit.
    amount.setValue (100.0, juce::dontSendNotification);
    amount.setTextValueSuffix (" %");
    amount.setTextBoxStyle (juce::Slider::TextBoxRight, true, 44, buttonH);
    // A new amount is fitted once the drag ends, not at every step.
    amount.setChangeNotificationOnlyOnRelease (true);
    // The slider's percent becomes the fraction fit takes, so 75 % fits with 0.75.
    amount.onValueChange = [this] { processor.getMatch().fit (amount.getValue() / 100.0); refresh(); };

    fit.onClick = [this] { processor.getMatch().fit (amount.getValue() / 100.0); refresh(); };
    apply.onClick = [this] { processor.applyMatch(); refresh(); };
    cancel.onClick = [this] { processor.getMatch().cancel(); refresh(); };

    // Bounds are in panel pixels; the parent content's zoom transform scales the box with the
    // panel.
    setBounds (panelBounds());
    refresh();
    startTimerHz (10);
}

MatchOverlay::~MatchOverlay()
{
    stopTimer();
    // Drops the pointer to the member look before that member is destroyed.
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> MatchOverlay::panelBounds()
{
    return rectangle (MatchOverlayLayout::box);
}

void MatchOverlay::refresh()
{
    const auto now = processor.getMatch().status();
    // The last term dereferences shown.result only when both results exist, because the term
    // before it has already required that both have or both lack a value.
    const bool changed = now.stage != shown.stage || now.secondsLearnt != shown.secondsLearnt
                         || now.referenceRead != shown.referenceRead || now.message != shown.message
                         || now.result.has_value() != shown.result.has_value()
                         || (now.result.has_value() && now.result->errorAfterDb != shown.result->errorAfterDb);
    // Stored before the visibility below is set, so the next paint draws the new status.
    shown = now;

    setVisible (shown.stage != Stage::idle);
    fit.setVisible (shown.stage == Stage::learning);
    fit.setEnabled (shown.canFit());
    // While fitting, Apply and Amount are shown but disabled; they become usable once the stage is
    // fitted.
    apply.setVisible (shown.stage == Stage::fitted || shown.stage == Stage::fitting);
    apply.setEnabled (shown.stage == Stage::fitted);
    amount.setVisible (apply.isVisible());
    amount.setEnabled (shown.stage == Stage::fitted);
    cancel.setVisible (shown.stage != Stage::idle);
    // A failed match has nothing to cancel, so the button only closes the box.
    cancel.setButtonText (shown.stage == Stage::failed ? "Close" : "Cancel");

    if (changed)
        repaint();
}

void MatchOverlay::resized()
{
    cancel.setBounds (rectangle (MatchOverlayLayout::cancelButton));
    fit.setBounds (rectangle (MatchOverlayLayout::fitButton));
    apply.setBounds (rectangle (MatchOverlayLayout::applyButton));
    amount.setBounds (rectangle (MatchOverlayLayout::amountSlider));
}

void MatchOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (boxColour);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (edgeColour);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);

    auto area = getLocalBounds().reduced (margin);
    // Keeps the bottom row (buttonH + margin = 28 px) free for the buttons.
    area.removeFromBottom (buttonH + margin);

    g.setColour (textColour);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText ("Match to " + shown.referenceName, area.removeFromTop (18), juce::Justification::centredLeft, true);
    g.setFont (juce::Font (12.0f));

    auto line = [&] (const juce::String& text, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawText (text, area.removeFromTop (16), juce::Justification::centredLeft, true);
    };

    switch (shown.stage)
    {
        case Stage::learning:
        {
            line ("Play the track: " + juce::String (shown.secondsLearnt, 1) + " s of sound learnt", textColour);
            line (! shown.referenceRead ? "Reading the reference..."
                  : shown.canFit() ? "Press Fit when you have played enough of it."
                                   : "Fit after " + juce::String ((int) MatchOptions::shortestSoundSeconds) + " s of sound; silence and a stopped transport do not count.",
                  dimTextColour);
            break;
        }

        case Stage::fitting:
            line ("Fitting...", textColour);
            break;

        case Stage::fitted:
        {
            // The text column takes what is left of the plot. With the 520 px box reduced to 504,
            // it is 504 − 260 − 8 = 236 px; after the gap, plotW = 260 px remains for the curves.
            auto text = area.removeFromLeft (area.getWidth() - plotW - margin);
            area.removeFromLeft (margin);
            drawCurves (g, area.toFloat());

            // Relies on the fitted stage always carrying a result.
            const auto& r = *shown.result;
            g.setColour (textColour);
            g.drawText ("Error before: " + dB (r.errorBeforeDb), text.removeFromTop (16), juce::Justification::centredLeft);
            g.drawText ("Error after: " + dB (r.errorAfterDb), text.removeFromTop (16), juce::Justification::centredLeft);
            g.setColour (targetColour);
            g.drawText ("Target", text.removeFromTop (16), juce::Justification::centredLeft);
            g.setColour (fittedColour);
            g.drawText ("Fitted", text.removeFromTop (16), juce::Justification::centredLeft);
            g.setColour (dimTextColour);
            g.drawFittedText ("Nothing changes until Apply; the host records the new values.", text.removeFromTop (30),
                              juce::Justification::topLeft, 2);
            break;
        }

        case Stage::failed:
            g.setColour (textColour);
            g.drawFittedText (shown.message, area.removeFromTop (48), juce::Justification::topLeft, 3);
            break;

        case Stage::idle:
            break;
    }

    if (amount.isVisible())
    {
        g.setColour (textColour);
        // The label sits 56 px left of the slider and is 52 px wide, right-justified, leaving a 4
        // px gap.
        g.drawText ("Amount", amount.getBounds().translated (-56, 0).withWidth (52), juce::Justification::centredRight);
    }
}

void MatchOverlay::drawCurves (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& c = shown.result->curves;

    g.setColour (gridColour);
    g.drawRect (area, 1.0f);

    // With fewer than two frequencies there is no span for the log axis, so only the frame is
    // drawn.
    if (c.frequencies.size() < 2)
        return;

    // ±12 dB over the frequencies the fit covered, on a log axis.
    const double range = 12.0;
    const auto lo = std::log (c.frequencies.front()), hi = std::log (c.frequencies.back());
    // Linear in log frequency: over 20 Hz–20 kHz, their geometric mean of about 632 Hz lands at
    // the middle.
    auto x = [&] (double f) { return area.getX() + (float) ((std::log (f) - lo) / (hi - lo)) * area.getWidth(); };
    // Values are clamped to ±12 dB, with +12 at the top edge and −12 at the bottom. For example,
    // +6 dB lands a quarter of the height from the top.
    auto y = [&] (double v) { return area.getCentreY() - (float) (juce::jlimit (-range, range, v) / range) * area.getHeight() * 0.5f; };

    g.drawHorizontalLine ((int) area.getCentreY(), area.getX(), area.getRight());

    g.setFont (juce::Font (10.0f));

    // A gridline is drawn only when its frequency lies strictly inside the fitted span; otherwise
    // x() would place it on or outside the frame.
    for (const auto& [f, label] : { std::pair<double, const char*> { 100.0, "100" }, { 1000.0, "1k" }, { 10000.0, "10k" } })
        if (f > c.frequencies.front() && f < c.frequencies.back())
        {
            g.setColour (gridColour);
            g.drawVerticalLine ((int) x (f), area.getY(), area.getBottom());
            g.setColour (dimTextColour);
            g.drawText (label, juce::Rectangle<float> (x (f) + 2.0f, area.getBottom() - 12.0f, 24.0f, 12.0f), juce::Justification::centredLeft);
        }

    g.setColour (dimTextColour);
    g.drawText ("+12 dB", area.withHeight (12.0f).translated (2.0f, 1.0f), juce::Justification::centredLeft);
    g.drawText ("-12 dB", area.withTop (area.getBottom() - 12.0f).translated (2.0f, -1.0f).withWidth (40.0f), juce::Justification::centredLeft);

    auto curve = [&] (const std::vector<double>& v, juce::Colour colour)
    {
        juce::Path p;

        // Stops at the shorter of the curve and the frequency list, so indexing stays in bounds
        // for both.
        for (size_t i = 0; i < v.size() && i < c.frequencies.size(); ++i)
        {
            const juce::Point<float> pt (x (c.frequencies[i]), y (v[i]));

            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }

        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (1.5f));
    };

    curve (c.target, targetColour);
    // Drawn after the target, so the fitted curve lies on top where they overlap.
    curve (c.fitted, fittedColour);
}
