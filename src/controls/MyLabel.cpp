#include "MyLabel.h"

juce::TextEditor* MyLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setSelectAllWhenFocused (true);

    // The box is only 11 pixels high: without the editor's usual border and
    // indents, and with the font no taller than the box, the text being
    // typed shows whole.
    editor->setBorder ({});
    editor->setIndents (1, 0);
    editor->setJustification (juce::Justification::centred);
    editor->applyFontToAllText (getFont().withHeight (juce::jmin (getFont().getHeight(), (float) getHeight())));
    return editor;
}

void MyLabel::editorShown (juce::TextEditor*) {}
void MyLabel::editorAboutToBeHidden (juce::TextEditor*) {}
