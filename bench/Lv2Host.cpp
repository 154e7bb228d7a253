/*
 * Hosts one LV2 plug-in through lilv for timing. Every host holds the same World, which is the
 * lilv world plus the URID table, through a weak pointer, so a World lasts only while some host
 * holds it. load() finds the plug-in, rejects a copy that does not come from a preferred bundle
 * whose manifest names it, and checks the required features against those this host offers. It
 * then instantiates the plug-in, ties each control, atom and other port to storage in `ports`, and
 * activates it. run() connects the caller's four audio buffers, resets the atom ports and runs one
 * block.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

//==============================================================================
/** The lilv world (loaded once) and the URID table every plug-in shares. */
struct Lv2Host::World
{
    // Created with the World and freed in its destructor, so lilv state lasts exactly as long as
    // the World.
    LilvWorld* lilv = lilv_world_new();
    std::map<std::string, LV2_URID> ids;
    // The index into `uris` is the URID, and slot 0 is reserved so that mapping never returns 0:
    // the first URI mapped gets 1.
    std::vector<std::string> uris { "" };   // URID 0 is no URI

    // The handles point at this World, so the object must stay where it is; it only ever lives
    // inside a shared_ptr.
    LV2_URID_Map map { this, mapUri };
    LV2_URID_Unmap unmap { this, unmapUri };

    /** Bundles given here are loaded before the system's and the user's, so
        they win over installed copies of the same plug-in. */
    static std::vector<std::string>& preferredBundles()
    {
        // Read only in World's constructor, so a bundle added while a World exists takes effect
        // only once every host is gone and a new World is built.
        static std::vector<std::string> bundles;
        return bundles;
    }

    World()
    {
        for (const auto& path : preferredBundles())
        {
            LilvNode* uri = lilv_new_file_uri (lilv, nullptr, path.c_str());
            lilv_world_load_bundle (lilv, uri);
            lilv_node_free (uri);
        }

        lilv_world_load_all (lilv);
    }
    ~World() { lilv_world_free (lilv); }

    // Returns the id already given, or appends the URI. With uris {"", A}, mapping B stores it at
    // index 2 and returns 2, and mapping A again returns 1.
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& w = *static_cast<World*> (handle);
        const auto found = w.ids.find (uri);

        if (found != w.ids.end())
            return found->second;

        w.uris.emplace_back (uri);
        return w.ids[uri] = (LV2_URID) (w.uris.size() - 1);
    }

    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        auto& w = *static_cast<World*> (handle);
        // An id that was never handed out gives nullptr instead of reading past the table.
        return id < w.uris.size() ? w.uris[id].c_str() : nullptr;
    }

    LV2_URID urid (const char* uri) { return mapUri (this, uri); }

    static std::shared_ptr<World> shared()
    {
        // A weak_ptr, so the World is freed with its last host, and the next host reloads every
        // bundle into a fresh one.
        static std::weak_ptr<World> current;
        auto w = current.lock();

        if (w == nullptr)
            current = w = std::make_shared<World>();

        return w;
    }
};

//==============================================================================
Lv2Host::Lv2Host() : world (World::shared()) {}

