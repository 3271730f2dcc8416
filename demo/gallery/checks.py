"""Checks of the gallery's frames: every screen shows something, differs from the screen before it,
looks like its small reference picture, and holds what identifies it, checked by pixels.

References are the frames scaled down to REF_SIZE; drawing is deterministic, so a frame differs
from its reference only when the art or the drawing changed. After a deliberate change,
`make gallery-references` writes them again."""
from pathlib import Path

from PIL import Image, ImageChops, ImageStat

REF_SIZE = (128, 72)
# Mean difference per colour channel (0-255) allowed against a reference: small enough that a
# screen drawn black, a missing window or a moved panel fails, large enough for a changed glyph.
REF_TOLERANCE = 6.0
LEAST_COLOURS = 8

# Boxes of the 1280 x 720 picture (left, top, right, bottom).
MESSAGE_TEXT = (200, 515, 1080, 680)
NOVEL_TEXT = (100, 60, 1180, 660)
STAFF = (267, 452, 1280, 720)
STAGE = (0, 0, 1280, 450)
SCORE = (20, 530, 240, 580)
SAVE_THUMB_ROW3 = (572, 238, 628, 264)


def bright_pixels(image, box, least=200):
    """Pixels in box whose every channel is at least `least`: white or nearly white text."""
    area = image.crop(box).convert("RGB")
    return sum(1 for r, g, b in area.getdata() if r >= least and g >= least and b >= least)


def colours(image, box=None):
    area = (image.crop(box) if box else image).convert("RGB")
    found = area.getcolors(maxcolors=1 << 24)
    return len(found) if found else 0


def differs(a, b, box):
    return ImageChops.difference(a.crop(box).convert("RGB"), b.crop(box).convert("RGB")).getbbox() is not None


# What identifies a screen: (kind, box, value). "text": at least `value` bright pixels in the box;
# "busy": at least `value` colours in it; "moves": it differs from the same box of shot `value`.
PROBES = {
    "story-reveal": [("text", MESSAGE_TEXT, 40)],
    "story-page": [("text", MESSAGE_TEXT, 300), ("moves", MESSAGE_TEXT, "story-reveal")],
    "novel-page": [("text", NOVEL_TEXT, 600)],
    "music-play": [("busy", STAFF, 64), ("busy", STAGE, 64)],
    "music-play-next": [("moves", STAFF, "music-play")],
    "music-hit": [("moves", SCORE, "music-start")],
    "save-thumbnails": [("busy", SAVE_THUMB_ROW3, 32)],
}


def probe(frames, name, image, kind, box, value):
    if kind == "text":
        found = bright_pixels(image, box)
        return None if found >= value else "%s: %d text pixels in %s, fewer than %d" % (name, found, box, value)
    if kind == "busy":
        found = colours(image, box)
        return None if found >= value else "%s: %d colours in %s, fewer than %d" % (name, found, box, value)
    if kind == "moves":
        other = frames / (value + ".png")
        if not other.exists():
            return "%s: %s is missing to compare with" % (name, value)
        with Image.open(other) as o:
            return None if differs(image, o, box) else "%s: %s is the same as in %s" % (name, box, value)
    return "%s: unknown probe %s" % (name, kind)


def small(image):
    return image.convert("RGB").resize(REF_SIZE, Image.BOX)


def check_frames(frames, shots, refs):
    problems = []
    previous = None
    for shot in shots:
        path = frames / (shot.name + ".png")
        if not path.exists():
            problems.append("%s: no frame was captured (play %s, frame %d)" % (shot.name, shot.play, shot.frame))
            previous = None
            continue
        image = Image.open(path).convert("RGB")
        if colours(image) < LEAST_COLOURS:
            problems.append("%s: the frame is blank or one colour" % shot.name)
        if previous is not None and not differs(image, previous, (0, 0, 1280, 720)):
            problems.append("%s: the same picture as the screen before it" % shot.name)
        for kind, box, value in PROBES.get(shot.name, []):
            problem = probe(frames, shot.name, image, kind, box, value)
            if problem:
                problems.append(problem)
        ref = refs / (shot.name + ".png")
        if not ref.exists():
            problems.append("%s: no reference picture %s (make gallery-references)" % (shot.name, ref))
        else:
            with Image.open(ref) as r:
                diff = ImageStat.Stat(ImageChops.difference(small(image), r.convert("RGB"))).mean
            if max(diff) > REF_TOLERANCE:
                problems.append("%s: differs from its reference by %.1f (at most %.1f)" % (shot.name, max(diff),
                                                                                          REF_TOLERANCE))
        previous = image
    return problems


def update_references(frames, shots, refs):
    refs.mkdir(parents=True, exist_ok=True)
    problems = []
    for shot in shots:
        path = frames / (shot.name + ".png")
        if path.exists():
            small(Image.open(path)).save(refs / (shot.name + ".png"), optimize=True)
        else:
            problems.append("%s: no frame was captured, no reference written" % shot.name)
    return problems
