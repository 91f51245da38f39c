#!/usr/bin/env python3
"""Writes the two sounds of automatic processing: a rising chime for success and a low buzz for
failure, 16-bit mono WAV at 22,050 Hz, into autoprog/sounds/. Run it and commit what it writes."""
import math
import os
import struct
import wave

RATE = 22050
FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "autoprog", "sounds")


def envelope(i, count, attack=0.01, release=0.08):
    t = i / RATE
    left = (count - i) / RATE
    return min(1.0, t / attack, left / release)


def chime():
    """Three rising bell-like notes (C6, E6, G6), each with a quick decay."""
    samples = []
    for frequency in (1046.5, 1318.5, 1568.0):
        count = int(RATE * 0.13)
        for i in range(count):
            decay = math.exp(-6.0 * i / count)
            value = math.sin(2 * math.pi * frequency * i / RATE) + 0.3 * math.sin(4 * math.pi * frequency * i / RATE)
            samples.append(0.45 * decay * envelope(i, count, release=0.02) * value)
    return samples


def buzz():
    """A low, rough square-ish tone for half a second."""
    count = int(RATE * 0.5)
    samples = []
    for i in range(count):
        phase = 150.0 * i / RATE
        value = sum(math.sin(2 * math.pi * k * phase) / k for k in (1, 3, 5, 7))
        samples.append(0.35 * envelope(i, count) * value)
    return samples


def write(name, samples):
    with wave.open(os.path.join(FOLDER, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


if __name__ == "__main__":
    os.makedirs(FOLDER, exist_ok=True)
    write("success.wav", chime())
    write("failure.wav", buzz())
