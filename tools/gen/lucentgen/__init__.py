"""lucentgen: builds the demo game's pictures, sounds and music from the sources in demo/."""
