// Loads one LV2 plug-in with lilv and runs seconds of noise through it, so that callgrind can
// count the instructions of its audio callback alone (--toggle-collect=run_blocks).
// Audio inputs get noise (as many as the plug-in has), control inputs their defaults.
// Usage: lv2-bench-host URI SECONDS
// Prints frames=N audio_inputs=K run_seconds=S output_peak=P: S is the wall time of the blocks
// alone, P the peak of the last output block, showing that the plug-in made sound.
#define _POSIX_C_SOURCE 200809L // strdup, clock_gettime

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// kBlockSize sets both the frames passed to each lilv_instance_run and the length of every audio
// and CV buffer, and main announces it to the plug-in as minimum, maximum and nominal block
// length. kMaxUrids bounds the URI table and kMaxPorts the arrays in Ports.
enum
{
    kSampleRate = 48000,
    kBlockSize = 512,
    kMaxUrids = 1024,
    kMaxPorts = 256,
    // Each buffer holds an LV2_Atom header followed by the sequence body, so an output sequence
    // gets kAtomCapacity minus the header as its writable space.
    kAtomCapacity = 8192, // bytes of each atom port's buffer
    kUsageError = 2,
};
// The cap keeps the frame count printed as an int: 600 s at 48000 Hz is 28,800,000 frames, or
// 56,250 blocks, and each noise channel then takes about 115 MB.
static const double kMaxSeconds = 600.0;
// Noise samples lie in [-0.5, 0.5].
static const float kNoiseAmplitude = 0.5f;

// ---- URID map: URIs numbered from 1 in the order asked for -----------------------------

static char* urids[kMaxUrids];
// Entries in use in urids; the URID of urids[i] is i + 1, so 0 is never handed out for a mapped
// URI.
static uint32_t numUrids;

// Searches the table first, so a URI asked for twice gets the same number: the first URI mapped
// gets 1, and mapping it again returns 1. The handle is ignored, which lets main pass NULL both in
// the feature and in its own calls. A full table yields 0, the LV2 value for no mapping.
static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    (void) handle;
    for (uint32_t i = 0; i < numUrids; ++i)
        if (strcmp (urids[i], uri) == 0)
            return i + 1;
    if (numUrids == kMaxUrids)
        return 0;
    urids[numUrids] = strdup (uri);
    return ++numUrids;
}

// Inverse of mapUri; 0 and numbers above numUrids give NULL.
static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    (void) handle;
    return urid >= 1 && urid <= numUrids ? urids[urid - 1] : NULL;
}

// ---- Worker: work runs at once, on the calling thread (no real-time constraint here) ----

typedef struct
{
    // Both fields are NULL until main has instantiated the plug-in and looked up its worker
    // interface.
    LilvInstance* instance;
    const LV2_Worker_Interface* iface;
} Worker;

// Passed to the plug-in's work() as its respond function, so a response reaches work_response at
// once, inside the plug-in's own schedule call.
static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    Worker* worker = handle;
    return worker->iface->work_response (lilv_instance_get_handle (worker->instance), size, data);
}

// Work requested during instantiation, or by a plug-in without a worker interface, is refused with
// LV2_WORKER_ERR_UNKNOWN.
static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    Worker* worker = handle;
    if (worker->iface == NULL || worker->instance == NULL)
        return LV2_WORKER_ERR_UNKNOWN;
    return worker->iface->work (lilv_instance_get_handle (worker->instance), respond, worker, size, data);
}

// ---- Ports ---------------------------------------------------------------------------------

typedef enum { kAudioIn, kAudioOut, kAtomIn, kAtomOut, kOther } PortRole;

// Every array is indexed by port index; role alone decides what run_blocks, resetAtomPorts and
// lastBlockPeak do with a port.
typedef struct
{
    uint32_t numPorts;
    PortRole role[kMaxPorts];
    int channel[kMaxPorts]; // audio input: which noise channel
    float value[kMaxPorts]; // control ports
    float* buffer[kMaxPorts]; // audio and CV ports
    LV2_Atom_Sequence* atom[kMaxPorts];
    int numAudioInputs;
} Ports;

