"""Writers for the file formats the engine reads: BMP (8-bit grey and 24-bit), PNG, WAV, Ogg.

Every writer produces the same bytes for the same input, so the demo data is reproducible.
"""
import os
import struct
import subprocess
import tempfile

import numpy as np
from PIL import Image


def ensure_dir(path):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)


def _bmp_headers(width, height, bits, palette_entries, row_bytes):
    """File header (14 bytes) and the 40-byte info header; pixels follow the palette directly."""
    data_offset = 14 + 40 + 4 * palette_entries
    file_size = data_offset + row_bytes * height
    file_header = struct.pack("<2sIHHI", b"BM", file_size, 0, 0, data_offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0,
                              row_bytes * height, 2835, 2835, palette_entries, 0)
    return file_header + info_header


def _bottom_up_rows(pixels, row_bytes):
    """Rows last-to-first, each padded with zeros to row_bytes."""
    height = pixels.shape[0]
    flat = pixels.reshape(height, -1)
    padded = np.zeros((height, row_bytes), dtype=np.uint8)
    padded[:, :flat.shape[1]] = flat
    return padded[::-1].tobytes()


def write_bmp_grey(path, grey):
    """8-bit palette BMP whose 256 palette entries are the greys 0..255 (the engine's mask format)."""
    grey = np.ascontiguousarray(grey, dtype=np.uint8)
    height, width = grey.shape
    row_bytes = (width + 3) & ~3
    palette = b"".join(struct.pack("<BBBB", v, v, v, 0) for v in range(256))
    ensure_dir(path)
    with open(path, "wb") as out:
        out.write(_bmp_headers(width, height, 8, 256, row_bytes))
        out.write(palette)
        out.write(_bottom_up_rows(grey, row_bytes))


def write_bmp_rgb(path, image):
    """24-bit BMP (blue, green, red per pixel, bottom-up rows padded to 4 bytes)."""
    rgb = np.asarray(image.convert("RGB"), dtype=np.uint8)
    height, width, _ = rgb.shape
    row_bytes = (width * 3 + 3) & ~3
    bgr = np.ascontiguousarray(rgb[:, :, ::-1])
    ensure_dir(path)
    with open(path, "wb") as out:
        out.write(_bmp_headers(width, height, 24, 0, row_bytes))
        out.write(_bottom_up_rows(bgr, row_bytes))


def write_png(path, image):
    """PNG as RGB or RGBA at 8 bits per channel (the engine refuses grey PNGs)."""
    if image.mode not in ("RGB", "RGBA"):
        image = image.convert("RGBA" if "A" in image.mode else "RGB")
    ensure_dir(path)
    image.save(path, "PNG", compress_level=6)


def write_wav(path, samples, rate):
    """16-bit PCM WAVE; samples is float in [-1, 1], shape (n,) mono or (n, 2) stereo."""
    data = np.asarray(samples, dtype=np.float64)
    channels = 1 if data.ndim == 1 else data.shape[1]
    pcm = np.clip(np.round(data * 32767.0), -32768, 32767).astype("<i2").tobytes()
    ensure_dir(path)
    with open(path, "wb") as out:
        out.write(struct.pack("<4sI4s", b"RIFF", 36 + len(pcm), b"WAVE"))
        out.write(struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, channels, rate,
                              rate * channels * 2, channels * 2, 16))
        out.write(struct.pack("<4sI", b"data", len(pcm)))
        out.write(pcm)


def write_ogg(path, samples, rate, quality=4):
    """Ogg Vorbis through oggenc, with a fixed stream serial so the bytes are reproducible."""
    ensure_dir(path)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, samples, rate)
        subprocess.run(["oggenc", "--quiet", "--quality", str(quality), "--serial", "20250",
                        "--output", path, wav], check=True)


# Frame kinds of an animation table.
ANM_HOLD, ANM_NEXT, ANM_RANDOM, ANM_RESTART, ANM_NEXT_SEQUENCE = 0, 1, 2, 3, 4


def write_anm(path, block_count, sequences):
    """Animation table: magic 0x0100, cell count, entry count, 16 sequence lengths, then the
    entries (kind, cell, duration in animation steps) of sequence 0, 1, ... in order."""
    if len(sequences) > 16:
        raise ValueError("an animation table holds at most 16 sequences")
    entries = [entry for sequence in sequences for entry in sequence]
    lengths = [len(s) for s in sequences] + [0] * (16 - len(sequences))
    ensure_dir(path)
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0x0100, block_count, len(entries)))
        out.write(struct.pack("<16H", *lengths))
        for kind, cell, duration in entries:
            out.write(struct.pack("<BBH", kind, cell, duration))
