// Sound effects and the two music layers, synthesised from note lists and
// envelopes at 22050 Hz. The music is rendered on a ring buffer, so notes
// that ring past the end of the loop wrap round to its start: the loop seam
// is as smooth as any other moment of the piece.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Assets.h"

namespace {

constexpr double kRate = 22050.0;
constexpr double kTwoPi = 6.28318530717958647692;

double Midi(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }

enum class Wave { Sine, Soft, Square, Triangle };

double Osc(Wave w, double phase) {
    double s = std::sin(phase);
    switch (w) {
        case Wave::Sine: return s;
        case Wave::Soft: return 0.8 * s + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        case Wave::Square: return s + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7;
        case Wave::Triangle: return s - std::sin(3 * phase) / 9 + std::sin(5 * phase) / 25;
    }
    return s;
}

struct Voice {
    Wave wave = Wave::Sine;
    double attack = 0.005, decay = 0.0;  // decay: exponential time constant, 0 = none
    double release = 0.02;
    double vibrato = 0.0, vibratoRate = 5.0;
};

// Adds one note: freq may glide from f0 to f1 over the note.
void Note(std::vector<double>& buf, bool ring, double start, double dur, double f0, double f1, double amp, const Voice& v) {
    const long n = long(buf.size());
    const long first = long(std::lround(start * kRate));
    const long len = long(std::lround((dur + v.release) * kRate));
    double phase = 0.0;
    for (long i = 0; i < len; ++i) {
        double t = i / kRate;
        double env = std::min(1.0, t / v.attack);
        if (v.decay > 0) env *= std::exp(-t / v.decay);
        if (t > dur) env *= std::max(0.0, 1.0 - (t - dur) / v.release);
        double f = f0 + (f1 - f0) * std::min(1.0, t / dur);
        f *= 1.0 + v.vibrato * std::sin(kTwoPi * v.vibratoRate * t);
        phase += kTwoPi * f / kRate;
        long at = first + i;
        if (ring) at %= n;
        else if (at >= n) break;
        buf[size_t(at)] += amp * env * Osc(v.wave, phase);
    }
}

std::vector<int16_t> ToPcm(const std::vector<double>& buf, double peak) {
    double top = 1e-9;
    for (double s : buf) top = std::max(top, std::fabs(s));
    std::vector<int16_t> pcm(buf.size());
    for (size_t i = 0; i < buf.size(); ++i) pcm[i] = int16_t(std::lround(buf[i] / top * peak * 32767.0));
    return pcm;
}

// Effects end on silence even when a note's release runs past the buffer.
std::vector<double> FadeTail(std::vector<double> buf) {
    const size_t n = std::min(buf.size(), size_t(0.015 * kRate));
    for (size_t i = 0; i < n; ++i) buf[buf.size() - 1 - i] *= double(i) / double(n);
    return buf;
}

std::vector<double> Buffer(double seconds) { return std::vector<double>(size_t(seconds * kRate), 0.0); }

// Peak levels, as fractions of full scale. The mixer adds the playing sounds
// and clamps at full scale; these levels leave room for the loudest overlap
// the game can produce, so the clamp never acts on our own sounds: the two
// music layers, four ghost sounds at once (each ghost dying or materialising,
// never both), the warning or the super pill (never both), a pill with the
// level-clear chime and the death wail in the same pass, the extra life and
// two bonus sounds, every one at its peak in the same sample. That sum is
// 0.92 of full scale (tests/assets checks it through the real mixer). The
// music sits about 7 dB (RMS) under the effects.
constexpr double kLevel = 0.098;
constexpr double kGhostPeak = 0.8 * kLevel;   // ghost eaten, ghost materialises
constexpr double kEffectPeak = kLevel;        // pills, level clear, death, extra life
constexpr double kSoftPeak = 0.8 * kLevel;    // warning, bonus sounds
constexpr double kMusicPeak = 0.31 * kLevel;  // each of the two layers

// A note list: start and length in seconds (or beats for the music), pitch.
struct N {
    double at, len, midi;
};

std::vector<int16_t> Sequence(double seconds, const std::vector<N>& notes, const Voice& v, double peak) {
    std::vector<double> buf = Buffer(seconds);
    for (const N& n : notes) Note(buf, false, n.at, n.len, Midi(n.midi), Midi(n.midi), 1.0, v);
    return ToPcm(FadeTail(buf), peak);
}

std::vector<int16_t> Glide(double seconds, double f0, double f1, const Voice& v, double peak) {
    std::vector<double> buf = Buffer(seconds);
    Note(buf, false, 0.0, seconds - v.release, f0, f1, 1.0, v);
    return ToPcm(FadeTail(buf), peak);
}

// ------------------------------------------------------------- music
constexpr int kBeat = 14700;  // samples: 90 beats a minute
constexpr int kBeats = 32;    // eight bars of four
constexpr double kBeatSec = kBeat / kRate;

struct Chord {
    int bass;
    int pad[4];
};
// Am9, Fmaj7, Cmaj7, G, Am9, Fmaj7, Dm7, Esus4
const Chord kChords[8] = {
    {45, {57, 60, 64, 71}}, {41, {53, 57, 60, 64}}, {48, {55, 59, 60, 64}}, {43, {55, 59, 62, 0}},
    {45, {57, 60, 64, 67}}, {41, {53, 57, 60, 64}}, {38, {53, 57, 60, 62}}, {40, {52, 57, 59, 0}},
};

std::vector<int16_t> MusicBed() {
    std::vector<double> buf(size_t(kBeat) * kBeats, 0.0);
    Voice bass{Wave::Soft, 0.02, 0.9, 0.25};
    Voice pad{Wave::Triangle, 0.5, 0.0, 0.9, 0.004, 4.5};
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = kChords[bar];
        double at = bar * 4 * kBeatSec;
        Note(buf, true, at, 1.7 * kBeatSec, Midi(c.bass), Midi(c.bass), 0.55, bass);
        Note(buf, true, at + 2 * kBeatSec, 1.2 * kBeatSec, Midi(c.bass + 7), Midi(c.bass + 7), 0.4, bass);
        Note(buf, true, at + 3.5 * kBeatSec, 0.4 * kBeatSec, Midi(c.bass + 12), Midi(c.bass + 12), 0.25, bass);
        for (int p : c.pad)
            if (p) Note(buf, true, at, 3.4 * kBeatSec, Midi(p), Midi(p), 0.12, pad);
    }
    return ToPcm(buf, kMusicPeak);
}

