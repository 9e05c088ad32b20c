"""Black and white stone pictures for every size step: a shallow lens lit from the upper
left. The shading is smooth and computed at twice the size; the round edge is drawn
eight times larger and averaged down, so it is clean."""

import pathlib
import tempfile

from board_steps import STEPS
from magick import PNG_STABLE, asset, convert

SHADE_SCALE = 2
EDGE_SCALE = 8

# Shared by both stones: disc coordinates xx, yy in -1..1, the lens normal (nx, ny, nz)
# of a bulge whose steepness kb sets, and its light terms towards the upper left.
LENS = (
    "xx=(i+0.5)/w*2-1; yy=(j+0.5)/h*2-1; rr=min(xx*xx+yy*yy,0.995);"
    "sq=sqrt(1-rr); kb=0.62; nx=kb*xx/sq; ny=kb*yy/sq; nn=sqrt(nx*nx+ny*ny+1);"
    "lx=-0.46; ly=-0.56; lz=0.69;"
    "dif=max(0,(nx*lx+ny*ly+lz)/nn);"
    "hx=lx; hy=ly; hz=lz+1; hn=sqrt(hx*hx+hy*hy+hz*hz);"
    "hal=max(0,(nx*hx+ny*hy+hz)/nn/hn);"
    "rim=1-0.22*max(0,(sqrt(rr)-0.86)/0.14);"
)

# Slate: nearly black, its shape shown by a broad soft sheen and a small highlight.
BLACK = {
    "base": "rgb(24,24,28)",
    "shade": LENS + "(0.55+0.45*dif)*rim",
    "shine": LENS + "0.30*pow(hal,9)+0.22*pow(hal,70)",
}

# Clamshell: warm white with faint curved growth bands and a darker rim against pale wood.
WHITE = {
    "base": "rgb(246,244,236)",
    "shade": LENS + "(0.70+0.30*dif)*rim*(1+0.012*sin(yy*19+2.2*xx*xx))",
    "shine": LENS + "0.16*pow(hal,40)",
}


def stone(tmp: pathlib.Path, look: dict, diameter: int, out: pathlib.Path) -> None:
    size = f"{diameter * SHADE_SCALE}x{diameter * SHADE_SCALE}"
    shade, shine, disc = tmp / "shade.png", tmp / "shine.png", tmp / "disc.png"
    convert("-size", size, "xc:", "-colorspace", "gray", "-fx", look["shade"], shade)
    convert("-size", size, "xc:", "-colorspace", "gray", "-fx", look["shine"], shine)
    big = diameter * EDGE_SCALE
    edge = big / 2 - 0.5  # the disc fills the square: centre and radius in pixel-centre terms
    convert("-size", f"{big}x{big}", "xc:black", "-fill", "white",
            "-draw", f"circle {edge},{edge} {edge},{-0.5}",
            "-filter", "Box", "-resize", f"{size}!", disc)
    convert("-size", size, f"xc:{look['base']}", shade, "-compose", "multiply", "-composite",
            shine, "-compose", "plus", "-composite",
            disc, "-alpha", "off", "-compose", "copyopacity", "-composite",
            "-filter", "Box", "-resize", f"{diameter}x{diameter}!", *PNG_STABLE, f"PNG32:{out}")


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        tmp = pathlib.Path(folder)
        for step in STEPS:
            stone(tmp, BLACK, step.stone, asset(f"img/goban/{step.folder}/goishi_b.png"))
            stone(tmp, WHITE, step.stone, asset(f"img/goban/{step.folder}/goishi_w.png"))


if __name__ == "__main__":
    main()
