"""The logo of the login screen's black title band and the seal of the lobby's room card,
each also twice as large ("@2x") for screens of two device pixels a pixel."""

import pathlib
import tempfile

from magick import PNG_STABLE, asset, convert

SCALE = 4  # drawn larger and averaged down
LOGO_H = 64  # the title band shows the logo 64 pixels high
SEAL = 40  # the room card shows the seal 40 by 40

GOLD = "#d9b26a"
CREAM = "#f6ecd8"
VERMILION = "#b5372a"


def emblem(out: pathlib.Path, scale: int) -> None:
    """A round piece of board with a black and a white stone, filling a 64 pixel square."""
    s = LOGO_H * scale * SCALE
    c = s / 2 - 0.5
    r = s * 0.45
    p = r * 0.48  # grid pitch
    draw = [f"fill '#e3b26e' stroke '{GOLD}' stroke-width {s * 0.025}",
            f"circle {c},{c} {c},{c - r}", f"stroke '#2a1a0c' stroke-width {s * 0.012}"]
    for k in (-1, 0, 1):
        half = (r * r - (k * p) ** 2) ** 0.5 * 0.92
        draw += [f"line {c + k * p},{c - half} {c + k * p},{c + half}",
                 f"line {c - half},{c + k * p} {c + half},{c + k * p}"]
    stone = p * 0.47
    draw += [f"stroke none fill '#141416' circle {c},{c} {c},{c - stone}",
             f"stroke '#8c8a84' stroke-width {s * 0.006} fill '#f4f2ea'",
             f"circle {c + p},{c - p} {c + p},{c - p - stone}",
             f"stroke none fill '#141416' circle {c - p},{c + p} {c - p},{c + p - stone}"]
    convert("-size", f"{s}x{s}", "xc:none", "-draw", " ".join(draw),
            "-filter", "Box", "-resize", f"{LOGO_H * scale}x{LOGO_H * scale}", out)


def suffix(scale: int) -> str:
    return "" if scale == 1 else f"@{scale}x"


def logo(tmp: pathlib.Path, scale: int) -> None:
    mark = tmp / "emblem.png"
    emblem(mark, scale)
    title, sub = tmp / "title.png", tmp / "sub.png"
    convert("-background", "none", "-fill", "white", "-font", "Noto-Sans-CJK-JP-Bold",
            "-pointsize", str(30 * scale), "label:コルヴァン", "-trim", "+repage", title)
    convert("-background", "none", "-fill", GOLD, "-font", "Noto-Sans-CJK-JP",
            "-pointsize", str(12 * scale), "-kerning", str(3 * scale), "label:KORVANE 対局", "-trim", "+repage", sub)
    words = tmp / "words.png"
    height = LOGO_H * scale
    convert("-background", "none", title, "(", "-size", f"1x{7 * scale}", "xc:none", ")", sub,
            "-gravity", "west", "-append", "-gravity", "center", "-extent", f"0x{height}", words)
    convert("-background", "none", mark, "(", "-size", f"{12 * scale}x{height}", "xc:none", ")", words,
            "(", "-size", f"{6 * scale}x{height}", "xc:none", ")", "+append", *PNG_STABLE,
            f"PNG32:{asset(f'img/korvane_logo{suffix(scale)}.png')}")


def seal(scale: int) -> None:
    """A vermilion seal with the character for Go, in the manner of a hanko."""
    side = SEAL * scale
    s = side * SCALE
    inset = s * 0.09
    convert("-size", f"{s}x{s}", f"xc:{VERMILION}",
            "-fill", "none", "-stroke", CREAM, "-strokewidth", str(s * 0.035),
            "-draw", f"rectangle {inset},{inset} {s - 1 - inset},{s - 1 - inset}",
            "-stroke", "none", "-fill", CREAM, "-font", "Noto-Sans-CJK-JP-Bold",
            "-pointsize", str(s * 0.6), "-gravity", "center", "-annotate", f"+0+{-s * 0.02}", "碁",
            "-filter", "Box", "-resize", f"{side}x{side}!", *PNG_STABLE,
            f"PNG32:{asset(f'img/korvane_seal{suffix(scale)}.png')}")


def main() -> None:
    for scale in (1, 2):
        with tempfile.TemporaryDirectory() as folder:
            logo(pathlib.Path(folder), scale)
        seal(scale)


if __name__ == "__main__":
    main()
