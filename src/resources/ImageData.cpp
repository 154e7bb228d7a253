/*
 * Maps knob numbers and densities to the compiled PNG arrays. At density 1 each knob has its own
 * strip; at density 2 it points to one of three shared cap-colour strips. slot turns density 2
 * into index 1 and any other density into 0.
 */
#include "ImageData.h"

#include "LumarinImages.h"

namespace
{
    // Pairs each generated byte array with its size; token pasting turns KnobStrip1 into
    // KnobStrip1_png and KnobStrip1_pngSize.
    #define LUMARIN_IMAGE(name) ImageData { LumarinImages::name##_png, LumarinImages::name##_pngSize }

    const ImageData knobStrips[16] =
    {
        LUMARIN_IMAGE (KnobStrip1),  LUMARIN_IMAGE (KnobStrip2),  LUMARIN_IMAGE (KnobStrip3),  LUMARIN_IMAGE (KnobStrip4),
        LUMARIN_IMAGE (KnobStrip5),  LUMARIN_IMAGE (KnobStrip6),  LUMARIN_IMAGE (KnobStrip7),  LUMARIN_IMAGE (KnobStrip8),
        LUMARIN_IMAGE (KnobStrip9),  LUMARIN_IMAGE (KnobStrip10), LUMARIN_IMAGE (KnobStrip11), LUMARIN_IMAGE (KnobStrip12),
        LUMARIN_IMAGE (KnobStrip13), LUMARIN_IMAGE (KnobStrip14), LUMARIN_IMAGE (KnobStrip15), LUMARIN_IMAGE (KnobStrip16),
    };

    // The cap colours of the strips (maroon on the input gain, blue on the
    // five band frequencies, grey elsewhere), and their shared dense strips.
    const ImageData maroonCaps = LUMARIN_IMAGE (KnobCapMaroon_2x);
    const ImageData blueCaps   = LUMARIN_IMAGE (KnobCapBlue_2x);
    const ImageData greyCaps   = LUMARIN_IMAGE (KnobCapGrey_2x);

    // Indexed by knob number minus one, like knobStrips: knob 1 takes the maroon strip, knobs 2,
    // 4, 7, 8 and 13 the blue one, and the rest the grey one.
    const ImageData* const denseKnobStrips[16] =
    {
        &maroonCaps, &blueCaps, &greyCaps, &blueCaps,  &greyCaps, &greyCaps, &blueCaps, &blueCaps,
        &greyCaps,   &greyCaps, &greyCaps, &greyCaps,  &blueCaps, &greyCaps, &greyCaps, &greyCaps,
    };

    const ImageData backgrounds[Images::maxDensity] = { LUMARIN_IMAGE (EditorBackground), LUMARIN_IMAGE (EditorBackground_2x) };
    const ImageData switchStrips[Images::maxDensity] = { LUMARIN_IMAGE (SwitchStrip), LUMARIN_IMAGE (SwitchStrip_2x) };

    #undef LUMARIN_IMAGE

    int slot (int density) noexcept
    {
        return density == 2 ? 1 : 0;
    }
}

namespace Images
{
    // Copied from the arrays defined above in this file, which are therefore initialised first.
    const ImageData EditorBackground = backgrounds[0];
    const ImageData SwitchStrip      = switchStrips[0];

    const ImageData* knobStrip (int number)
    {
        return knobStrip (number, 1);
    }

    int densityFor (float screenPixelsPerPanelPixel) noexcept
    {
        // Exactly 1.0 stays at density 1, while 1.25 already goes to 2.
        return screenPixelsPerPanelPixel > 1.0f ? 2 : 1;
    }

    const ImageData& editorBackground (int density) noexcept  { return backgrounds[slot (density)]; }
    const ImageData& switchStrip (int density) noexcept       { return switchStrips[slot (density)]; }

    const ImageData* knobStrip (int number, int density) noexcept
    {
        if (number < 1 || number > 16)
            return nullptr;

        return slot (density) == 0 ? &knobStrips[number - 1] : denseKnobStrips[number - 1];
    }
}
