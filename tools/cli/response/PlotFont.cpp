/*
 * Loads DejaVu Sans faces from a fixed system directory, caching one face per file name, and
 * builds fonts of the asked height on them. When the file can't be read, the font falls back to
 * the framework's default face in the given style.
 */
#include "response/PlotFont.h"

#include <map>

namespace PlotFont
{
    namespace
    {
        juce::Typeface::Ptr load (const char* fileName)
        {
            juce::MemoryBlock data;

            if (juce::File ("/usr/share/fonts/truetype/dejavu").getChildFile (fileName).loadFileAsData (data))
                return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

            return nullptr;
        }

        juce::Font make (const char* fileName, float height, int fallbackStyle)
        {
            static std::map<std::string, juce::Typeface::Ptr> cache;
            auto& face = cache[fileName];

            // A failed load leaves a null entry in the cache, so a missing file is tried again on
            // every call.
            if (face == nullptr)
                face = load (fileName);

            return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height, fallbackStyle);
        }
    }

    juce::Font regular (float height)  { return make ("DejaVuSans.ttf", height, juce::Font::plain); }
    juce::Font bold (float height)     { return make ("DejaVuSans-Bold.ttf", height, juce::Font::bold); }
}
