"""A small additive synthesiser: renders note lists (notes.py) to sample arrays.

Each voice turns (frequency, length in seconds, velocity) into a mono array; parts are panned and
mixed, a reverb made by convolving with a decaying noise tail is added, and the result is scaled
to a peak level. Loops ("loop=yes") wrap the reverb tail around to the start so they repeat
without a seam. Everything is seeded, so the same note list always gives the same samples.
"""
import math

import numpy as np

from .notes import frequency

RATE = 44100


def _t(seconds):
    return np.arange(int(round(seconds * RATE)), dtype=np.float32) / np.float32(RATE)


def _envelope(n, attack, decay_time, release=0.02):
    """Attack ramp, exponential decay (time constant decay_time), short release at the end."""
    t = np.arange(n) / RATE
    env = np.exp(-t / decay_time) if decay_time > 0 else np.ones(n)
    if attack > 0:
        env *= np.clip(t / attack, 0.0, 1.0)
    r = min(n, int(release * RATE))
    if r > 0:
        env[-r:] *= np.linspace(1.0, 0.0, r)
    return env


def _partials(f, t, ratios, amps, decays, attack=0.004):
    out = np.zeros_like(t)
    for ratio, amp, decay in zip(ratios, amps, decays):
        if f * ratio > RATE / 2.2:
            continue
        out += amp * np.sin(2 * math.pi * f * ratio * t) * np.exp(-t / decay)
    return out * np.clip(t / attack, 0, 1)


def bell(f, length, vel, rng):
    t = _t(max(length, 1.6))
    tone = _partials(f, t, [1.0, 2.0, 2.76, 4.07, 5.4], [1.0, 0.35, 0.28, 0.12, 0.08],
                     [0.9, 0.5, 0.35, 0.2, 0.12])
    return tone * _envelope(len(t), 0.0, 0.0, 0.05)


def keys(f, length, vel, rng):
    t = _t(length + 0.6)
    harmonics = range(1, 9)
    tone = _partials(f, t, list(harmonics), [1.0 / k ** 1.4 for k in harmonics],
                     [1.2 / (1 + 0.5 * k) for k in harmonics], attack=0.006)
    return tone * np.clip((length + 0.6 - t) / 0.25, 0, 1)


def pluck(f, length, vel, rng):
    t = _t(max(length, 0.5) + 0.4)
    harmonics = range(1, 10)
    return _partials(f, t, list(harmonics), [1.0 / k ** 1.1 for k in harmonics],
                     [0.5 / k ** 0.7 for k in harmonics], attack=0.002)


_PAD_TABLE = 4096


def _periodic(f, t, harmonics):
    """sum of a * sin(2 pi k f t + p) over (k, a, p), read from a one-period table: the same
    wave as the sum of sines, for a fraction of their cost."""
    x = np.arange(_PAD_TABLE) / _PAD_TABLE
    table = sum(a * np.sin(2 * math.pi * k * x + p) for k, a, p in harmonics)
    table = np.append(table, table[0])
    pos = np.mod(f * t, 1.0) * _PAD_TABLE
    i = pos.astype(np.int64)
    frac = pos - i
    return table[i] * (1 - frac) + table[i + 1] * frac


def pad(f, length, vel, rng):
    t = _t(length + 0.8)
    out = np.zeros_like(t)
    for detune, phase in ((0.997, 0.0), (1.0, 1.3), (1.003, 2.1)):
        harmonics = [(k, 1.0 / k ** 1.6, phase * k) for k in range(1, 7) if f * k <= RATE / 2.5]
        out += _periodic(f * detune, t, harmonics)
    swell = np.clip(t / 0.5, 0, 1) * np.clip((length + 0.8 - t) / 0.8, 0, 1)
    return out * swell / 3.0


def bass(f, length, vel, rng):
    t = _t(length + 0.2)
    tone = np.sin(2 * math.pi * f * t) + 0.35 * np.sin(4 * math.pi * f * t) * np.exp(-t / 0.3)
    env = np.clip(t / 0.01, 0, 1) * np.exp(-t / 1.4) * np.clip((length + 0.2 - t) / 0.15, 0, 1)
    return tone * env


def buzz(f, length, vel, rng):
    """A soft square-ish tone for warnings."""
    t = _t(length + 0.05)
    tone = sum(np.sin(2 * math.pi * f * k * t) / k for k in (1, 3, 5, 7) if f * k < RATE / 2.5)
    return tone * _envelope(len(t), 0.005, 0.35, 0.04)


def drop(f, length, vel, rng):
    """A water drop: a sine whose pitch jumps upward as the bubble closes."""
    t = _t(max(length, 0.18))
    sweep = f * (1.0 + 1.4 * (1.0 - np.exp(-t / 0.02)))
    phase = 2 * math.pi * np.cumsum(sweep) / RATE
    return np.sin(phase) * np.exp(-t / 0.045) * np.clip(t / 0.001, 0, 1)


def tick(f, length, vel, rng):
    """A tiny click: a few cycles of a sine with a touch of noise."""
    t = _t(0.06)
    tone = np.sin(2 * math.pi * f * t) * np.exp(-t / 0.008)
    noise = rng.uniform(-1, 1, len(t)) * np.exp(-t / 0.002) * 0.3
    return tone + noise


def wood(f, length, vel, rng):
    t = _t(0.25)
    return _partials(f, t, [1.0, 2.52, 4.1], [1.0, 0.4, 0.15], [0.06, 0.03, 0.015], attack=0.001)


