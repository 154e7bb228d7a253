#pragma once

/*  Forced into the VST3 wrapper's sources only (see CMakeLists.txt).

    The company's website and e-mail are set for the LV2 bundle, whose hosts
    show them as the maker's page and address (lilv turns empty ones into
    paths inside the bundle). The VST3 factory information keeps empty
    strings there.
*/

#undef JucePlugin_ManufacturerWebsite
#undef JucePlugin_ManufacturerEmail

#define JucePlugin_ManufacturerWebsite ""
#define JucePlugin_ManufacturerEmail   ""
