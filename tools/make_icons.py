#!/usr/bin/env python3
"""Draws the add-on's two icons, two spiral swirls on a transparent background, into
resources/icons/large.icon (32 x 32) and resources/icons/small.icon (16 x 16).

The colours are indices into the platform's system colour map (platform/SystemColors.h):
32 + 36 red + 6 green + blue for the colour cube, 0 for black, 255 for transparent.

    python3 tools/make_icons.py      rewrites both icon files
"""

import math
import os

TRANSPARENT = 255
BLACK = 0


def cube(red, green, blue):
    """The colour-cube index for levels 0..5 of each component."""
    return 32 + 36 * red + 6 * green + blue


# Each swirl's colours from its centre outwards, as colour-cube levels.
BLUE_RAMP = [cube(2, 5, 5), cube(1, 4, 5), cube(0, 3, 5), cube(0, 2, 4), cube(0, 1, 3)]
ORANGE_RAMP = [cube(5, 5, 2), cube(5, 4, 1), cube(5, 3, 0), cube(4, 2, 0), cube(3, 1, 0)]


class Swirl:
    """An Archimedean spiral arm: its radius grows evenly from `inner` x `radius` at the
    centre to `radius` over `turns` turns, from the angle `start`, clockwise or not; the
    stroke widens from `thin` at the centre to `thick` at the tip."""

    def __init__(self, cx, cy, radius, turns, start, clockwise, ramp, thin, thick, inner=0.15):
        self.ramp = ramp
        self.thin = thin
        self.thick = thick
        self.points = []
        steps = 800
        for i in range(steps + 1):
            t = i / steps
            angle = start + (-1 if clockwise else 1) * t * turns * 2 * math.pi
            r = radius * (inner + (1 - inner) * t)
            self.points.append((cx + r * math.cos(angle), cy + r * math.sin(angle), t))

    def nearest(self, x, y):
        """How far (x, y) lies outside the stroke (negative inside) and how far along the
        arm (0..1) the nearest point is."""
        best = (float("inf"), 0.0)
        for px, py, t in self.points:
            d = math.hypot(px - x, py - y) - (self.thin + (self.thick - self.thin) * t) / 2
            if d < best[0]:
                best = (d, t)
        return best


def draw(size, swirls, outline):
    pixels = [[TRANSPARENT] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            for swirl in swirls:
                d, t = swirl.nearest(x + 0.5, y + 0.5)
                if d <= 0:
                    ramp = swirl.ramp
                    pixels[y][x] = ramp[min(len(ramp) - 1, int(t * len(ramp)))]
                    break
                if d <= outline and pixels[y][x] == TRANSPARENT:
                    pixels[y][x] = BLACK
    return pixels


def count_shapes(pixels):
    """The number of separate shapes: groups of non-transparent pixels that touch, corners
    included."""
    size = len(pixels)
    seen = set()
    shapes = 0
    for y in range(size):
        for x in range(size):
            if pixels[y][x] == TRANSPARENT or (x, y) in seen:
                continue
            shapes += 1
            todo = [(x, y)]
            seen.add((x, y))
            while todo:
                px, py = todo.pop()
                for nx in range(px - 1, px + 2):
                    for ny in range(py - 1, py + 2):
                        if (0 <= nx < size and 0 <= ny < size and (nx, ny) not in seen
                                and pixels[ny][nx] != TRANSPARENT):
                            seen.add((nx, ny))
                            todo.append((nx, ny))
    return shapes


def write_icon(path, size, pixels, title):
    used = sorted({p for row in pixels for p in row})
    characters = ".abcdefghijklmnopqrstuvwxyz"
    legend = {TRANSPARENT: "."}
    for index in used:
        if index != TRANSPARENT:
            legend[index] = characters[len(legend)]
    with open(path, "w") as out:
        out.write(f"# {title}: two spiral swirls on a transparent background.\n")
        out.write("# Drawn by make_icons.py; the legend's indices are system colour map entries.\n")
        out.write(f"size {size} {size}\n")
        for index in used:
            out.write(f"legend {legend[index]} {index}\n")
        out.write("pixels\n")
        for row in pixels:
            out.write("".join(legend[p] for p in row) + "\n")


def main():
    icons = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    # Each arm ends pointing away from the other swirl: the first up and to the left, the
    # second down and to the right.
    def start(tip, turns):
        return tip - turns * 2 * math.pi

    large = draw(32, [
        Swirl(9.5, 9.5, 8.2, 1.25, start(1.25 * math.pi, 1.25), False, BLUE_RAMP,
            thin=1.5, thick=2.8, inner=0.12),
        Swirl(22.5, 22.5, 8.2, 1.25, start(0.25 * math.pi, 1.25), False, ORANGE_RAMP,
            thin=1.5, thick=2.8, inner=0.12),
    ], outline=0.7)
    small = draw(16, [
        Swirl(4.8, 4.8, 4.0, 1.3, start(1.25 * math.pi, 1.3), False, BLUE_RAMP,
            thin=1.0, thick=1.6, inner=0.2),
        Swirl(11.2, 11.2, 4.0, 1.3, start(0.25 * math.pi, 1.3), False, ORANGE_RAMP,
            thin=1.0, thick=1.6, inner=0.2),
    ], outline=0.0)
    for pixels, name in ((large, "large"), (small, "small")):
        assert count_shapes(pixels) == 2, f"the {name} icon's swirls touch"
    write_icon(os.path.join(icons, "large.icon"), 32, large, "The 32 x 32 icon")
    write_icon(os.path.join(icons, "small.icon"), 16, small, "The 16 x 16 icon")


if __name__ == "__main__":
    main()
