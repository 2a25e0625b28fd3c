// Writes the demo input: two clicks, a snare-like burst and a short chord, as a 48 kHz
// stereo 24-bit WAV file. Usage: velmora-demo-signal OUT.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// Adds a 24-sample exponentially falling spike at time at (in seconds), dropping samples past the
// buffer's end. At 0.05 s it starts at sample 2400 with 0.9 and falls to about 0.33 by its fifth
// sample.
void addClick (std::vector<float>& mono, double at)
{
    const auto start = (size_t) (at * kRate);
    for (size_t i = 0; i < 24 && start + i < mono.size(); ++i)
        mono[start + i] += (float) (0.9 * std::exp (-(double) i / 4.0));
}

void addSnare (std::vector<float>& mono, double at)
{
    // The seed is fixed, so the noise, and with it the whole file, is the same on every run.
    uint32_t seed = 0x2545F491u;
    const auto start = (size_t) (at * kRate);
    for (size_t i = 0; i < (size_t) (0.25 * kRate) && start + i < mono.size(); ++i)
    {
        // One xorshift step per sample.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const double t = (double) i / kRate;
        // The low 16 bits map to -1 ... 1: 0 gives -1 and 65535 gives 1.
        const double noise = (double) (seed & 0xFFFF) / 32767.5 - 1.0;
        // A 190 Hz tone fading with a 30 ms time constant, under noise fading with 60 ms. The peak
        // sum of 0.5 + 0.4 stays below 1.
        const double body = std::sin (2.0 * kPi * 190.0 * t) * std::exp (-t / 0.03);
        mono[start + i] += (float) (0.5 * noise * std::exp (-t / 0.06) + 0.4 * body);
    }
}

void addChord (std::vector<float>& mono, double at)
{
    const double notes[] = { 261.63, 329.63, 392.0, 493.88 };
    const auto start = (size_t) (at * kRate);
    const auto length = (size_t) (0.9 * kRate);
    for (size_t i = 0; i < length && start + i < mono.size(); ++i)
    {
        const double t = (double) i / kRate;
        // A 10 ms linear fade-in and a 50 ms fade-out at the end of the 0.9 s chord. At t = 0.875
        // the second factor is 0.5.
        const double envelope = std::min (1.0, t / 0.01) * std::min (1.0, (0.9 - t) / 0.05);
        double v = 0.0;
        for (double f : notes)
            v += std::sin (2.0 * kPi * f * t) + 0.3 * std::sin (4.0 * kPi * f * t);
        // Four tones, each with its octave at 0.3, sum to at most 5.2, so the chord peaks below
        // 0.63.
        mono[start + i] += (float) (0.12 * envelope * v);
    }
}

// Writes the low bytes bytes of value, least significant first, as the little-endian WAV fields
// need.
void put (std::ofstream& out, uint32_t value, int bytes)
{
    for (int b = 0; b < bytes; ++b)
        out.put ((char) ((value >> (8 * b)) & 0xFF));
}
} // namespace

int main (int argc, char* argv[])
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h")
    {
        std::printf ("Usage: velmora-demo-signal OUT.wav\nWrites the 3.5 s demo signal (clicks, a snare-like burst, a chord) as 24-bit stereo.\n");
        return 0;
    }
    // Anything but exactly one argument, or an argument starting with '-', is a usage error with
    // exit code 2.
    if (argc != 2 || first.empty() || first[0] == '-')
    {
        std::fprintf (stderr, "velmora-demo-signal: error: expected one output file, got '%s' (see --help)\n", first.c_str());
        return 2;
    }

    // 3.5 s of silence (168000 samples) that the sources are added into. Clicks, snare and chord
    // cover disjoint sample ranges, so none adds onto another.
    std::vector<float> mono ((size_t) (3.5 * kRate), 0.0f);
    addClick (mono, 0.05);
    addClick (mono, 0.55);
    addSnare (mono, 1.0);
    addChord (mono, 2.0);

    const std::string path = argv[1];
    // The data goes to a .part file that is renamed only once complete, so OUT.wav never holds a
    // half-written file.
    const std::string temp = path + ".part";
    {
        std::ofstream out (temp, std::ios::binary);
        if (! out)
        {
            std::fprintf (stderr, "velmora-demo-signal: error: cannot write %s\n", path.c_str());
            return 2;
        }
        // Two channels of three bytes per sample: 168000 × 6 = 1008000 bytes.
        const uint32_t dataBytes = (uint32_t) mono.size() * 2 * 3;
        out.write ("RIFF", 4);
        // The RIFF size counts everything after this field: 36 header bytes plus the data.
        put (out, 36 + dataBytes, 4);
        out.write ("WAVEfmt ", 8);
        put (out, 16, 4);
        put (out, 1, 2); // PCM
        put (out, 2, 2);
        put (out, kRate, 4);
        // The byte rate of 288000 and the block align of 6 both follow from 2 channels × 3 bytes.
        put (out, kRate * 2 * 3, 4);
        put (out, 6, 2);
        put (out, 24, 2);
        out.write ("data", 4);
        put (out, dataBytes, 4);
        for (float s : mono)
        {
            // Clamps to -1 ... 1 and scales to signed 24-bit. put keeps the low three bytes, so
            // -1.0 becomes -8388607, written as 01 00 80.
            const auto v = (int32_t) std::lround (std::max (-1.0f, std::min (1.0f, s)) * 8388607.0f);
            put (out, (uint32_t) v, 3); // left
            put (out, (uint32_t) v, 3); // right
        }
        // The stream state collects every write above, so this one test catches a failure anywhere
        // in the file.
        if (! out.good())
        {
            std::remove (temp.c_str());
            std::fprintf (stderr, "velmora-demo-signal: error: writing %s failed\n", path.c_str());
            return 2;
        }
    }
    // The target only ever appears as a complete file. On failure the .part file is removed as
    // well.
    if (std::rename (temp.c_str(), path.c_str()) != 0)
    {
        std::remove (temp.c_str());
        std::fprintf (stderr, "velmora-demo-signal: error: cannot write %s\n", path.c_str());
        return 2;
    }
    return 0;
}
