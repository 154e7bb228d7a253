#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/** A minimal LV2 host for benchmarks: loads one plug-in by URI, connects
    every port to a buffer of its own (control inputs start at their
    defaults, atom inputs hold an empty sequence), and runs blocks of stereo
    audio through it, out of place, as a DAW's audio thread would.

    It gives the plug-ins what the ones measured here ask for: URID map and
    unmap, bounded block length and the options for block length and sample
    rate. Anything it cannot satisfy makes load() fail with a reason.
*/
class Lv2Host
{
public:
    Lv2Host();
    ~Lv2Host();

    /** Loads this bundle before the installed plug-ins, so that it wins over
        an installed copy of the same plug-in. Call before creating a host. */
    static void preferBundle (const std::string& bundleDirectory);

    /** Instantiates the plug-in; false (with `error` set) if it cannot. */
    bool load (const std::string& uri, double sampleRate, int maxBlockSize, std::string& error);

    /** Sets a control input by symbol; false if there is no such port. */
    bool setControl (const std::string& symbol, float value);

    /** Control input symbols in port order. */
    std::vector<std::string> controlSymbols() const;

    /** Runs one block: `numFrames` frames of in0/in1 into out0/out1. */
    void run (const float* in0, const float* in1, float* out0, float* out1, int numFrames);

    /** The shared library the plug-in was loaded from. */
    std::string libraryPath() const;

    /** True once load() has succeeded. */
    bool isLoaded() const { return instance != nullptr; }

    struct World;   // lilv world and URID map, shared by every host

private:
    struct Port
    {
        enum Kind { audioIn, audioOut, controlIn, controlOut, atomIn, atomOut, other } kind = other;
        std::string symbol;
        float value = 0.0f;
        std::vector<unsigned char> atomBuffer;
    };

    void prepareAtomPorts();

    std::shared_ptr<World> world;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<Port> ports;
    std::vector<int> audioInputs, audioOutputs;

    struct Urids
    {
        LV2_URID chunk = 0;
    };

    Urids urids;
    LV2_Atom_Forge forge {};
    int maxBlock = 0;
    float rateOption = 0.0f;
    int blockOptions[2] = {};
};
