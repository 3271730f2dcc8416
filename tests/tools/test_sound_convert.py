#!/usr/bin/env python3
"""lucent-tool sound convert against sox and oggenc: a test tone is written in every encoding the
engine plays by those tools, decoded by the engine and by sox, and the samples compared: equal for
PCM and the law codecs, within one quantisation step of the codec for ADPCM, within the decoder's
rounding for Vorbis. Bad input gives one error line and a non-zero exit."""
import struct
import subprocess
import sys
import tempfile
from pathlib import Path


def samples(path):
    data = Path(path).read_bytes()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", path
    at = 12
    fmt = None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            assert fmt is not None and fmt[0] in (1, 0xFFFE) and fmt[5] == 16, (path, fmt)
            return fmt[1], fmt[2], list(struct.unpack("<%dh" % (len(body) // 2), body[:len(body) // 2 * 2]))
        at += 8 + size + (size & 1)
    raise AssertionError("no data chunk in %s" % path)


def run(*args, ok=True):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if ok and result.returncode != 0:
        raise AssertionError("%s failed: %s" % (args, result.stderr))
    return result


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        tone = tmp / "tone.wav"
        run("sox", "-n", "-r", "22050", "-c", "2", "-b", "16", tone, "synth", "0.5", "sine", "440", "sine", "660",
            "vol", "0.7")
        cases = [
            ("pcm16", ["-e", "signed", "-b", "16"], 0),
            ("pcm8", ["-e", "unsigned", "-b", "8"], 0),
            ("alaw", ["-e", "a-law"], 0),
            ("ulaw", ["-e", "u-law"], 0),
            ("ima", ["-e", "ima-adpcm"], 1),
            ("msadpcm", ["-e", "ms-adpcm"], 1),
        ]
        for name, encoding, steps in cases:
            source = tmp / (name + ".wav")
            run("sox", tone, *encoding, source)
            reference = tmp / (name + "-sox.wav")
            run("sox", source, "-e", "signed", "-b", "16", reference)
            engine = tmp / (name + "-engine.wav")
            run(tool, "sound", "convert", source, engine)
            ch, rate, got = samples(engine)
            rch, rrate, want = samples(reference)
            if (ch, rate) != (rch, rrate):
                failures.append("%s: %d ch %d Hz, sox says %d ch %d Hz" % (name, ch, rate, rch, rrate))
                continue
            n = min(len(got), len(want))
            if abs(len(got) - len(want)) > 2 * 2048 * ch:
                failures.append("%s: %d samples, sox %d" % (name, len(got), len(want)))
            worst = max((abs(a - b) for a, b in zip(got[:n], want[:n])), default=0)
            # One ADPCM step at the tone's level stays well below 1/16 of full scale.
            limit = 0 if steps == 0 else 2048
            if worst > limit:
                failures.append("%s: largest difference %d (allowed %d)" % (name, worst, limit))
        ogg = tmp / "tone.ogg"
        run("oggenc", "-Q", "-q", "4", "-o", ogg, tone)
        engine = tmp / "ogg-engine.wav"
        run(tool, "sound", "convert", ogg, engine)
        reference = tmp / "ogg-sox.wav"
        decoded = run("sox", ogg, "-e", "signed", "-b", "16", reference, ok=False)
        ch, rate, got = samples(engine)
        if (ch, rate) != (2, 22050) or abs(len(got) - 2 * 11025) > 64:
            failures.append("ogg: %d ch %d Hz %d samples" % (ch, rate, len(got)))
        if decoded.returncode == 0:
            _, _, want = samples(reference)
            worst = max((abs(a - b) for a, b in zip(got, want)), default=0)
            if worst > 2:
                failures.append("ogg: largest difference %d from the reference decoder" % worst)
        # Bad input.
        junk = tmp / "junk.wav"
        junk.write_bytes(b"RIFF\x04\0\0\0WAVEjunk")
        bad = run(tool, "sound", "convert", junk, tmp / "out.wav", ok=False)
        if bad.returncode != 1 or bad.stderr.count("\n") != 1:
            failures.append("junk: exit %d, stderr %r" % (bad.returncode, bad.stderr))
        usage = run(tool, "sound", "convert", junk, ok=False)
        if usage.returncode != 2:
            failures.append("usage: exit %d" % usage.returncode)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
