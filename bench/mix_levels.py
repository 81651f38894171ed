#!/usr/bin/env python3
"""Clipped samples and mix levels of long scripted games.

    bench/mix_levels.py BUILD_DIR OUT_DIR      # plays the golden runs, then measures
    bench/mix_levels.py --measure OUT_DIR      # measures runs recorded before

Plays the four long games of scripts/golden_runs.py (random steering, pauses,
deaths, name entries) through vornix-headless --audio and counts, in the
mixed output, the samples at full scale (32767 or -32768: where the mixer's
clamp acted), the seconds that hold one, and the peak. From the sound files
of the run's data/ it gives the music-to-effects level: the RMS of the two
music layers mixed against the mean RMS of the effects, in dB.
"""
import array
import math
import os
import subprocess
import sys
import wave


def samples(path):
    with wave.open(path) as w:
        a = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        a.byteswap()
    return a


def rms_db(a):
    return 20 * math.log10(max(1e-9, math.sqrt(sum(x * x for x in a) / len(a)) / 32767))


def measure(out):
    runs = sorted(d for d in os.listdir(out) if d.startswith("run"))
    total = clipped = seconds = 0
    peak = 0
    for run in runs:
        a = samples(os.path.join(out, run, "audio.wav"))
        hits = [i for i, s in enumerate(a) if s >= 32767 or s <= -32768]
        secs = len({i // 22050 for i in hits})
        p = max(abs(s) for s in a)
        print("%s: %.0f s, %d samples at full scale in %d seconds, peak %d (%.1f dBFS)"
              % (run, len(a) / 22050, len(hits), secs, p, 20 * math.log10(max(p, 1) / 32767)))
        total += len(a)
        clipped += len(hits)
        seconds += secs
        peak = max(peak, p)
    print("all: %.0f s, %d samples at full scale in %d seconds, peak %d (%.1f dBFS)"
          % (total / 22050, clipped, seconds, peak, 20 * math.log10(max(peak, 1) / 32767)))
    data = os.path.join(out, runs[0], "data")
    m1, m2 = samples(os.path.join(data, "music1.wav")), samples(os.path.join(data, "music2.wav"))
    music = array.array("i", (x + y for x, y in zip(m1, m2)))
    effects = ["materialize", "super_warning", "ghost_die", "player_die", "reg_pill", "super_pill", "winlevel", "1up",
               "bonus_start", "bonus_end", "bonus_eat"]
    effect_db = sum(rms_db(samples(os.path.join(data, e + ".wav"))) for e in effects) / len(effects)
    print("music %.1f dBFS RMS, effects %.1f dBFS RMS (mean of the eleven), music to effects %+.1f dB"
          % (rms_db(music), effect_db, rms_db(music) - effect_db))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--measure":
        measure(sys.argv[2])
        return
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([sys.executable, os.path.join(here, "..", "scripts", "golden_runs.py"), sys.argv[1], sys.argv[2]],
                   check=True, stdout=subprocess.DEVNULL)
    measure(sys.argv[2])


if __name__ == "__main__":
    main()