// Classifies each port, gives it storage and connects it; returns 0 when there are more ports than
// kMaxPorts or a required port is of a kind not handled. CV ports get a zeroed buffer but keep
// role kOther, so they are never fed. Every lilv node made here is freed on both outcomes.
static int connectPorts (const LilvPlugin* plugin, LilvWorld* world, LilvInstance* instance, Ports* ports)
{
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* cvClass = lilv_new_uri (world, LV2_CORE__CVPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* optional = lilv_new_uri (world, LV2_CORE__connectionOptional);
    // Mapped through the same table the plug-in uses, so the sequence type matches the number the
    // plug-in expects.
    const LV2_URID sequenceType = mapUri (NULL, LV2_ATOM__Sequence);
    int ok = 1;

    ports->numPorts = lilv_plugin_get_num_ports (plugin);
    // Checked before the loop, since each array in Ports holds only kMaxPorts entries.
    if (ports->numPorts > kMaxPorts)
    {
        fprintf (stderr, "lv2-bench-host: error: too many ports (%u)\n", ports->numPorts);
        ok = 0;
    }
    float defaults[kMaxPorts], minimums[kMaxPorts];
    // lilv fills NaN where a port gives no value; maximums are not needed.
    if (ok)
        lilv_plugin_get_port_ranges_float (plugin, minimums, NULL, defaults);

    // ok in the condition ends the loop at the first port that cannot be fed.
    for (uint32_t i = 0; ok && i < ports->numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const int isInput = lilv_port_is_a (plugin, port, inputClass);
        void* location = NULL;
        ports->role[i] = kOther;
        if (lilv_port_is_a (plugin, port, audioClass) || lilv_port_is_a (plugin, port, cvClass))
        {
            // Zeroed, so outputs start silent and CV inputs stay at 0.
            ports->buffer[i] = calloc (kBlockSize, sizeof (float));
            location = ports->buffer[i];
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                ports->role[i] = isInput ? kAudioIn : kAudioOut;
                // Audio inputs are numbered 0, 1, 2… in port order; the final count sizes the
                // noise in main.
                if (isInput)
                    ports->channel[i] = ports->numAudioInputs++;
            }
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            // Default first, else minimum, else 0: a port with no default and a minimum of -1
            // starts at -1.
            ports->value[i] = ! isnan (defaults[i]) ? defaults[i] : ! isnan (minimums[i]) ? minimums[i] : 0.0f;
            location = &ports->value[i];
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            ports->atom[i] = calloc (1, kAtomCapacity);
            ports->role[i] = isInput ? kAtomIn : kAtomOut;
            // The type is set once; the sizes are set before every block by resetAtomPorts.
            ports->atom[i]->atom.type = sequenceType;
            location = ports->atom[i];
        }
        else if (! lilv_port_has_property (plugin, port, optional))
        {
            fprintf (stderr, "lv2-bench-host: error: port %u is of a kind this host does not feed\n", i);
            ok = 0;
        }
        // Ports that are connectionOptional and of no known kind are connected to NULL, which that
        // property allows.
        lilv_instance_connect_port (instance, i, location);
    }

    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (cvClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);
    lilv_node_free (optional);
    return ok;
}

// Empties the event inputs and gives the event outputs their whole capacity, as before each run.
static void resetAtomPorts (Ports* ports)
{
    // An input size of just the sequence body header means an empty sequence; an output size is
    // the space the plug-in may fill, which run overwrites, so both are reset before every block.
    for (uint32_t i = 0; i < ports->numPorts; ++i)
    {
        if (ports->role[i] == kAtomIn)
            ports->atom[i]->atom.size = sizeof (LV2_Atom_Sequence_Body);
        else if (ports->role[i] == kAtomOut)
            ports->atom[i]->atom.size = kAtomCapacity - sizeof (LV2_Atom);
    }
}

// The measured part: every block of the input through the plug-in. Not inlined, so that
// callgrind can collect exactly its instructions.
__attribute__ ((noinline)) void run_blocks (LilvInstance* instance, Ports* ports, float* const* noise, int numBlocks)
{
    // Block b copies frames b*512 to b*512+511 of its channel into each audio input; the noise
    // holds exactly numBlocks blocks, so the last copy stays in range.
    for (int b = 0; b < numBlocks; ++b)
    {
        for (uint32_t i = 0; i < ports->numPorts; ++i)
            if (ports->role[i] == kAudioIn)
                memcpy (ports->buffer[i], noise[ports->channel[i]] + (size_t) b * kBlockSize, kBlockSize * sizeof (float));
        resetAtomPorts (ports);
        lilv_instance_run (instance, kBlockSize);
    }
}

// Read after the run, so the buffers hold the last block; the result is the largest magnitude over
// all audio outputs, 0 when there are none.
static float lastBlockPeak (const Ports* ports)
{
    float peak = 0.0f;
    for (uint32_t i = 0; i < ports->numPorts; ++i)
        if (ports->role[i] == kAudioOut)
            for (int n = 0; n < kBlockSize; ++n)
                peak = fmaxf (peak, fabsf (ports->buffer[i][n]));
    return peak;
}

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

