"""Noise-based sounds: the rain loops, the story's sound effects and ambience loops.

Loops are shaped in the frequency domain over their whole length, so the end meets the start
without a seam. Rain loops: rainNN.ogg (centre), rainNNL.ogg and rainNNR.ogg (the sides, their
own noise); NN 01..05 are the outdoor levels 0..4, 06..10 the same levels heard indoors.
"""
import math

import numpy as np

from .files import write_ogg

RATE = 44100


def _shaped_noise(rng, seconds, low, high, tilt):
    """Seamless noise with energy between low and high Hz, falling by `tilt` dB per octave."""
    n = int(seconds * RATE)
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1.0 / RATE)
    f = np.maximum(freqs, 1.0)
    shape = (f / 1000.0) ** (-tilt / 6.02)
    shape *= 1.0 / (1.0 + (low / f) ** 4) / (1.0 + (f / high) ** 4)
    out = np.fft.irfft(spectrum * shape, n)
    return out / (np.max(np.abs(out)) or 1.0)


def _place(out, sound, start):
    """Adds sound at start, wrapping around the end of a loop."""
    n = len(out)
    end = start + len(sound)
    if end <= n:
        out[start:end] += sound
    else:
        out[start:] += sound[:n - start]
        out[:end - n] += sound[n - start:]


def _drop(rng, f):
    t = np.arange(int(0.08 * RATE)) / RATE
    sweep = f * (1 + 1.2 * (1 - np.exp(-t / 0.015)))
    return np.sin(2 * math.pi * np.cumsum(sweep) / RATE) * np.exp(-t / 0.02)


def rain(level, indoor, rng, seconds=4.0):
    power = (level + 1) / 5.0
    high = 2500 if indoor else 6000 + 6000 * power
    hiss = _shaped_noise(rng, seconds, 150 if indoor else 400, high, 1.5 if indoor else 0.5)
    out = hiss * (0.25 + 0.55 * power)
    for _ in range(int((40 + 260 * power) * seconds)):
        f = rng.uniform(900, 3500) if not indoor else rng.uniform(400, 1200)
        _place(out, _drop(rng, f) * rng.uniform(0.05, 0.25) * (0.5 if indoor else 1.0),
               int(rng.integers(len(out))))
    if indoor:  # drips on the window sill
        for _ in range(int(3 * seconds)):
            _place(out, _drop(rng, rng.uniform(600, 900)) * 0.5, int(rng.integers(len(out))))
    return out / (np.max(np.abs(out)) or 1.0) * (0.35 + 0.45 * power) * (0.6 if indoor else 1.0)


def wind(rng, seconds=6.0):
    n = int(seconds * RATE)
    base = _shaped_noise(rng, seconds, 80, 900, 3.0)
    t = np.arange(n) / RATE
    # Gusts: slow swells that complete whole cycles in the loop.
    swell = 0.55 + 0.3 * np.sin(2 * math.pi * 2 * t / seconds) + 0.15 * np.sin(2 * math.pi * 5 * t / seconds + 1)
    return base * swell * 0.8


def crowd(rng, seconds=6.0):
    n = int(seconds * RATE)
    out = _shaped_noise(rng, seconds, 250, 1800, 2.0) * 0.25
    for _ in range(int(18 * seconds)):  # voices rising and falling in the murmur
        length = int(rng.uniform(0.3, 0.9) * RATE)
        env = np.sin(np.linspace(0, math.pi, length)) ** 2
        f = rng.uniform(140, 320)
        t = np.arange(length) / RATE
        vowel = np.sin(2 * math.pi * f * t) + 0.5 * np.sin(2 * math.pi * 2.02 * f * t) + 0.2 * np.sin(2 * math.pi * 3 * f * t)
        _place(out, vowel * env * rng.uniform(0.02, 0.06), int(rng.integers(n)))
    return out / (np.max(np.abs(out)) or 1.0) * 0.6


def thunder(rng):
    seconds = 3.0
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    rumble = _shaped_noise(rng, seconds, 25, 400, 4.0)
    crack = _shaped_noise(rng, seconds, 300, 5000, 0.0) * np.exp(-t / 0.08)
    env = (1 - np.exp(-t / 0.02)) * np.exp(-t / 0.9) * (1 + 0.4 * np.sin(2 * math.pi * 1.7 * t))
    out = rumble * env + crack * 0.5
    return out / (np.max(np.abs(out)) or 1.0) * 0.85


def footsteps(rng):
    out = np.zeros(int(2.0 * RATE))
    for k in range(4):
        step = _shaped_noise(rng, 0.12, 80, 1500, 2.0) * np.exp(-np.arange(int(0.12 * RATE)) / RATE / 0.03)
        _place(out, step * (0.8 if k % 2 else 1.0), int((0.1 + 0.45 * k) * RATE))
    return out / (np.max(np.abs(out)) or 1.0) * 0.7


def door(rng):
    """Two knocks and the latch."""
    out = np.zeros(int(1.2 * RATE))
    t = np.arange(int(0.15 * RATE)) / RATE
    knock = (np.sin(2 * math.pi * 180 * t) + 0.5 * np.sin(2 * math.pi * 410 * t)) * np.exp(-t / 0.03)
    knock += _shaped_noise(rng, 0.15, 200, 3000, 1.0) * np.exp(-t / 0.008) * 0.5
    _place(out, knock, int(0.05 * RATE))
    _place(out, knock * 0.9, int(0.3 * RATE))
    t = np.arange(int(0.05 * RATE)) / RATE
    latch = np.sin(2 * math.pi * 2400 * t) * np.exp(-t / 0.006) * 0.5
    _place(out, latch, int(0.8 * RATE))
    return out / (np.max(np.abs(out)) or 1.0) * 0.8


def generate(demo_dir, out_dir, tool=""):
    for level in range(5):
        for indoor in (False, True):
            number = level + 1 + (5 if indoor else 0)
            for side in ("", "L", "R"):
                rng = np.random.default_rng(number * 10 + " LR".index(side or " "))
                write_ogg(f"{out_dir}/Game/rain{number:02d}{side}.ogg", rain(level, indoor, rng), RATE, quality=2)
    effects = {"se001": door, "se002": footsteps, "se004": thunder, "se101": wind, "se102": crowd}
    for name, make in effects.items():
        write_ogg(f"{out_dir}/EvSE/{name}.ogg", make(np.random.default_rng(int(name[2:]))), RATE, quality=3)