def shaker(f, length, vel, rng):
    t = _t(min(length, 0.12) + 0.02)
    noise = rng.uniform(-1, 1, len(t))
    noise = np.diff(noise, prepend=0.0)  # tilt towards the highs
    return noise * np.exp(-t / 0.03) * 0.5


VOICES = {"bell": bell, "keys": keys, "pluck": pluck, "pad": pad, "bass": bass, "buzz": buzz,
          "drop": drop, "tick": tick, "wood": wood, "shaker": shaker}


def render_part(part, seconds_per_beat, total, rng):
    voice_name = part.options.get("voice", "keys")
    if voice_name not in VOICES:
        raise ValueError(f"unknown voice {voice_name!r} in part {part.name!r}")
    voice = VOICES[voice_name]
    octave = int(part.options.get("octave", "0"))
    out = np.zeros(total)
    rendered = {}  # the same note played again sounds the same: render it once
    for event in part.events:
        start = int(round(float(event.start) * seconds_per_beat * RATE))
        length = float(event.length) * seconds_per_beat
        for midi in event.pitches:
            key = (midi, length, event.velocity, len(event.pitches))
            if key not in rendered:
                sound = voice(frequency(midi + 12 * octave), length, event.velocity, rng)
                rendered[key] = sound * event.velocity / max(1, len(event.pitches)) ** 0.5
            sound = rendered[key]
            end = start + len(sound)
            if end <= total:
                out[start:end] += sound
            else:  # wraps: the piece is a loop or has a tail; the caller decides
                out[start:total] += sound[:total - start]
                overflow = sound[total - start:]
                out[:len(overflow)] += overflow[:total]
    return out


def _reverb_tail(seconds, rng, channels):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    tails = []
    for _ in range(channels):
        noise = rng.standard_normal(n)
        # Brighter at first, darker later: a moving average widens with time (cheap low-pass).
        smooth = np.convolve(noise, np.ones(6) / 6, mode="same")
        mix = np.exp(-t / 0.25)
        tails.append((noise * mix + smooth * (1 - mix)) * np.exp(-t / (seconds / 5.0)))
    return tails


def _fast_size(m):
    """The least 2^a 3^b 5^c at or above m: sizes the FFT does fastest."""
    best = 1 << (m - 1).bit_length()
    p5 = 1
    while p5 < best:
        p35 = p5
        while p35 < best:
            size = p35
            while size < m:
                size *= 2
            best = min(best, size)
            p35 *= 3
        p5 *= 5
    return best


def _convolve(signal, tail, circular):
    if circular:
        folded = np.zeros(len(signal))
        for i in range(0, len(tail), len(signal)):
            chunk = tail[i:i + len(signal)]
            folded[:len(chunk)] += chunk
        # The circular convolution is the linear one with its end wrapped onto its start; done
        # at a size of small factors, since a track's own length can be a slow size for the FFT.
        n = len(signal)
        fft_size = _fast_size(2 * n - 1)
        linear = np.fft.irfft(np.fft.rfft(signal, fft_size) * np.fft.rfft(folded, fft_size), fft_size)
        wrapped = linear[:n].copy()
        wrapped[:n - 1] += linear[n:2 * n - 1]
        return wrapped
    size = len(signal) + len(tail) - 1
    fft_size = _fast_size(size)
    spectrum = np.fft.rfft(signal, fft_size) * np.fft.rfft(tail, fft_size)
    return np.fft.irfft(spectrum, fft_size)[:size]


def _trim_silence(mix, floor=0.01):
    """Drops the inaudible end (below floor of the peak), so a short sound is short."""
    level = np.abs(mix) if mix.ndim == 1 else np.max(np.abs(mix), axis=1)
    loud = np.nonzero(level > floor * (float(level.max()) or 1.0))[0]
    end = min(len(mix), (int(loud[-1]) if len(loud) else 0) + int(0.02 * RATE))
    return mix[:max(end, 1)]


def render(piece, seed):
    """Samples of a piece: (n,) for a sound, (n, 2) for a track, scaled to the piece's peak."""
    rng = np.random.default_rng(seed)
    bpm = float(piece.option("bpm", "120"))
    spb = 60.0 / bpm
    loop = piece.option("loop", "no") == "yes"
    beats = max(float(p.beats) for p in piece.parts)
    tail = 0.0 if loop else float(piece.option("tail", "0.6"))
    total = int(round((beats * spb + tail) * RATE))
    stereo = piece.kind == "track"
    mix = np.zeros((total, 2)) if stereo else np.zeros(total)
    for part in piece.parts:
        voice_out = render_part(part, spb, total, rng) * float(part.options.get("gain", "1"))
        if stereo:
            pan = float(part.options.get("pan", "0"))
            angle = (pan + 1.0) * math.pi / 4.0
            mix[:, 0] += voice_out * math.cos(angle)
            mix[:, 1] += voice_out * math.sin(angle)
        else:
            mix += voice_out
    wet = float(piece.option("reverb", "0"))
    if wet > 0:
        tails = _reverb_tail(float(piece.option("room", "1.8")), rng, 2 if stereo else 1)
        scale = wet / math.sqrt(np.sum(tails[0] ** 2))
        if stereo:
            for ch in range(2):
                mix[:, ch] += _convolve(mix[:, ch], tails[ch], loop)[:total] * scale
        else:
            mix += _convolve(mix, tails[0], loop)[:total] * scale
    if not loop:
        mix = _trim_silence(mix)
        fade = min(len(mix), int(0.01 * RATE))
        ramp = np.linspace(1.0, 0.0, fade)
        mix[-fade:] = (mix[-fade:].T * ramp).T
    peak = float(np.max(np.abs(mix))) or 1.0
    return mix * (float(piece.option("peak", "0.8")) / peak)