// A xorshift32 generator whose state carries on from one channel to the next, so channels differ;
// the nonzero seed keeps the state nonzero. Each value maps state / UINT32_MAX into [-1, 1], then
// scales it by kNoiseAmplitude.
static float** makeNoise (int channels, size_t frames)
{
    // One more pointer than channels, left NULL by calloc.
    float** noise = calloc ((size_t) channels + 1, sizeof (float*));
    uint32_t state = 0x9E3779B9u;
    for (int c = 0; c < channels; ++c)
    {
        noise[c] = malloc (frames * sizeof (float));
        for (size_t i = 0; i < frames; ++i)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            noise[c][i] = kNoiseAmplitude * ((float) state / (float) UINT32_MAX * 2.0f - 1.0f);
        }
    }
    return noise;
}

int main (int argc, char* argv[])
{
    char* end = NULL;
    // argc is checked before argv[2] is read.
    const double seconds = argc == 3 ? strtod (argv[2], &end) : 0.0;
    // Rejects an empty number, trailing text such as "2.5s", values outside (0, kMaxSeconds], and
    // NaN, which fails the negated comparison.
    if (argc != 3 || end == argv[2] || *end != '\0' || ! (seconds > 0.0 && seconds <= kMaxSeconds))
    {
        fprintf (stderr, "usage: lv2-bench-host URI SECONDS (0 < SECONDS <= %g)\n", kMaxSeconds);
        return kUsageError;
    }
    // Rounded up to whole blocks: one second gives 48000 / 512 = 93.75, so 94 blocks and 48128
    // frames.
    const int numBlocks = (int) ceil (seconds * kSampleRate / kBlockSize);

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, argv[1]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    lilv_node_free (uri);
    if (plugin == NULL)
    {
        fprintf (stderr, "lv2-bench-host: error: no LV2 plug-in %s (see lv2ls)\n", argv[1]);
        return 1;
    }

    // NULL handles, since mapUri and unmapUri ignore them.
    LV2_URID_Map map = { NULL, mapUri };
    LV2_URID_Unmap unmap = { NULL, unmapUri };
    Worker worker = { NULL, NULL };
    LV2_Worker_Schedule schedule = { &worker, scheduleWork };
    // The options point at these locals, which live in main until the instance is freed.
    const int32_t blockLength = kBlockSize;
    const float sampleRate = kSampleRate;
    const LV2_URID intType = mapUri (NULL, LV2_ATOM__Int);
    const LV2_URID floatType = mapUri (NULL, LV2_ATOM__Float);
    // The all-zero entry ends the option list.
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL },
    };
    const LV2_Feature mapFeature = { LV2_URID__map, &map };
    const LV2_Feature unmapFeature = { LV2_URID__unmap, &unmap };
    const LV2_Feature scheduleFeature = { LV2_WORKER__schedule, &schedule };
    const LV2_Feature optionsFeature = { LV2_OPTIONS__options, (void*) options };
    const LV2_Feature boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, NULL };
    // NULL ends the feature list.
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &scheduleFeature, &optionsFeature, &boundedFeature, NULL };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, kSampleRate, features);
    if (instance == NULL)
    {
        fprintf (stderr, "lv2-bench-host: error: %s would not instantiate\n", argv[1]);
        return 1;
    }
    // Filled only now; if the plug-in offers no worker interface, iface stays NULL and every
    // scheduled job is refused.
    worker.instance = instance;
    worker.iface = lilv_instance_get_extension_data (instance, LV2_WORKER__interface);

    // Static storage zero-initialises numAudioInputs and every pointer before connectPorts fills
    // them.
    static Ports ports;
    if (! connectPorts (plugin, world, instance, &ports))
        return 1;
    // Made after connectPorts, which counts the audio inputs that size it.
    float** noise = makeNoise (ports.numAudioInputs, (size_t) numBlocks * kBlockSize);

    lilv_instance_activate (instance);
    // Only run_blocks is timed; activation and deactivation fall outside.
    const double start = now();
    run_blocks (instance, &ports, noise, numBlocks);
    const double runSeconds = now() - start;
    lilv_instance_deactivate (instance);
    // Read before lilv_instance_free; the buffers belong to this host, not the instance.
    const float peak = lastBlockPeak (&ports);
    lilv_instance_free (instance);
    lilv_world_free (world);

    printf ("frames=%d audio_inputs=%d run_seconds=%.6f output_peak=%.3g\n", numBlocks * kBlockSize,
            ports.numAudioInputs, runSeconds, (double) peak);
    return 0;
}
