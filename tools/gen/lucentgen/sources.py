"""Reading the demo game's text sources (INI files with the texts and colours pictures show)."""
import configparser
import os

from . import art


class SourceError(Exception):
    """A mistake in the demo game's sources, reported as a message rather than a traceback."""


def load_ini(demo_dir, relative):
    parser = configparser.ConfigParser(interpolation=None, inline_comment_prefixes=None)
    parser.optionxform = str  # keys are file names: keep their case
    path = os.path.join(demo_dir, relative)
    with open(path, encoding="utf-8") as handle:
        parser.read_file(handle)
    return parser


class Theme:
    """The game's colours (r, g, b) and texts."""

    def __init__(self, demo_dir):
        colours = load_ini(demo_dir, "art/theme.ini")["colours"]
        self.colours = {name: art.hex_rgb(value) for name, value in colours.items()}
        self.texts = load_ini(demo_dir, "art/texts.ini")

    def __getattr__(self, name):
        colours = self.__dict__.get("colours", {})
        if name in colours:
            return colours[name]
        raise AttributeError(name)

    def text(self, section, key):
        return self.texts[section][key]