std::vector<int16_t> MusicMelody() {
    // A minor pentatonic, with one B leading back to the top. Beats, MIDI.
    const N tune[] = {
        {0, 1.5, 76},   {1.5, 0.5, 74}, {2, 1, 72},     {3, 1, 69},                   // Am
        {4, 1.5, 72},   {5.5, 0.5, 74}, {6, 2, 76},                                   // F
        {8, 1, 79},     {9, 1, 76},     {10, 1, 74},    {11, 1, 72},                  // C
        {12, 3, 74},                                                                  // G
        {16, 1, 76},    {17, 1, 79},    {18, 1.5, 81},  {19.5, 0.5, 79},              // Am
        {20, 1, 76},    {21, 1, 74},    {22, 2, 72},                                  // F
        {24, 1, 74},    {25, 1, 72},    {26, 1, 69},    {27, 1, 72},                  // Dm7
        {28, 2, 76},    {30, 0.5, 74},  {30.5, 0.5, 72}, {31, 1, 71},                 // Esus4
    };
    std::vector<double> buf(size_t(kBeat) * kBeats, 0.0);
    Voice lead{Wave::Soft, 0.012, 0.7, 0.12, 0.003, 5.0};
    for (const N& n : tune) {
        double f = Midi(n.midi);
        Note(buf, true, n.at * kBeatSec, n.len * kBeatSec * 0.9, f, f, 0.5, lead);
        // a soft echo three quarters of a beat later
        Note(buf, true, (n.at + 0.75) * kBeatSec, n.len * kBeatSec * 0.6, f, f, 0.16, lead);
    }
    return ToPcm(buf, kMusicPeak);
}

}  // namespace

