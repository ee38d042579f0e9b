#!/usr/bin/env python3
"""Writes the launcher's two sounds, Pinball.wav and slingshot.wav, beside this script.

Pinball.wav: a rising three-note chime, like a machine's start-up bells.
slingshot.wav: the short knock of a slingshot kicker.
Both are 22050 Hz, 16-bit mono, well under 100 KB. Run it again after a change.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    with wave.open(os.path.join(HERE, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(32000 * 0.8 * s / peak)) for s in samples))


def bell(freq, seconds, decay):
    out = []
    for i in range(int(RATE * seconds)):
        t = i / RATE
        env = math.exp(-t * decay) * min(1.0, t * 400)
        # A bell: the fundamental with two inharmonic partials.
        out.append(env * (math.sin(2 * math.pi * freq * t)
                          + 0.5 * math.sin(2 * math.pi * freq * 2.76 * t)
                          + 0.25 * math.sin(2 * math.pi * freq * 5.4 * t)))
    return out


def mix(parts, seconds):
    out = [0.0] * int(RATE * seconds)
    for start, samples in parts:
        offset = int(RATE * start)
        for i, s in enumerate(samples):
            if offset + i < len(out):
                out[offset + i] += s
    return out


def pinball():
    notes = [(0.00, 659.25), (0.14, 783.99), (0.28, 1046.50)]
    return mix([(start, bell(freq, 0.7, 6.0)) for start, freq in notes], 0.95)


def slingshot():
    rng = random.Random(7)
    out = []
    for i in range(int(RATE * 0.16)):
        t = i / RATE
        thump = math.sin(2 * math.pi * (180 - 500 * t) * t) * math.exp(-t * 35)
        click = rng.uniform(-1, 1) * math.exp(-t * 120)
        out.append(0.8 * thump + 0.6 * click)
    return out


if __name__ == "__main__":
    write("Pinball.wav", pinball())
    write("slingshot.wav", slingshot())
