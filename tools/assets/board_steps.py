"""The five image-board size steps: picture size, line 0 origin, span to line 18, stone size.

The board view's hit test and stone placement use these same figures, so the pictures
must put line n exactly at origin + n * span / 18 on each axis.
"""

from dataclasses import dataclass


@dataclass(frozen=True)
class Step:
    width: int
    height: int
    origin_x: int
    origin_y: int
    span_x: int
    span_y: int
    stone: int

    @property
    def folder(self) -> str:
        return f"{self.width}_{self.height}"

    def line_x(self, n: int) -> float:
        return self.origin_x + n * self.span_x / 18

    def line_y(self, n: int) -> float:
        return self.origin_y + n * self.span_y / 18

    @property
    def pitch(self) -> float:
        return min(self.span_x, self.span_y) / 18


STEPS = [
    Step(558, 586, 15, 16, 528, 553, 32),
    Step(649, 681, 19, 19, 611, 642, 40),
    Step(717, 755, 21, 22, 675, 711, 40),
    Step(796, 838, 22, 24, 751, 788, 45),
    Step(895, 940, 26, 27, 842, 885, 50),
]

STAR_POINTS = [(x, y) for x in (3, 9, 15) for y in (3, 9, 15)]
