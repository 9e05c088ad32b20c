"""Runs Debian's ImageMagick 6 and knows where the assets go."""

import pathlib
import subprocess

# Debian's own binary: a look-alike earlier on PATH must not change the pictures.
CONVERT = "/usr/bin/convert"

ASSETS = pathlib.Path(__file__).resolve().parents[2] / "assets"

# Without these, PNG files carry the time they were made and differ at every run.
PNG_STABLE = ["-strip", "-define", "png:exclude-chunks=date,time"]


def convert(*args) -> None:
    subprocess.run([CONVERT, *map(str, args)], check=True)


def asset(relative: str) -> pathlib.Path:
    path = ASSETS / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    return path
