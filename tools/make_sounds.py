#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Synthesises the game's sound clips into assets/sounds/ (mono, 16-bit, 22050 Hz).

    tools/make_sounds.py            write every clip into assets/sounds/
    tools/make_sounds.py OUTDIR     write them somewhere else

Standard library only, and seeded, so the same files come out every time.
Loops (the engine, the wind and the two music loops) end exactly where they start.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(buf, samples, start, wrap=False):
    """Adds `samples` into `buf` from `start`; with `wrap`, what runs past the end
    comes round to the beginning (tails of a loop's last notes)."""
    n = len(buf)
    for i, v in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += v


def envelope(i, n, attack, release):
    """Linear attack, exponential-ish release; `attack` and `release` in samples."""
    a = min(1.0, i / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / release) if release > 0 else 1.0
    return a * r * r


def tone(freq, seconds, shape="sine", attack=0.005, release=0.05, decay=0.0, vibrato=0.0):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + vibrato * math.sin(2 * math.pi * 5.5 * t))
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "soft_square":  # odd harmonics only, rounded
            v = sum(math.sin(2 * math.pi * p * k) / k for k in (1, 3, 5, 7)) * 0.9
        elif shape == "soft_saw":
            v = sum(math.sin(2 * math.pi * p * k) / k for k in range(1, 7)) * 0.6
        elif shape == "triangle":
            v = 4.0 * abs(p - 0.5) - 1.0
        else:
            raise ValueError(shape)
        g = envelope(i, n, attack * RATE, release * RATE)
        if decay > 0:
            g *= math.exp(-t / decay)
        out.append(v * g)
    return out


def noise(seconds, rng, attack=0.002, release=0.05, decay=0.0, lowpass=1.0):
    """White noise through a one-pole low-pass (`lowpass` 0..1, 1 = open)."""
    n = int(seconds * RATE)
    out = []
    y = 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        y += lowpass * (x - y)
        g = envelope(i, n, attack * RATE, release * RATE)
        if decay > 0:
            g *= math.exp(-(i / RATE) / decay)
        out.append(y * g)
    return out


def normalise(buf, peak):
    top = max(1e-9, max(abs(v) for v in buf))
    return [v * peak / top for v in buf]


def write(path, buf):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(
            struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in buf)
        w.writeframes(frames)


