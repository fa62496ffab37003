// mkdata sounds - the SOUND folder: the engine and skid loops, four crashes,
// the pit-stop wrench and air hiss, all synthesised here, and four voice clips
// (the greeting, "what", and the end-of-race scenes' victory and champion)
// spoken by espeak-ng from our own words (a plain synthesised stand-in when
// espeak-ng is missing), and the music of the intro and the credits,
// composed here. Every sound is headerless unsigned 8-bit mono at
// 11025 samples per second.
//
// The engine loop holds whole periods of its lowest partial, so it loops
// without a seam; played at its recorded rate (engine pitch 5357) its firing
// tone is 175 Hz, with the harmonics and the half-order rumble of an engine.
// Noise comes from a fixed generator, so every run writes the same bytes.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/outfile.h"

namespace {

constexpr double kRate = 11025.0;
constexpr int kEnginePeriod = 63;                 // samples of the firing tone at pitch 5357
constexpr int kEngineLoop = 2 * kEnginePeriod * 32; // whole periods of the half-order rumble

using Wave = std::vector<double>; // -1..1

struct Noise {
    uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<uint8_t> toBytes(const Wave& w) {
    std::vector<uint8_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = static_cast<uint8_t>(std::clamp(std::lround(128.0 + 127.0 * w[i]), 0l, 255l));
    return out;
}

// The engine: partials of the firing tone with falling strength, the
// half-order rumble and a little combustion noise shaped by each firing.
Wave engineLoop() {
    Wave w(kEngineLoop);
    Noise noise{1234};
    constexpr double amp[] = {1.0, 0.55, 0.4, 0.22, 0.15, 0.1, 0.06, 0.04};
    for (int i = 0; i < kEngineLoop; ++i) {
        const double phase = 2 * std::numbers::pi * i / kEnginePeriod;
        double v = 0.45 * std::sin(phase / 2 + 0.3);
        for (int k = 0; k < 8; ++k) v += amp[k] * std::sin((k + 1) * phase + 0.7 * k);
        const double firing = std::fmod(static_cast<double>(i), kEnginePeriod) / kEnginePeriod;
        v += 0.35 * noise.next() * std::exp(-6.0 * firing);
        w[static_cast<size_t>(i)] = v / 3.2;
    }
    return w;
}

// Tyre squeal: a wavering tone over band noise, whole periods of the waver.
Wave skidLoop() {
    constexpr int length = 2205 * 2;
    Wave w(length);
    Noise noise{77};
    double low = 0;
    for (int i = 0; i < length; ++i) {
        const double t = i / kRate;
        const double waver = 1.0 + 0.04 * std::sin(2 * std::numbers::pi * 5 * t);
        const double tone = std::sin(2 * std::numbers::pi * 1050 * t * waver) + 0.4 * std::sin(2 * std::numbers::pi * 2100 * t);
        low += 0.3 * (noise.next() - low);
        w[static_cast<size_t>(i)] = 0.5 * tone + 0.35 * low;
    }
    // Cross-fade the end into the start so the loop has no seam.
    constexpr int fade = 400;
    for (int i = 0; i < fade; ++i) {
        const double a = static_cast<double>(i) / fade;
        w[static_cast<size_t>(length - fade + i)] = (1 - a) * w[static_cast<size_t>(length - fade + i)] + a * w[static_cast<size_t>(i)];
    }
    return w;
}

// A crash: a loud noise burst with a low thump, decaying; each variant its
// own length, brightness and scatter of metal rings.
Wave crash(uint32_t seed, double seconds, double brightness, double ring) {
    const int length = static_cast<int>(seconds * kRate);
    Wave w(static_cast<size_t>(length));
    Noise noise{seed};
    double low = 0;
    for (int i = 0; i < length; ++i) {
        const double t = i / kRate;
        low += brightness * (noise.next() - low);
        const double thump = std::sin(2 * std::numbers::pi * 55 * t) * std::exp(-12 * t);
        const double metal = std::sin(2 * std::numbers::pi * ring * t) * std::exp(-5 * t) * 0.3;
        w[static_cast<size_t>(i)] = std::exp(-4.5 * t / seconds) * (0.9 * low * 2.2 + 0.8 * thump + metal);
    }
    return w;
}

// The impact wrench: bursts of clatter at its hammer rate, the rate rising
// (on) or falling (off).
Wave wrench(bool on) {
    const int length = static_cast<int>(0.7 * kRate);
    Wave w(static_cast<size_t>(length));
    Noise noise{on ? 31u : 32u};
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        const double t = i / kRate;
        const double rate = on ? 12 + 30 * t / 0.7 : 42 - 30 * t / 0.7;
        phase += rate / kRate;
        const double inHit = phase - std::floor(phase);
        const double whine = std::sin(2 * std::numbers::pi * (on ? 600 + 500 * t : 1100 - 500 * t) * t);
        w[static_cast<size_t>(i)] = 0.7 * noise.next() * std::exp(-30 * inHit) + 0.2 * whine;
    }
    return w;
}

// Air escaping: bright noise swelling and dying away.
Wave airHiss() {
    const int length = static_cast<int>(0.6 * kRate);
    Wave w(static_cast<size_t>(length));
    Noise noise{55};
    double prev = 0;
    for (int i = 0; i < length; ++i) {
        const double t = i / kRate;
        const double n = noise.next();
        const double bright = n - prev; // a first difference keeps the highs
        prev = n;
        w[static_cast<size_t>(i)] = 0.45 * bright * std::min(1.0, t / 0.05) * std::exp(-3 * t);
    }
    return w;
}

// The stand-in for speech: a few vowel-like buzzes, one per word.
Wave plainVoice(int words) {
    const int wordLength = static_cast<int>(0.28 * kRate), gap = static_cast<int>(0.08 * kRate);
    Wave w;
    for (int k = 0; k < words; ++k) {
        const double f0 = 120 + 10 * (k % 3), f1 = 500 + 150 * (k % 2), f2 = 1500 - 200 * (k % 3);
        for (int i = 0; i < wordLength; ++i) {
            const double t = i / kRate;
            const double env = std::sin(std::numbers::pi * i / wordLength);
            double v = 0;
            for (int h = 1; h * f0 < 3500; ++h) {
                const double f = h * f0;
                const double gain = 1.0 / (1 + std::pow((f - f1) / 150, 2)) + 0.5 / (1 + std::pow((f - f2) / 200, 2));
                v += gain * std::sin(2 * std::numbers::pi * f * t);
            }
            w.push_back(0.6 * env * v);
        }
        w.insert(w.end(), static_cast<size_t>(gap), 0.0);
    }
    return w;
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= uint32_t{b[at + static_cast<size_t>(k)]} << (8 * k);
    return v;
}

// 16-bit mono PCM of a WAV file at 22050 or 11025 Hz; empty when it is not.
Wave readSpeech(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b.size() < 12 || le(b, 0, 4) != 0x46464952u || le(b, 8, 4) != 0x45564157u) return {};
    uint32_t rate = 0, bits = 0, channels = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t id = le(b, at, 4);
        const size_t size = std::min<size_t>(le(b, at + 4, 4), b.size() - at - 8);
        if (id == 0x20746d66u && size >= 16) { // "fmt "
            channels = le(b, at + 10, 2);
            rate = le(b, at + 12, 4);
            bits = le(b, at + 22, 2);
        } else if (id == 0x61746164u) { // "data"
            if (channels != 1 || bits != 16 || (rate != 22050 && rate != 11025)) return {};
            const size_t step = rate == 22050 ? 2 : 1;
            Wave w;
            for (size_t i = 0; i + 2 * step <= size; i += 2 * step) {
                double sum = 0;
                for (size_t k = 0; k < step; ++k)
                    sum += static_cast<int16_t>(le(b, at + 8 + i + 2 * k, 2)) / 32768.0;
                w.push_back(sum / static_cast<double>(step));
            }
            return w;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// The intro's music, about 60 s: 30 bars of 4/4 at 120 beats a minute over
// the chords A minor, F, C and G, one a bar. Four bars of the chords alone,
// then bass, drums and from bar 8 an arpeggio of the chord an octave up, the
// last two bars one held A minor chord dying away.
Wave introMusic() {
    constexpr double beat = 0.5;
    constexpr int bars = 30;
    const int length = static_cast<int>(bars * 4 * beat * kRate);
    Wave w(static_cast<size_t>(length), 0.0);
    // Semitones above A (110 Hz) of each chord's notes: Am, F, C, G.
    constexpr int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
    const auto hz = [](int semitones) { return 110.0 * std::pow(2.0, semitones / 12.0); };
    const auto add = [&](double start, double seconds, auto&& voice) {
        const int from = static_cast<int>(start * kRate);
        const int to = std::min(length, from + static_cast<int>(seconds * kRate));
        for (int i = std::max(from, 0); i < to; ++i) w[static_cast<size_t>(i)] += voice((i - from) / kRate);
    };
    const auto sine = [](double f, double t) { return std::sin(2 * std::numbers::pi * f * t); };
    Noise noise{4242};
    for (int bar = 0; bar < bars; ++bar) {
        const double at = bar * 4 * beat;
        const bool ending = bar >= bars - 2;
        const int* chord = chords[ending ? 0 : bar % 4];
        // The pad: each chord note with two soft overtones, swelling in and
        // out over its bar; the ending's chord held over both bars.
        if (bar != bars - 1)
            for (int k = 0; k < 3; ++k) {
                const double f = hz(chord[k] + 12);
                add(at, ending ? 8 * beat : 4 * beat, [&, f](double t) {
                    const double swell = ending ? std::exp(-0.9 * t) : std::min(1.0, t / 0.08) * std::min(1.0, (2.0 - t) / 0.1);
                    return 0.07 * swell * (sine(f, t) + 0.3 * sine(2 * f, t) + 0.12 * sine(3 * f, t));
                });
            }
        if (bar < 4 || ending) continue;
        // The bass: the root in eighths, plucked.
        for (int e = 0; e < 8; ++e) {
            const double f = hz(chord[0] - 12) * (e % 4 == 3 ? 2.0 : 1.0);
            add(at + e * beat / 2, beat / 2, [&, f](double t) {
                return 0.22 * std::exp(-5 * t) * (sine(f, t) + 0.35 * sine(2 * f, t) + 0.15 * sine(3 * f, t));
            });
        }
        // The drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
        for (int b = 0; b < 4; ++b) {
            if (b % 2 == 0)
                add(at + b * beat, 0.25, [&](double t) {
                    const double f = 50 + 90 * std::exp(-30 * t);
                    return 0.5 * std::exp(-14 * t) * std::sin(2 * std::numbers::pi * f * t);
                });
            else
                add(at + b * beat, 0.2, [&](double t) {
                    return std::exp(-18 * t) * (0.25 * noise.next() + 0.15 * sine(190, t));
                });
        }
        for (int e = 0; e < 8; ++e) {
            double prev = 0;
            add(at + e * beat / 2, 0.05, [&](double t) {
                const double n = noise.next();
                const double bright = n - prev;
                prev = n;
                return 0.06 * std::exp(-70 * t) * bright;
            });
        }
        // The arpeggio: the chord an octave up in sixteenths, up and down.
        if (bar < 8 || bar >= 26) continue;
        constexpr int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int s16 = 0; s16 < 16; ++s16) {
            const double f = hz(chord[order[s16 % 8]] + 24);
            add(at + s16 * beat / 4, beat / 4, [&, f](double t) {
                return 0.08 * std::exp(-9 * t) * (sine(f, t) + 0.25 * sine(2 * f, t));
            });
        }
    }
    double peak = 0;
    for (double v : w) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (double& v : w) v *= 0.85 / peak;
    return w;
}

// The words spoken by espeak-ng into a temporary file; empty when it cannot run.
Wave speak(const std::string& words, const std::filesystem::path& scratch) {
    const std::string out = (scratch / "speech.wav").string();
    const char* argv[] = {"espeak-ng", "-v", "en", "-s", "150", "-w", out.c_str(), words.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool ran = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    Wave w = ran ? readSpeech(out) : Wave{};
    std::error_code ec;
    std::filesystem::remove(out, ec);
    // Louder, as the game plays voices quietly.
    double peak = 0;
    for (double v : w) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (double& v : w) v *= 0.9 / peak;
    return w;
}

bool save(const std::filesystem::path& folder, const char* name, const Wave& w, std::FILE* err) {
    std::string why;
    if (!outFileSave((folder / name).string(), toBytes(w), &why)) {
        std::fprintf(err, "mkdata: SOUND/%s: %s\n", name, why.c_str());
        return false;
    }
    return true;
}

}  // namespace

int mkdataSounds(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path folder = std::filesystem::path(paths.home) / "SOUND";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(err, "mkdata: %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    Wave what = speak("What?", folder);
    if (what.empty()) what = plainVoice(1);
    Wave greeting = speak("Welcome to the track. Drivers, start your engines!", folder);
    if (greeting.empty()) greeting = plainVoice(7);
    Wave win = speak("Victory! You have won the race!", folder);
    if (win.empty()) win = plainVoice(6);
    Wave champ = speak("Champion! You are the champion of the season!", folder);
    if (champ.empty()) champ = plainVoice(8);
    const struct {
        const char* name;
        Wave wave;
    } sounds[] = {
        {"fullloop.raw", engineLoop()},
        {"skidloop.raw", skidLoop()},
        {"crash1.raw", crash(101, 0.9, 0.5, 1700)},
        {"crash3.raw", crash(303, 0.6, 0.8, 2300)},
        {"crash5.raw", crash(505, 1.1, 0.3, 900)},
        {"crash6.raw", crash(606, 0.7, 0.65, 3100)},
        {"wrenchon.raw", wrench(true)},
        {"wrenchof.raw", wrench(false)},
        {"airhiss.raw", airHiss()},
        {"what.raw", what},
        {"greeting.raw", greeting},
        {"win.raw", win},
        {"champ.raw", champ},
        {"intro.raw", introMusic()},
    };
    for (const auto& s : sounds)
        if (!save(folder, s.name, s.wave, err)) return 1;
    return 0;
}
