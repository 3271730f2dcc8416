#!/usr/bin/python3
"""Contact sheets for looking at generated data by eye (not part of the build).

  preview.py masks STAGE_DIR OUT.png   each mask, and the wipe it makes at four moments
  preview.py cells PICTURE.png OUT.png a picture on a checkerboard, enlarged, to check transparency
  preview.py ripple STAGE_DIR PICTURE OUT.png   the water transition over a picture, four steps
"""
import glob
import os
import sys

import numpy as np
from PIL import Image, ImageDraw


def _load_mask(path):
    return np.asarray(Image.open(path).convert("L"), dtype=np.int32)


def wipe_weight(mask, level):
    """Weight of the new screen, as the engine's mask wipe computes it (0..255)."""
    v = np.minimum(255, mask + level)
    return np.where(v < 240, 0, (v - 240) * 17)


def masks_sheet(stage, out):
    paths = sorted(glob.glob(os.path.join(stage, "*", "Game", "FadeMask*.bmp")))
    thumb_w, thumb_h = 160, 90
    levels = [64, 128, 192, 240]
    sheet = Image.new("RGB", ((thumb_w + 6) * (1 + len(levels)), (thumb_h + 18) * len(paths)), "white")
    draw = ImageDraw.Draw(sheet)
    old = np.array([40, 50, 110], dtype=np.float64)
    new = np.array([250, 210, 150], dtype=np.float64)
    for row, path in enumerate(paths):
        mask = _load_mask(path)
        y = row * (thumb_h + 18)
        draw.text((2, y), os.path.basename(path), fill="black")
        small = Image.fromarray(mask.astype(np.uint8), "L").resize((thumb_w, thumb_h))
        sheet.paste(small.convert("RGB"), (0, y + 14))
        for col, level in enumerate(levels, start=1):
            w = wipe_weight(mask, level)[..., None] / 255.0
            pic = (old * (1 - w) + new * w).astype(np.uint8)
            sheet.paste(Image.fromarray(pic, "RGB").resize((thumb_w, thumb_h)), (col * (thumb_w + 6), y + 14))
    sheet.save(out)


def ripple(stage, picture, out):
    """The water transition at steps 8, 16, 24 and 31, computed as the engine does."""
    game = glob.glob(os.path.join(stage, "*", "Game"))
    def table(name):
        for g in game:
            path = os.path.join(g, name)
            if os.path.exists(path):
                return open(path, "rb").read()
        raise SystemExit(f"{name} not generated")
    dist = np.frombuffer(table("WaterDistTbl.bin"), dtype="<u2").reshape(360, 640).astype(np.int64)
    wave = np.frombuffer(table("WaterSinTbl.bin"), dtype=np.uint8).astype(np.int64)
    multi = np.frombuffer(table("WaterMultiTbl.bin"), dtype=np.uint8).astype(np.int64)
    src = np.asarray(Image.open(picture).convert("RGB"))
    i = np.arange(720)[:, None]
    j = np.arange(1280)[None, :]
    r = np.where(i <= 359, 359 - i, i - 360)
    c = np.where(j <= 639, 639 - j, j - 640)
    frames = []
    for k in (8, 16, 24, 31):
        s = wave[(8 * k + 4 * dist[r, c]) & 255]
        d = multi[min(k, 31) * 255 + s] - 127
        frames.append(src[np.clip(i + d, 0, 719), np.clip(j + d, 0, 1279)])
    top = np.hstack(frames[:2])
    bottom = np.hstack(frames[2:])
    Image.fromarray(np.vstack([top, bottom])).resize((1280, 720)).save(out)


def cells_sheet(picture, out, scale=4):
    img = Image.open(picture).convert("RGBA")
    w, h = img.size
    board = Image.new("RGBA", (w, h))
    px = board.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = (200, 200, 200, 255) if ((x // 8 + y // 8) % 2) else (120, 120, 120, 255)
    board.alpha_composite(img)
    board.resize((w * scale, h * scale), Image.NEAREST).save(out)


if __name__ == "__main__":
    if sys.argv[1:2] == ["ripple"] and len(sys.argv) == 5:
        ripple(*sys.argv[2:])
    elif len(sys.argv) == 4:
        {"masks": masks_sheet, "cells": cells_sheet}[sys.argv[1]](sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