Lv2Host::~Lv2Host()
{
    // Non-null only after a successful load(), because every failure after instantiation frees the
    // instance and nulls it.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Lv2Host::preferBundle (const std::string& bundleDirectory)
{
    std::string path = bundleDirectory;

    // The trailing slash lets the path be compared with the bundle path in load() and joined
    // directly with "manifest.ttl".
    if (path.empty() || path.back() != '/')
        path += '/';

    World::preferredBundles().push_back (path);
}

bool Lv2Host::load (const std::string& uri, double sampleRate, int maxBlockSize, std::string& error)
{
    LilvNode* uriNode = lilv_new_uri (world->lilv, uri.c_str());
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world->lilv), uriNode);
    lilv_node_free (uriNode);

    if (plugin == nullptr)
    {
        error = "not installed";
        return false;
    }

    // A plug-in of a preferred bundle must come from that bundle, never from
    // an installed copy: otherwise the figures would be another build's.
    char* loadedFrom = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_bundle_uri (plugin)), nullptr);
    // If parsing fails the path is empty, and an empty path never equals a preferred bundle.
    const std::string loadedBundle = loadedFrom != nullptr ? loadedFrom : "";
    lilv_free (loadedFrom);

    for (const auto& preferred : World::preferredBundles())
    {
        // An unreadable manifest gives empty text, so that bundle is passed over. The check is a
        // plain text search for "<uri>".
        std::ifstream manifest (preferred + "manifest.ttl");
        const std::string text ((std::istreambuf_iterator<char> (manifest)), std::istreambuf_iterator<char>());

        if (text.find ("<" + uri + ">") != std::string::npos && loadedBundle != preferred)
        {
            error = "loaded from " + loadedBundle + ", not from " + preferred;
            plugin = nullptr;
            return false;
        }
    }

    // Looked up once: the run loop is timed, so the host's own work stays small.
    lv2_atom_forge_init (&forge, &world->map);
    urids = { world->urid (LV2_ATOM__Chunk) };

    // These three are members because the options below point at them, so they must outlive the
    // instance.
    maxBlock = maxBlockSize;
    rateOption = (float) sampleRate;
    blockOptions[0] = blockOptions[1] = maxBlockSize;

    const LV2_URID intType = world->urid (LV2_ATOM__Int), floatType = world->urid (LV2_ATOM__Float);
    // The options and the features are static, shared by every host. Each load() rewrites them so
    // they point at this host's fields and the shared World.
    static LV2_Options_Option options[4];
    options[0] = { LV2_OPTIONS_INSTANCE, 0, world->urid (LV2_BUF_SIZE__minBlockLength), sizeof (int), intType, &blockOptions[0] };
    options[1] = { LV2_OPTIONS_INSTANCE, 0, world->urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int), intType, &blockOptions[1] };
    options[2] = { LV2_OPTIONS_INSTANCE, 0, world->urid (LV2_CORE__sampleRate), sizeof (float), floatType, &rateOption };
    // An all-zero option ends the list.
    options[3] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

    static LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedFeature;
    mapFeature = { LV2_URID__map, &world->map };
    unmapFeature = { LV2_URID__unmap, &world->unmap };
    optionsFeature = { LV2_OPTIONS__options, options };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The null entry ends the array, and the loop below skips it.
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    // Refuse plug-ins that need more than this host gives.
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    LILV_FOREACH (nodes, i, required)
    {
        const std::string feature = lilv_node_as_uri (lilv_nodes_get (required, i));
        bool given = false;

        for (const auto* f : features)
            given = given || (f != nullptr && feature == f->URI);

        if (! given)
        {
            error = "needs " + feature;
            lilv_nodes_free (required);
            return false;
        }
    }
    lilv_nodes_free (required);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features);

    if (instance == nullptr)
    {
        error = "instantiation failed";
        return false;
    }

    LilvNode* audioClass   = lilv_new_uri (world->lilv, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world->lilv, LV2_CORE__ControlPort);
    LilvNode* inputClass   = lilv_new_uri (world->lilv, LV2_CORE__InputPort);
    LilvNode* atomClass    = lilv_new_uri (world->lilv, LV2_ATOM__AtomPort);

    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    // Sized once and never resized afterwards, because the plug-in is handed addresses inside each
    // Port, and reallocation would leave those addresses dangling.
    ports.assign (numPorts, {});
    std::vector<float> defaults (numPorts, 0.0f);
    // A port with no declared default reads NaN here, which becomes 0 below.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        Port& info = ports[p];
        info.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        const bool input = lilv_port_is_a (plugin, port, inputClass);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            // Audio ports are not connected here; run() connects the caller's buffers on every
            // block.
            info.kind = input ? Port::audioIn : Port::audioOut;
            (input ? audioInputs : audioOutputs).push_back ((int) p);
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            info.kind = input ? Port::controlIn : Port::controlOut;
            info.value = std::isnan (defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port (instance, p, &info.value);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            info.kind = input ? Port::atomIn : Port::atomOut;
            info.atomBuffer.assign (65536, 0);   // fil4 asks for 16 KB
            lilv_instance_connect_port (instance, p, info.atomBuffer.data());
        }
        else
        {
            info.kind = Port::other;
            // One float per frame, up to the largest block.
            info.atomBuffer.assign (sizeof (float) * (size_t) maxBlockSize, 0);
            lilv_instance_connect_port (instance, p, info.atomBuffer.data());
        }
    }

    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (inputClass);
    lilv_node_free (atomClass);

    // Only the first two inputs and the first two outputs are used by run(). On failure the
    // instance is freed before activation, but `plugin` stays set.
    if (audioInputs.size() < 2 || audioOutputs.size() < 2)
    {
        error = "not a stereo plug-in";
        lilv_instance_free (instance);
        instance = nullptr;
        return false;
    }

    // The atom buffers must hold valid atoms before the plug-in is activated.
    prepareAtomPorts();
    lilv_instance_activate (instance);
    return true;
}

