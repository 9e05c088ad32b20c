"""Board pictures of every size step and colour, and the four colour tiles.

Each colour gets one wood texture at the largest size (straight kaya-like grain, gently
lit from the upper left); every step scales it down and draws its own grid on it.
"""

import pathlib
import tempfile

from board_steps import STAR_POINTS, STEPS
from magick import asset, convert

# Mean wood colours of the board colours 1 to 4: deep amber, golden, light and pale wood.
# They match the plain tiles the settings screen shows when a picture cannot be loaded.
WOODS = [(0xE0, 0xA9, 0x6D), (0xE8, 0xB8, 0x77), (0xEF, 0xCB, 0x95), (0xF3, 0xDE, 0xB3)]

INK = "rgb(28,18,10)"
JPEG = ["-strip", "-quality", "84", "-sampling-factor", "2x2", "-interlace", "none"]
TILE_W, TILE_H = 52, 100
SUPER = 4


def rgb(colour, factor: float) -> str:
    return "rgb({},{},{})".format(*(min(255, round(c * factor)) for c in colour))


def noise(tmp: pathlib.Path, name: str, seed: int, cells: str, size: str) -> pathlib.Path:
    """Smooth grey noise: random cells blown up to the full size."""
    out = tmp / f"{name}.png"
    convert("-size", cells, "xc:", "-seed", seed, "+noise", "Random", "-channel", "G", "-separate",
            "+channel", "-filter", "Cubic", "-resize", f"{size}!", out)
    return out


def wood(tmp: pathlib.Path, colour, seed: int) -> pathlib.Path:
    big = STEPS[-1]
    w, h = big.width, big.height
    size = f"{w}x{h}"
    fine = noise(tmp, "fine", seed, f"{w // 2}x{h // 40}", size)
    growth = noise(tmp, "growth", seed + 1, f"{w // 3}x1", size)
    bands = noise(tmp, "bands", seed + 2, f"{w // 24}x1", size)
    broad = noise(tmp, "broad", seed + 3, "5x1", size)
    blotch = noise(tmp, "blotch", seed + 4, "6x6", size)
    bend = noise(tmp, "bend", seed + 5, "3x4", size)
    # Sparse late-wood lines, the thin darker streaks of a straight-grained board.
    streaks = tmp / "streaks.png"
    convert("-size", f"{w}x1", "xc:", "-seed", seed + 6, "+noise", "Random", "-channel", "G",
            "-separate", "+channel", "-threshold", "93%", "-negate", "-blur", "0x0.6",
            "-scale", f"{size}!", streaks)
    grain = tmp / "grain.png"
    convert(growth, bands, broad, fine, "-poly", "0.30,1 0.30,1 0.18,1 0.22,1", "-auto-level",
            streaks, "-compose", "multiply", "-define", "compose:args=", "-composite",
            bend, "-virtual-pixel", "mirror", "-compose", "displace",
            "-set", "option:compose:args", "6x0", "-composite", grain)
    clut = tmp / "clut.png"
    convert("-size", "1x256", f"gradient:{rgb(colour, 0.87)}-{rgb(colour, 1.06)}", clut)
    out = tmp / "wood.png"
    convert(grain, "-sigmoidal-contrast", "2,50%", blotch, "-compose", "softlight", "-composite",
            clut, "-clut", out)
    return out


def grid(step, scale: int) -> str:
    """The 19 lines and nine star points, drawn at a multiple of the picture size.
    ImageMagick puts pixel centres on whole numbers, the program puts pixel edges there,
    hence the half-pixel shift."""

    def at(v: float) -> float:
        return v * scale - 0.5

    width = 0.045 * step.pitch * scale
    top, bottom = at(step.line_y(0)), at(step.line_y(18))
    left, right = at(step.line_x(0)), at(step.line_x(18))
    cmds = [f"stroke '{INK}'", "fill none", "stroke-linecap square"]
    for n in range(19):
        cmds.append(f"stroke-width {width * (1.5 if n in (0, 18) else 1):.3f}")
        x, y = at(step.line_x(n)), at(step.line_y(n))
        cmds.append(f"line {x:.3f},{top:.3f} {x:.3f},{bottom:.3f}")
        cmds.append(f"line {left:.3f},{y:.3f} {right:.3f},{y:.3f}")
    cmds += ["stroke none", f"fill '{INK}'"]
    star = 0.11 * step.pitch * scale
    for sx, sy in STAR_POINTS:
        x, y = at(step.line_x(sx)), at(step.line_y(sy))
        cmds.append(f"circle {x:.3f},{y:.3f} {x + star:.3f},{y:.3f}")
    return "\n".join(cmds)


def board(tmp: pathlib.Path, texture: pathlib.Path, step, colour_no: int) -> pathlib.Path:
    w, h = step.width, step.height
    light = tmp / "light.png"
    convert("-size", f"{2 * w}x{2 * h}", "radial-gradient:gray(255)-gray(205)",
            "-crop", f"{w}x{h}+{round(0.62 * w)}+{round(0.6 * h)}", "+repage", light)
    edge = tmp / "edge.png"
    convert("-size", f"{w - 8}x{h - 8}", "xc:white", "-bordercolor", "black", "-border", "4",
            "-blur", "0x2.5", "+level", "62%,100%", edge)
    # Drawn four times larger and averaged down, so each pixel gets its exact share of a line.
    lines = tmp / "lines.png"
    convert("-size", f"{SUPER * w}x{SUPER * h}", "xc:none", "-draw", grid(step, SUPER),
            "-filter", "Box", "-resize", f"{w}x{h}!", lines)
    out = asset(f"img/goban/{step.folder}/{step.folder}_0{colour_no}.jpg")
    convert(texture, "-filter", "Lanczos", "-resize", f"{w}x{h}!",
            light, "-compose", "multiply", "-composite",
            edge, "-compose", "multiply", "-composite",
            lines, "-compose", "over", "-composite", *JPEG, out)
    return out


def tile(board_picture: pathlib.Path, step, colour_no: int) -> None:
    """A swatch of the largest board around the centre star point."""
    left = round(step.line_x(9) - TILE_W / 2)
    top = round(step.line_y(9) - TILE_H / 2)
    convert(board_picture, "-crop", f"{TILE_W}x{TILE_H}+{left}+{top}", "+repage", *JPEG,
            asset(f"img/goban/show_color_{colour_no}.jpg"))


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        tmp = pathlib.Path(folder)
        for index, colour in enumerate(WOODS):
            colour_no = index + 1
            texture = wood(tmp, colour, seed=100 * colour_no)
            for step in STEPS:
                picture = board(tmp, texture, step, colour_no)
            tile(picture, STEPS[-1], colour_no)


if __name__ == "__main__":
    main()