void MakeSounds(AssetSet& out) {
    Voice blip{Wave::Triangle, 0.003, 0.03, 0.01};
    out.AddFile("reg_pill.wav", EncodeWav(Sequence(0.09, {{0.0, 0.035, 79}, {0.04, 0.035, 86}}, blip, kEffectPeak)));

    Voice chime{Wave::Soft, 0.004, 0.12, 0.04};
    out.AddFile("super_pill.wav", EncodeWav(Sequence(0.5, {{0.0, 0.09, 72}, {0.08, 0.09, 76}, {0.16, 0.09, 79}, {0.24, 0.2, 84}}, chime, kEffectPeak)));

    {  // warning: a wavering two-tone siren, fading over two seconds
        std::vector<double> buf = Buffer(2.0);
        Voice siren{Wave::Soft, 0.02, 0.0, 0.3};
        for (int k = 0; k < 8; ++k) {
            double at = k * 0.25, amp = 1.0 - k * 0.08;
            Note(buf, false, at, 0.11, Midi(81), Midi(84), amp, siren);
            Note(buf, false, at + 0.125, 0.11, Midi(84), Midi(81), amp, siren);
        }
        out.AddFile("super_warning.wav", EncodeWav(ToPcm(FadeTail(buf), kSoftPeak)));
    }

    Voice bell{Wave::Soft, 0.005, 0.35, 0.25};
    out.AddFile("winlevel.wav", EncodeWav(Sequence(2.1, {{0.0, 0.15, 72}, {0.15, 0.15, 76}, {0.3, 0.15, 79}, {0.45, 0.3, 84},
                                                         {0.8, 0.15, 79}, {0.95, 0.15, 84}, {1.1, 0.6, 88}, {1.1, 0.6, 81}},
                                                        bell, kEffectPeak)));

    {  // the creature fades: a falling, wobbling wail and two low thumps
        std::vector<double> buf = Buffer(2.0);
        Voice wail{Wave::Soft, 0.01, 0.9, 0.2, 0.03, 7.0};
        Note(buf, false, 0.0, 1.3, 880, 140, 1.0, wail);
        Voice thump{Wave::Sine, 0.004, 0.12, 0.05};
        Note(buf, false, 1.4, 0.15, 110, 60, 0.9, thump);
        Note(buf, false, 1.65, 0.2, 98, 50, 0.9, thump);
        out.AddFile("player_die.wav", EncodeWav(ToPcm(FadeTail(buf), kEffectPeak)));
    }

    Voice shimmer{Wave::Sine, 0.05, 0.0, 0.12, 0.06, 18.0};
    out.AddFile("materialize.wav", EncodeWav(Glide(0.55, 220, 880, shimmer, kGhostPeak)));

    Voice zap{Wave::Square, 0.003, 0.15, 0.05};
    out.AddFile("ghost_die.wav", EncodeWav(Glide(0.4, 1400, 180, zap, kGhostPeak)));

    out.AddFile("1up.wav", EncodeWav(Sequence(0.7, {{0.0, 0.08, 79}, {0.09, 0.08, 84}, {0.18, 0.08, 88}, {0.27, 0.3, 91}}, chime, kEffectPeak)));

    Voice sparkle{Wave::Sine, 0.002, 0.06, 0.05};
    out.AddFile("bonus_start.wav", EncodeWav(Sequence(0.45, {{0.0, 0.05, 93}, {0.06, 0.05, 96}, {0.12, 0.05, 91}, {0.18, 0.05, 98}, {0.24, 0.1, 100}}, sparkle, kSoftPeak)));

    out.AddFile("bonus_end.wav", EncodeWav(Sequence(0.4, {{0.0, 0.12, 76}, {0.14, 0.18, 69}}, chime, kSoftPeak)));

    Voice chirp{Wave::Triangle, 0.003, 0.08, 0.04};
    out.AddFile("bonus_eat.wav", EncodeWav(Glide(0.25, 620, 1500, chirp, kSoftPeak)));

    out.AddFile("music1.wav", EncodeWav(MusicBed()));
    out.AddFile("music2.wav", EncodeWav(MusicMelody()));
}