bool Lv2Host::setControl (const std::string& symbol, float value)
{
    // Only the first control input with this symbol is set. The port reads p.value directly, so
    // the new value applies from the next run().
    for (auto& p : ports)
        if (p.kind == Port::controlIn && p.symbol == symbol)
        {
            p.value = value;
            return true;
        }

    return false;
}

std::vector<std::string> Lv2Host::controlSymbols() const
{
    std::vector<std::string> symbols;

    for (const auto& p : ports)
        if (p.kind == Port::controlIn)
            symbols.push_back (p.symbol);

    return symbols;
}

std::string Lv2Host::libraryPath() const
{
    if (plugin == nullptr)
        return {};

    char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr);
    std::string result = path != nullptr ? path : "";
    lilv_free (path);
    return result;
}

void Lv2Host::prepareAtomPorts()
{
    const Urids& u = urids;

    for (auto& p : ports)
    {
        if (p.kind == Port::atomIn)
        {
            // An empty sequence: every plug-in measured here takes its
            // parameters through control ports.
            lv2_atom_forge_set_buffer (&forge, p.atomBuffer.data(), p.atomBuffer.size());

            // A sequence head popped at once makes an empty sequence. It is rebuilt before every
            // run so that each block's input stays empty.
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
            lv2_atom_forge_pop (&forge, &sequenceFrame);
        }
        else if (p.kind == Port::atomOut)
        {
            // Room for the plug-in to write into.
            auto* atom = reinterpret_cast<LV2_Atom*> (p.atomBuffer.data());
            // The size tells the plug-in how much room it has, which is the buffer less the 8-byte
            // header: 65536 − 8 = 65528 bytes.
            atom->size = (uint32_t) (p.atomBuffer.size() - sizeof (LV2_Atom));
            atom->type = u.chunk;
        }
    }
}

void Lv2Host::run (const float* in0, const float* in1, float* out0, float* out1, int numFrames)
{
    // Connected on every call because the caller may pass different buffers each time. numFrames
    // must not exceed the maxBlockSize given to load(), which was promised as the bounded block
    // length.
    lilv_instance_connect_port (instance, (uint32_t) audioInputs[0], const_cast<float*> (in0));
    lilv_instance_connect_port (instance, (uint32_t) audioInputs[1], const_cast<float*> (in1));
    lilv_instance_connect_port (instance, (uint32_t) audioOutputs[0], out0);
    lilv_instance_connect_port (instance, (uint32_t) audioOutputs[1], out1);
    // Resets the output atoms, whose size field the plug-in overwrites with what it wrote, and
    // empties the input sequences.
    prepareAtomPorts();
    lilv_instance_run (instance, (uint32_t) numFrames);
}