def note(name):
    """'C5', 'F#4', 'Bb3' -> frequency in Hz."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semis = names[name[0]]
    rest = name[1:]
    if rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12)


# --- the clips -----------------------------------------------------------------

def click():
    buf = tone(1900, 0.045, "sine", attack=0.001, release=0.02, decay=0.012)
    rng = random.Random(1)
    mix_into(buf, [v * 0.25 for v in noise(0.01, rng, lowpass=0.6)], 0)
    return normalise(buf, 0.8)


def coin():
    buf = silence(0.42)
    mix_into(buf, tone(note("B5"), 0.08, "soft_square", release=0.01), 0)
    mix_into(buf, tone(note("E6"), 0.34, "soft_square", release=0.2, decay=0.12),
             int(0.075 * RATE))
    return normalise(buf, 0.85)


def star():
    buf = silence(0.9)
    for k, n in enumerate(("C6", "E6", "G6", "C7")):
        mix_into(buf, tone(note(n), 0.45, "sine", release=0.3, decay=0.2, vibrato=0.004),
                 int(k * 0.07 * RATE))
        mix_into(buf, [v * 0.3 for v in tone(note(n) * 2, 0.3, "sine", release=0.2, decay=0.1)],
                 int(k * 0.07 * RATE))
    return normalise(buf, 0.85)


def jingle():
    """The finish fanfare: a rising arpeggio into a held major chord."""
    buf = silence(1.8)
    beat = 0.11
    for k, n in enumerate(("C5", "E5", "G5", "C6", "E6")):
        mix_into(buf, tone(note(n), 0.22, "soft_square", release=0.1, decay=0.25),
                 int(k * beat * RATE))
    start = int(5 * beat * RATE)
    for n in ("C5", "E5", "G5", "C6"):
        mix_into(buf, [v * 0.6 for v in tone(note(n), 1.1, "soft_saw", attack=0.01, release=0.6,
                                             vibrato=0.003)], start)
    mix_into(buf, [v * 0.8 for v in tone(note("C3"), 1.1, "triangle", release=0.6)], start)
    return normalise(buf, 0.85)


def nitro():
    """A whoosh: noise swept open and shut, over a low rumble."""
    rng = random.Random(7)
    n = int(1.1 * RATE)
    buf = []
    y = 0.0
    for i in range(n):
        t = i / n
        cutoff = 0.05 + 0.5 * math.sin(math.pi * min(1.0, t * 1.4)) ** 2
        y += cutoff * (rng.uniform(-1.0, 1.0) - y)
        buf.append(y * envelope(i, n, 0.02 * RATE, 0.4 * RATE))
    mix_into(buf, [v * 0.5 for v in tone(55, 1.1, "soft_saw", attack=0.02, release=0.5)], 0)
    return normalise(buf, 0.85)


def engine_note(seed, base, fire, harmonics, lope=0, grit=0.5, lowpass=0.15, punch=2):
    """One second of engine at idle pitch; the game raises the pitch with speed
    (each car's idlePitch..maxPitch). `base` Hz and its `harmonics` give the
    timbre, `fire` Hz the cylinders' pulse (`punch` sharpens it), `lope` Hz an
    uneven idle, `grit` the noise of the intake. Every part repeats a whole
    number of times in the second, so the loop is seamless."""
    n = RATE
    rng = random.Random(seed)
    fade = int(0.05 * RATE)
    hiss = noise((n + fade) / RATE, rng, attack=0.0, release=0.0, lowpass=lowpass)
    # The noise made past the end fades into the start, so the noise loops too.
    for i in range(fade):
        w = i / fade
        hiss[i] = hiss[i] * w + hiss[n + i] * (1.0 - w)
    buf = []
    for i in range(n):
        t = i / RATE
        pulse = 0.55 + 0.45 * max(0.0, math.sin(2 * math.pi * fire * t)) ** punch
        if lope:
            pulse *= 0.8 + 0.2 * math.sin(2 * math.pi * lope * t)
        body = sum(w * math.sin(2 * math.pi * base * (k + 1) * t) for k, w in enumerate(harmonics))
        buf.append((body + hiss[i] * grit) * pulse)
    return normalise(buf, 0.7)


# One engine per body shape: the pitch ranges the cars play them over are in
# their prefabs (idlePitch, maxPitch), low and narrow for the big engines.
ENGINES = {
    # A buzzy small four.
    "hatchback": dict(seed=3, base=80, fire=40, harmonics=[0.5, 0.45, 0.3, 0.2, 0.1], grit=0.35, lowpass=0.25),
    # Smooth and quiet.
    "saloon": dict(seed=4, base=64, fire=32, harmonics=[0.7, 0.3, 0.12, 0.05], grit=0.25, lowpass=0.12),
    # A lumpy V8 rumble.
    "muscle": dict(seed=5, base=42, fire=21, harmonics=[0.7, 0.55, 0.4, 0.25, 0.15, 0.1], lope=7, grit=0.6,
                   lowpass=0.1, punch=4),
    # A high, bright scream.
    "sports": dict(seed=6, base=110, fire=55, harmonics=[0.5, 0.5, 0.35, 0.3, 0.2, 0.15, 0.1], grit=0.3,
                   lowpass=0.35),
    # Diesel clatter.
    "pickup": dict(seed=8, base=45, fire=15, harmonics=[0.6, 0.4, 0.2], grit=0.8, lowpass=0.45, punch=6),
    # A rasping air-cooled flat engine: odd harmonics only.
    "buggy": dict(seed=9, base=90, fire=45, harmonics=[0.6, 0, 0.35, 0, 0.2, 0, 0.12], grit=0.45, lowpass=0.5),
    # A deep, even six.
    "suv": dict(seed=10, base=54, fire=27, harmonics=[0.7, 0.4, 0.2, 0.1], grit=0.3, lowpass=0.1, punch=3),
}


def music_loop():
    """Four bars at 128 beats a minute: C - G - Am - F, with drums, bass, pads and a hook."""
    bpm = 128.0
    beat = 60.0 / bpm
    bars = 4
    buf = silence(bars * 4 * beat)
    rng = random.Random(11)
    chords = [("C3", ["C4", "E4", "G4"]), ("G2", ["B3", "D4", "G4"]),
              ("A2", ["A3", "C4", "E4"]), ("F2", ["A3", "C4", "F4"])]
    hook = ["E5", "G5", "C6", "G5", "D5", "G5", "B5", "G5",
            "C5", "E5", "A5", "E5", "C5", "F5", "A5", "C6"]
    at = lambda beats: int(round(beats * beat * RATE))
    kick = [math.sin(2 * math.pi * (110 * math.exp(-i / (0.03 * RATE))) * i / RATE) *
            math.exp(-i / (0.09 * RATE)) for i in range(int(0.25 * RATE))]
    for bar, (bass, pad) in enumerate(chords):
        b0 = bar * 4
        for q in range(4):  # kick on every beat, a hat between
            mix_into(buf, [v * 0.9 for v in kick], at(b0 + q), wrap=True)
            mix_into(buf, [v * 0.18 for v in noise(0.05, rng, lowpass=0.9, decay=0.012)],
                     at(b0 + q + 0.5), wrap=True)
        for e in range(8):  # bass in eighths, octave jump on the off-beats
            f = note(bass) * (2 if e % 2 else 1)
            mix_into(buf, [v * 0.35 for v in tone(f, beat * 0.45, "soft_square", release=0.04)],
                     at(b0 + e * 0.5), wrap=True)
        for n in pad:  # the chord held under the bar
            mix_into(buf, [v * 0.12 for v in tone(note(n), beat * 4, "soft_saw", attack=0.04,
                                                  release=0.3, vibrato=0.002)],
                     at(b0), wrap=True)
        for k in range(4):  # the hook: one note a beat
            mix_into(buf, [v * 0.22 for v in tone(note(hook[bar * 4 + k]), beat * 0.9, "triangle",
                                                  release=0.25, decay=0.35)],
                     at(b0 + k), wrap=True)
    return normalise(buf, 0.75)


# --- the driving effects and the menu music ----------------------------------------

def checkpoint_chime():
    """Two bell notes a fifth apart, with a soft octave shimmer."""
    buf = silence(0.75)
    for k, n in enumerate(("A5", "E6")):
        at = int(k * 0.09 * RATE)
        mix_into(buf, tone(note(n), 0.6, "sine", attack=0.002, release=0.35, decay=0.22), at)
        mix_into(buf, [v * 0.35 for v in tone(note(n) * 2.01, 0.4, "sine", attack=0.002, release=0.25,
                                              decay=0.1)], at)
    return normalise(buf, 0.8)


def land_thump():
    """A landing: a low thud falling in pitch, with a short burst of grit."""
    n = int(0.4 * RATE)
    buf = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += (38.0 + 70.0 * math.exp(-t / 0.04)) / RATE
        buf.append(math.sin(2 * math.pi * phase) * math.exp(-t / 0.1))
    rng = random.Random(17)
    mix_into(buf, [v * 0.45 for v in noise(0.12, rng, lowpass=0.2, decay=0.03)], 0)
    return normalise(buf, 0.85)


def scrape():
    """Metal on road: bright noise with a rough, fluttering edge."""
    rng = random.Random(23)
    n = int(0.45 * RATE)
    grit = noise(0.45, rng, attack=0.003, release=0.15, lowpass=0.55)
    buf = []
    for i in range(n):
        t = i / RATE
        flutter = 0.6 + 0.4 * math.sin(2 * math.pi * 37 * t) * math.sin(2 * math.pi * 11 * t)
        ring = math.sin(2 * math.pi * 2300 * t) * 0.12 * math.exp(-t / 0.12)
        buf.append(grit[i] * flutter + ring)
    return normalise(buf, 0.8)


def wind_loop():
    """Two seconds of rushing air; the game turns it up and its pitch with speed.
    Noise made past the end fades into the start, so the loop is seamless."""
    n = 2 * RATE
    rng = random.Random(29)
    fade = int(0.25 * RATE)
    low = noise((n + fade) / RATE, rng, attack=0.0, release=0.0, lowpass=0.04)
    high = noise((n + fade) / RATE, rng, attack=0.0, release=0.0, lowpass=0.3)
    for part in (low, high):
        for i in range(fade):
            w = i / fade
            part[i] = part[i] * w + part[n + i] * (1.0 - w)
    buf = []
    for i in range(n):
        t = i / RATE
        gust = 0.75 + 0.25 * math.sin(2 * math.pi * 0.5 * t)  # one gust a loop
        buf.append((low[i] * 2.5 + high[i] * 0.25 * gust) * gust)
    return normalise(buf, 0.7)


def menu_music():
    """The menus' own loop, calmer than the driving music: four bars at 96 beats
    a minute, Am - F - C - G, plucked arpeggios over a soft pad and a light beat."""
    bpm = 96.0
    beat = 60.0 / bpm
    bars = 4
    buf = silence(bars * 4 * beat)
    rng = random.Random(31)
    chords = [("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]),
              ("C3", ["C4", "E4", "G4"]), ("G2", ["G3", "B3", "D4"])]
    at = lambda beats: int(round(beats * beat * RATE))
    kick = [math.sin(2 * math.pi * (90 * math.exp(-i / (0.04 * RATE))) * i / RATE) *
            math.exp(-i / (0.12 * RATE)) for i in range(int(0.3 * RATE))]
    for bar, (bass, pad) in enumerate(chords):
        b0 = bar * 4
        for q in (0, 2.5):  # a kick on one and the and of three
            mix_into(buf, [v * 0.6 for v in kick], at(b0 + q), wrap=True)
        for q in (1, 3):  # a soft shaker on two and four
            mix_into(buf, [v * 0.12 for v in noise(0.08, rng, lowpass=0.7, decay=0.02)],
                     at(b0 + q), wrap=True)
        mix_into(buf, [v * 0.3 for v in tone(note(bass), beat * 3.8, "triangle", attack=0.01,
                                             release=0.4)], at(b0), wrap=True)
        for n in pad:
            mix_into(buf, [v * 0.08 for v in tone(note(n), beat * 4, "sine", attack=0.3,
                                                  release=0.6, vibrato=0.003)],
                     at(b0), wrap=True)
        arp = pad + [pad[1]]
        for e in range(8):  # the arpeggio in eighths, an octave up
            f = note(arp[e % 4]) * 2
            mix_into(buf, [v * 0.2 for v in tone(f, beat * 0.7, "soft_square", attack=0.002,
                                                 release=0.3, decay=0.18)],
                     at(b0 + e * 0.5), wrap=True)
    return normalise(buf, 0.72)


CLIPS = {
    "click.wav": click,
    "coin.wav": coin,
    "star.wav": star,
    "jingle.wav": jingle,
    "nitro.wav": nitro,
    "music_loop.wav": music_loop,
    "checkpoint.wav": checkpoint_chime,
    "land.wav": land_thump,
    "scrape.wav": scrape,
    "wind_loop.wav": wind_loop,
    "menu_music.wav": menu_music,
}
CLIPS.update({f"engine_{shape}.wav": (lambda p=params: engine_note(**p)) for shape, params in ENGINES.items()})


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in CLIPS.items():
        path = os.path.join(out, name)
        write(path, make())
        print(f"{path}: {os.path.getsize(path) // 1024} KB")


if __name__ == "__main__":
    main()
