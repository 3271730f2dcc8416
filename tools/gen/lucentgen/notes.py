"""Reader for note lists: the text form in which the demo game's sounds and music are written.

A file holds pieces. A piece starts with `sound NAME` (mono) or `track NAME` (stereo) followed by
options `key=value`; its parts start with `part NAME options`. Indented lines below hold the notes:

    track Track14 bpm=80 reverb=0.3
    part lead voice=bell gain=0.5 pan=0.2
        | E5 1.5 G5 1/2 A5 2 | r 4 |
        [ C4+E4+G4 4 ]x2

Tokens come in pairs, a pitch then a duration in beats (`1/2` and `1.5` work): a pitch is a note
name with octave (`C4`, `F#5`, `Bb3`), several joined by `+` for a chord, or `r` for a rest; an
optional `:velocity` (0..1) follows the pitch. `|` marks bars and is ignored; `[ ... ]xN` repeats.
A `#` starting a word begins a comment.
A part with `pattern=1,3,2,3 step=1/2` plays each chord as an arpeggio over those chord tones.
Notes written right under a piece's header form one part with the header's options.
"""
import re
from fractions import Fraction

from .sources import SourceError

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
PITCH_RE = re.compile(r"^([A-G])([#b]?)(-?\d)$")
COMMENT_RE = re.compile(r"(^|\s)#.*$")  # a comment is a '#' at the start of a word (F#4 is a note)


class NoteListError(SourceError):
    pass


def midi_number(name):
    m = PITCH_RE.match(name)
    if not m:
        raise NoteListError(f"not a pitch: {name!r}")
    letter, accidental, octave = m.groups()
    shift = {"#": 1, "b": -1, "": 0}[accidental]
    return 12 * (int(octave) + 1) + NOTE_INDEX[letter] + shift


def frequency(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


class Event:
    """One note or chord: start and length in beats, MIDI pitches, velocity 0..1."""

    def __init__(self, start, length, pitches, velocity):
        self.start, self.length, self.pitches, self.velocity = start, length, pitches, velocity


class Part:
    def __init__(self, name, options):
        self.name, self.options, self.tokens, self.events = name, options, [], []


class Piece:
    def __init__(self, kind, name, options):
        self.kind, self.name, self.options, self.parts = kind, name, options, []

    def option(self, key, default):
        return self.options.get(key, default)


def _options(words, where):
    options = {}
    for word in words:
        if "=" not in word:
            raise NoteListError(f"{where}: expected key=value, got {word!r}")
        key, value = word.split("=", 1)
        options[key] = value
    return options


def _duration(token, where):
    try:
        value = Fraction(token)
    except (ValueError, ZeroDivisionError):
        raise NoteListError(f"{where}: not a duration: {token!r}") from None
    if value <= 0:
        raise NoteListError(f"{where}: duration must be positive: {token!r}")
    return value


def _expand(tokens, where):
    """Resolves `[ ... ]xN` repeats and drops bar lines."""
    out, stack = [], [[]]
    for token in tokens:
        if token == "|":
            continue
        if token == "[":
            stack.append([])
        elif re.fullmatch(r"\]x\d+", token):
            if len(stack) == 1:
                raise NoteListError(f"{where}: ']' without '['")
            body = stack.pop()
            stack[-1].extend(body * int(token[2:]))
        else:
            stack[-1].append(token)
    if len(stack) != 1:
        raise NoteListError(f"{where}: '[' without ']'")
    out = stack[0]
    return out


def _events(part, where):
    tokens = _expand(part.tokens, where)
    if len(tokens) % 2:
        raise NoteListError(f"{where}: part {part.name!r} ends with a pitch and no duration")
    pattern = [int(i) - 1 for i in part.options["pattern"].split(",")] if "pattern" in part.options else None
    step = Fraction(part.options.get("step", "1/2"))
    beat, events = Fraction(0), []
    for pitch_token, length_token in zip(tokens[0::2], tokens[1::2]):
        length = _duration(length_token, where)
        velocity = 1.0
        if ":" in pitch_token:
            pitch_token, vel = pitch_token.split(":", 1)
            velocity = float(vel)
        if pitch_token != "r":
            try:
                pitches = [midi_number(p) for p in pitch_token.split("+")]
            except NoteListError as error:
                raise NoteListError(f"{where}: {error}") from None
            if pattern is None:
                events.append(Event(beat, length, pitches, velocity))
            else:
                at, i = Fraction(0), 0
                while at < length:
                    index = pattern[i % len(pattern)] % len(pitches)
                    events.append(Event(beat + at, min(step, length - at), [pitches[index]], velocity))
                    at += step
                    i += 1
        beat += length
    part.events = events
    part.beats = beat


def parse(text, source="notes"):
    pieces = []
    for number, raw in enumerate(text.splitlines(), start=1):
        where = f"{source}:{number}"
        line = COMMENT_RE.sub("", raw).rstrip()
        if not line.strip():
            continue
        words = line.split()
        if not raw[0].isspace():
            if words[0] in ("sound", "track"):
                if len(words) < 2:
                    raise NoteListError(f"{where}: {words[0]} needs a name")
                pieces.append(Piece(words[0], words[1], _options(words[2:], where)))
            elif words[0] == "part":
                if not pieces or len(words) < 2:
                    raise NoteListError(f"{where}: 'part NAME' must follow a sound or track")
                pieces[-1].parts.append(Part(words[1], _options(words[2:], where)))
            else:
                raise NoteListError(f"{where}: expected 'sound', 'track' or 'part', got {words[0]!r}")
            continue
        if not pieces:
            raise NoteListError(f"{where}: notes before any sound or track")
        piece = pieces[-1]
        if not piece.parts:
            piece.parts.append(Part("main", dict(piece.options)))
        piece.parts[-1].tokens.extend(words)
    for piece in pieces:
        if not piece.parts:
            raise NoteListError(f"{source}: {piece.name} has no notes")
        for part in piece.parts:
            _events(part, f"{source}: {piece.name}/{part.name}")
    return pieces


def parse_file(path):
    with open(path, encoding="utf-8") as handle:
        return parse(handle.read(), path)
