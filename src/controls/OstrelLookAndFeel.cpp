/*
 * Draws the panel's controls from image strips. Knobs pick a frame of a vertical filmstrip by
 * slider position, and switches pick a row of a switch strip. A denser strip is read wherever the
 * context's physical pixel scale gives density 2. It also sizes popup menus and the combo box text
 * in a small plain font, builds each slider's value box as a MyLabel, and lays out slider text
 * boxes, placing a box below the knob at valueBoxRow.
 */
#include "OstrelLookAndFeel.h"

#include "MyLabel.h"
#include "../resources/ImageData.h"

namespace
{
    // A null entry gives an invalid, empty image, which drawRotarySlider checks with isValid
    // before drawing.
    juce::Image fetch (const ImageData* image)
    {
        if (image == nullptr)
            return {};

        return juce::ImageCache::getFromMemory (image->data, image->size);
    }

    juce::Font smallFont (float height)
    {
        return juce::Font (height, juce::Font::plain);
    }

    /** The image density for what this context draws: 2 wherever one of the
        component's pixels covers more than one pixel of the screen (zoom,
        host scale and desktop scale together). */
    int densityOf (juce::Graphics& g)
    {
        return Images::densityFor (g.getInternalContext().getPhysicalPixelScaleFactor());
    }
}

//==============================================================================
void OstrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const int density = densityOf (g);
    const auto strip = fetch (&Images::switchStrip (density));
    const int w = button.getWidth();
    const int h = button.getHeight();

    // The on state is taken from row h − 2, so the lit lamp sits two pixels
    // lower than the dark button. The denser image is read in its own pixels.
    const int sourceY = button.getToggleState() ? h - 2 : 0;
    // The source rectangle is scaled by the density. For a 20×14 button that is on at density 2,
    // sourceY is 12, so a 40×28 region is read from row 24.
    g.drawImage (strip, 0, 0, w, h, 0, sourceY * density, w * density, h * density);
}

void OstrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (juce::TextButton::textColourOnId));
    // The text is centred and fitted into the whole button on at most two lines.
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                      juce::Justification::centred, 2, 0.0f);
}

juce::Font OstrelLookAndFeel::getPopupMenuFont()
{
    return smallFont (10.0f);
}

void OstrelLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator is half the standard item height, or 10 when none is given; a standard
        // height of 20 gives 10.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    idealHeight = 16;
    // Every item is 16 high, and its width is the text width rounded up plus 16 pixels each side:
    // text 41.3 wide gives 42 + 32 = 74.
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 2 * 16;
}

void OstrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    g.setColour (juce::Colour (0xff555555));
    // Only a filled rounded body is drawn, inset one pixel on every side; no arrow is drawn.
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), 3.0f);
}

void OstrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label matches the one-pixel inset of the body drawn by drawComboBox.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (smallFont (10.0f));
}

//==============================================================================
int OstrelLookAndFeel::frameIndexFor (float sliderPosProportional) noexcept
{
    // A position of exactly 1 would scale to numKnobFrames, one past the last frame, so it is held
    // on the last. Otherwise the frame is truncated: with 64 frames, 0.5 gives frame 32.
    if (sliderPosProportional == 1.0f)
        return numKnobFrames - 1;

    const float scaled = sliderPosProportional * (float) numKnobFrames;
    return (int) scaled;
}

void OstrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float sliderPosProportional,
                                          float, float, juce::Slider& slider)
{
    // The slider's "number" property chooses which cap colour's strip is drawn.
    const auto number = (int) slider.getProperties()["number"];
    const int frame = frameIndexFor (sliderPosProportional);

    // Above one screen pixel per panel pixel: the knob's frame out of its
    // cap colour's dense strip, twice the knob's size, shrunk into place.
    if (densityOf (g) == 2)
    {
        const auto dense = fetch (Images::knobStrip (number, 2));
        const int w = slider.getWidth(), h = slider.getHeight();
        const int denseFrameWidth = dense.getWidth();
        // Frames are stacked vertically, numKnobFrames of them in one strip.
        const int denseFrameHeight = dense.getHeight() / numKnobFrames;

        // The dense path is taken only if the strip loaded and a frame holds twice the knob's
        // size. Otherwise it falls through to the normal strip.
        if (dense.isValid() && 2 * w <= denseFrameWidth && 2 * h <= denseFrameHeight)
        {
            // This reads a 2w × 2h window centred across the frame and draws it into w × h. A
            // 100-wide frame for a 40-wide knob reads from x 10, 80 wide.
            g.drawImage (dense, x, y, w, h, denseFrameWidth / 2 - w, frame * denseFrameHeight, 2 * w, 2 * h);
            return;
        }
    }

    // The normal strip is drawn at its own frame size, not stretched to the slider's bounds.
    const auto strip = fetch (Images::knobStrip (number));

    if (! strip.isValid())
        return;

    const int frameWidth = strip.getWidth();
    const int frameHeight = strip.getHeight() / numKnobFrames;

    g.drawImage (strip, x, y, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}

juce::Label* OstrelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label.
    auto* box = new MyLabel ("n", {});
    box->setJustificationType (juce::Justification::centred);

    const bool isBar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // On a bar slider the label is transparent and the editor is partly see-through, so the bar
    // shows beneath the value.
    box->setColour (juce::Label::backgroundColourId, isBar ? juce::Colour (0x00000000) : background);
    box->setColour (juce::Label::outlineColourId, outline);
    box->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    box->setColour (juce::TextEditor::backgroundColourId, background.withAlpha ((juce::uint8) (isBar ? 0xb2 : 0xff)));
    box->setColour (juce::TextEditor::outlineColourId, outline);

    box->setFont (smallFont (12.0f));

    // Edited on a double-click; losing focus commits the edit. Only the
    // editor it opens takes the keyboard focus, never the box itself.
    box->setEditable (false, true, false);
    box->setWantsKeyboardFocus (false);   // setEditable asked for it
    box->setMouseClickGrabsKeyboardFocus (false);
    return box;
}

juce::Slider::SliderLayout OstrelLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int width = slider.getWidth();
    const int height = slider.getHeight();
    const auto position = slider.getTextBoxPosition();

    const bool isBeside = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    // A box beside the knob leaves it at least 30 pixels of width; otherwise at least 15 pixels of
    // height are left. A 50-wide box beside a 40-wide slider shrinks to 10, and never below 0.
    const int minXSpace = isBeside ? 30 : 0;
    const int minYSpace = isBeside ? 0 : 15;

    const int boxWidth  = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(),  width - minXSpace));
    const int boxHeight = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), height - minYSpace));

    juce::Slider::SliderLayout layout;
    // The knob area is the whole component whatever the text box takes; drawRotarySlider places
    // the frame at the given x and y.
    layout.sliderBounds = { 0, 0, width, height };

    const auto style = slider.getSliderStyle();

    // The last branch puts the box at the fixed row valueBoxRow rather than at the slider's bottom
    // edge.
    if (position == juce::Slider::NoTextBox)
        layout.textBoxBounds = {};
    else if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        layout.textBoxBounds = { 0, 0, width, height };
    else if (position == juce::Slider::TextBoxLeft)
        layout.textBoxBounds = { 0, (height - boxHeight) / 2, boxWidth, boxHeight };
    else if (position == juce::Slider::TextBoxRight)
        layout.textBoxBounds = { width - boxWidth, (height - boxHeight) / 2, boxWidth, boxHeight };
    else if (position == juce::Slider::TextBoxAbove)
        layout.textBoxBounds = { (width - boxWidth) / 2, 0, boxWidth, boxHeight };
    else
        layout.textBoxBounds = { (width - boxWidth) / 2, valueBoxRow, boxWidth, boxHeight };

    return layout;
}
