#!/usr/bin/env python3
"""Writes ReferenceValues.inc, the bit-exact expected results of the pattern engine's value
fields and transforms, for ReferenceValuesTest.cpp.

The values are worked out here, one small function per class, straight from the formulas:
every step in double (Python's float), in the order the formula is written, rounded to single
precision only where the formula rounds, with the C library's sqrt, asin, sin, cos, pow and
floor (Python's math module calls the same libm).

    make_reference_values.py                  print the include file
    make_reference_values.py --output FILE    write it to FILE
    make_reference_values.py --check FILE     exit 1 if FILE differs from what would be written
"""

import argparse
import decimal
import difflib
import math
import struct
import sys


def f32(value):
    """Rounds a double to the nearest single-precision value (ties to even)."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def float_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


# The engine's pi and 2 pi are the single-precision constants, widened.
PI = f32(3.1415927)
TWO_PI = f32(6.2831855)
assert PI == 3.1415927410125732 and TWO_PI == 6.2831854820251465

WIDTH = 640.0
HEIGHT = 480.0


def floor(value):
    return float(math.floor(value))


# Building blocks shared by the fields and transforms.

def distance(cx, cy, x, y):
    """Distance from the centre, in double."""
    return math.sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y))


def polar_angle(cx, cy, x, y, r):
    """Angle around the centre, counted counter-clockwise on the screen; r is the rounded
    distance. At r == 0 the angle is taken as 0; the arc-sine argument is clamped to [-1, 1]
    and a NaN argument counts as 0."""
    if r == 0.0:
        a = 0.0
    else:
        s = (cy - y) / (1.000001 * r)
        if s != s:
            s = 0.0
        s = min(1.0, max(-1.0, s))
        a = f32(math.asin(s))
    if x - cx < 0:
        return PI - a
    return a


def polar(cx, cy, x, y):
    r = f32(distance(cx, cy, x, y))
    return r, polar_angle(cx, cy, x, y, r)


def sawtooth(t):
    """Result L: the phase of t is not rounded on its own."""
    return f32((t - floor(t) - 0.5) * 1.999)


def eased(t):
    """Result C: the phase of t is rounded to float, then eased."""
    f = f32(t - floor(t))
    m = f32(0.4999 * math.cos(TWO_PI * f) + 0.4999)
    return -m if f < 0.5 else m


def max_radius(cx, cy, width, height):
    """Distance from the centre to the farthest corner of (0, 0)-(width, height)."""
    mx = max(cx, width - cx)
    my = max(cy, height - cy)
    return f32(math.sqrt(mx * mx + my * my))


# Polar fields.

def spiral_t(width, height, cx, cy, arms, x, y):
    r, theta = polar(cx, cy, x, y)
    q = math.sqrt(r / (width + height))
    return f32(arms * (theta + 3 * q) / TWO_PI)


def spiral_lin(width, height, cx, cy, arms, x, y):
    return sawtooth(spiral_t(width, height, cx, cy, arms, x, y))


def spiral_cos(width, height, cx, cy, arms, x, y):
    return eased(spiral_t(width, height, cx, cy, arms, x, y))


def spiral2_t(cx, cy, falloff, arms, x, y):
    r, theta = polar(cx, cy, x, y)
    return f32(arms * (theta + 3 * math.sqrt(falloff / (r + falloff))) / TWO_PI)


def spiral_lin2(width, height, cx, cy, falloff, arms, x, y):
    return sawtooth(spiral2_t(cx, cy, falloff, arms, x, y))


def spiral_cos2(width, height, cx, cy, falloff, arms, x, y):
    return eased(spiral2_t(cx, cy, falloff, arms, x, y))


def snail(width, height, cx, cy, winding, x, y):
    r, theta = polar(cx, cy, x, y)
    t = f32((theta + 100 * winding * math.sqrt(r / (width + height))) / TWO_PI)
    return sawtooth(t)


def wheel_t(cx, cy, spokes, x, y):
    r, theta = polar(cx, cy, x, y)
    return spokes * theta / TWO_PI


def wheel_lin(cx, cy, spokes, x, y):
    t = wheel_t(cx, cy, spokes, x, y)
    return f32(1 - 2 * (t - floor(t)))


def wheel_cos(cx, cy, spokes, x, y):
    return eased(wheel_t(cx, cy, spokes, x, y))


# Radial fields.

def circle_t(cx, cy, width, height, rings, x, y):
    d = distance(cx, cy, x, y)
    return f32(d / (max_radius(cx, cy, width, height) + 0.1) * rings)


def circle_lin(cx, cy, width, height, rings, x, y):
    return sawtooth(circle_t(cx, cy, width, height, rings, x, y))


def circle_cos(cx, cy, width, height, rings, x, y):
    return eased(circle_t(cx, cy, width, height, rings, x, y))


def hole(cx, cy, width, height, steepness, sign, x, y):
    d = distance(cx, cy, x, y)
    u = f32(d / (max_radius(cx, cy, width, height) + 0.1) * steepness)
    t = f32(0.1 / (u + 0.1) * sign)
    return sawtooth(t)


# Plane fields.

def waves(cx, cy, width, height, freq_x, freq_y, x, y):
    t = ((x - cx) * freq_x + (y - cy) * freq_y) / (width + height)
    return f32((t - 0.5) * 1.999)


def field(cx, cy, width, height, freq_x, freq_y, amplitude, x, y):
    s = math.cos(PI * x * freq_x / width) + math.cos(PI * y * freq_y / height) + 2
    return f32(s * 0.25 * amplitude)


def grid(cx, cy, cell_width, cell_height, amplitude, x, y):
    gx = (x - cx) / cell_width
    gy = (y - cy) / cell_height
    fx = f32(gx - floor(gx))
    fy = f32(gy - floor(gy))
    if fx > 0.5:
        fx = 1 - fx
    if fy > 0.5:
        fy = 1 - fy
    sx = f32(math.sin(fx * TWO_PI))
    sy = f32(math.sin(fy * TWO_PI))
    return f32((1 - sx * sy) * amplitude)


# Transforms.

def twist(cx, cy, amount, spin, x, y):
    r, theta = polar(cx, cy, x, y)
    phi = f32(theta + TWO_PI * math.sqrt(r / 1120))
    return f32(cx + r * math.cos(phi)), f32(cy + r * math.sin(phi))


def lens1(cx, cy, width, height, power, strength, x, y):
    r = f32(distance(cx, cy, x, y))
    c = math.cos(r / (max_radius(cx, cy, width, height) + 0.01) * PI * 0.5)
    # Past the lens's reach c is not positive and the point stays where it is.
    k = f32(math.pow(c, power) * strength) if c > 0 else 0.0
    return f32(x + (cx - x) * k), f32(y + (cy - y) * k)


def func1(width, height, x, y):
    return (f32((1 - math.cos(x / width * PI)) * 0.5 * width),
            f32((1 - math.cos(y / height * PI)) * 0.5 * height))


# The cases: class name, its function, parameter sets in constructor order, and for each set
# the points at which it is evaluated. Parameters and points are rounded to float first. Some
# sets use whole or binary-fraction values, so that special points can be hit exactly; others
# use values with full float mantissas, as the random composition draws them, where a step
# done in float instead of double shows in the last bit.

# The picture's corners, a far point, and two points off the pixel grid, as a transform
# delivers them.
PICTURE_POINTS = [(0.0, 0.0), (639.0, 479.0), (640.0, 480.0), (5000.0, -3000.0),
                  (123.456, 78.9), (417.83, 151.29)]


def around(cx, cy):
    """The centre, straight above and below it, to its left and right, then the picture
    points."""
    cx, cy = f32(cx), f32(cy)
    return [(cx, cy), (cx, cy - 100), (cx, cy + 100), (cx - 50, cy), (cx + 50, cy)] \
        + PICTURE_POINTS


W, H = WIDTH, HEIGHT

CASES = [
    ("SpiralLin", spiral_lin, [
        ((W, H, 320.0, 240.0, 8.0), around(320.0, 240.0)),
        ((W, H, 200.5, 330.25, -13.0), around(200.5, 330.25)),
        ((W, H, 321.7, 255.3, -9.0), around(321.7, 255.3)),
    ]),
    ("SpiralLin2", spiral_lin2, [
        ((W, H, 320.0, 240.0, 4.0, 7.0), around(320.0, 240.0)),
        ((W, H, 100.25, 400.0, 9.5, -17.0), around(100.25, 400.0)),
        ((W, H, 287.9, 199.1, 7.31, 11.0), around(287.9, 199.1)),
    ]),
    ("SpiralCos", spiral_cos, [
        ((W, H, 320.0, 240.0, -6.0), around(320.0, 240.0)),
        ((W, H, 480.75, 120.0, 22.0), around(480.75, 120.0)),
        ((W, H, 402.6, 311.15, -19.0), around(402.6, 311.15)),
    ]),
    ("SpiralCos2", spiral_cos2, [
        ((W, H, 320.0, 240.0, 1.0, -4.0), around(320.0, 240.0)),
        ((W, H, 555.0, 60.5, 10.0, 12.0), around(555.0, 60.5)),
        ((W, H, 190.45, 260.8, 2.718, -7.0), around(190.45, 260.8)),
    ]),
    ("Snail", snail, [
        ((W, H, 320.0, 240.0, 1.5), around(320.0, 240.0)),
        ((W, H, 90.0, 410.5, -0.125), around(90.0, 410.5)),
        ((W, H, 333.3, 222.2, -1.9137), around(333.3, 222.2)),
    ]),
    # Left of the centre the angle is exactly pi: with an even number of spokes the phase is
    # 0, with an odd number 0.5.
    ("WheelLin", wheel_lin, [
        ((320.0, 240.0, 8.0), around(320.0, 240.0)),
        ((150.5, 300.0, -5.0), around(150.5, 300.0)),
        ((517.3, 88.8, 17.0), around(517.3, 88.8)),
    ]),
    ("WheelCos", wheel_cos, [
        ((320.0, 240.0, -5.0), around(320.0, 240.0)),
        ((420.37, 180.9, 9.0), around(420.37, 180.9)),
        ((211.1, 377.7, -22.0), around(211.1, 377.7)),
    ]),
    ("CircleLin", circle_lin, [
        ((320.0, 240.0, W, H, 5.0), around(320.0, 240.0)),
        ((100.0, 50.0, W, H, -2.5), around(100.0, 50.0)),
        ((431.9, 77.7, W, H, 0.73), around(431.9, 77.7)),
    ]),
    ("CircleCos", circle_cos, [
        ((320.0, 240.0, W, H, -3.0), around(320.0, 240.0)),
        ((450.3, 300.55, W, H, 14.37), around(450.3, 300.55)),
        ((160.2, 120.9, W, H, -7.77), around(160.2, 120.9)),
    ]),
    ("Hole", hole, [
        ((320.0, 240.0, W, H, 3.0, 1.0), around(320.0, 240.0)),
        ((400.0, 100.0, W, H, 1.0, -1.0), around(400.0, 100.0)),
        ((250.55, 310.1, W, H, 5.0, -1.0), around(250.55, 310.1)),
    ]),
    # The extra points put the ramp coordinate at exactly 0.5 and 1.
    ("Waves", waves, [
        ((320.0, 240.0, W, H, 7.0, -3.0),
         around(320.0, 240.0) + [(400.0, 240.0), (480.0, 240.0)]),
        ((0.5, 479.5, W, H, -20.0, 1.0),
         around(0.5, 479.5) + [(-27.5, 479.5), (-55.5, 479.5)]),
        ((123.4, 345.6, W, H, 13.37, -5.21), around(123.4, 345.6)),
    ]),
    # The first and last sets differ only in the centre, which the field does not read.
    ("Field", field, [
        ((320.0, 240.0, W, H, 12.0, 5.0, 0.25), around(320.0, 240.0)),
        ((10.3, 20.7, W, H, 27.3, 1.9, 0.3131), around(10.3, 20.7)),
        ((-75.0, 600.0, W, H, 12.0, 5.0, 0.25), around(320.0, 240.0)),
    ]),
    # The extra points sit on half-cell lines, on quarter-cell points (value 0), and on
    # quarter-cell points reached by mirroring 0.75.
    ("Grid", grid, [
        ((320.0, 240.0, 64.0, 48.0, 0.5),
         around(320.0, 240.0) + [(352.0, 252.0), (320.0, 264.0), (336.0, 252.0),
                                 (304.0, 276.0), (288.0, 216.0)]),
        ((13.5, 7.25, 400.0, 15.0, 0.0625),
         around(13.5, 7.25) + [(213.5, 7.25), (113.5, 11.0), (-86.5, 18.5)]),
        ((600.3, 100.7, 123.4, 56.78, 0.4321), around(600.3, 100.7)),
    ]),
    # At a distance of 70 a point turns a quarter, at 1120 (a 672-896-1120 triangle) a full
    # turn. The first and third sets differ only in amount and spin, which the twist does
    # not read.
    ("Twist", twist, [
        ((320.0, 240.0, 5.0, 1.5),
         around(320.0, 240.0) + [(390.0, 240.0), (992.0, -656.0), (-352.0, 1136.0)]),
        ((100.0, 400.0, 1.0, -0.25),
         around(100.0, 400.0) + [(100.0, 330.0), (772.0, -496.0)]),
        ((320.0, 240.0, 9.0, 0.125),
         around(320.0, 240.0) + [(390.0, 240.0), (992.0, -656.0), (-352.0, 1136.0)]),
        ((289.3, 201.7, 3.3, -1.7), around(289.3, 201.7)),
    ]),
    # The point next to the centre moves by about strength; the last set is the identity.
    ("Lens1", lens1, [
        ((320.0, 240.0, W, H, 1.5, 0.75), around(320.0, 240.0) + [(321.0, 240.0)]),
        ((500.0, 100.0, W, H, 0.5, -1.25), around(500.0, 100.0) + [(500.0, 101.0)]),
        ((200.0, 300.0, W, H, 3.0, 1.5), around(200.0, 300.0) + [(199.0, 300.0)]),
        ((411.7, 163.3, W, H, 0.63, -1.13), around(411.7, 163.3)),
        ((320.0, 240.0, W, H, 2.0, 0.0), around(320.0, 240.0)),
    ]),
    ("Func1", func1, [
        ((W, H), [(0.0, 0.0), (320.0, 240.0), (640.0, 480.0), (160.0, 120.0), (480.0, 360.0),
                  (639.0, 479.0), (1.0, 1.0), (123.456, 78.9), (-100.0, 700.0),
                  (5000.0, -3000.0)]),
        ((320.0, 200.0), [(0.0, 0.0), (160.0, 100.0), (320.0, 200.0), (80.0, 50.0),
                          (417.83, 151.29), (639.0, 479.0), (5000.0, -3000.0)]),
    ]),
]


# Output.

def float_from_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def reads_back_as(text, magnitude):
    """Whether the decimal text, rounded to the nearest float, gives the float magnitude
    (not negative): the text must lie strictly between the midpoints to its neighbours."""
    bits = float_bits(magnitude)
    exact = decimal.Decimal(text)
    middle = decimal.Decimal(magnitude)
    below = decimal.Decimal(float_from_bits(bits - 1))
    above = decimal.Decimal(float_from_bits(bits + 1))
    return (middle + below) / 2 < exact < (middle + above) / 2


def short(value):
    """The shortest plain decimal text that reads back as the float value."""
    if f32(value) != value or not math.isfinite(value):
        raise ValueError(f"{value!r} is not a finite float")
    sign = "-" if math.copysign(1.0, value) < 0 else ""
    magnitude = abs(value)
    if magnitude == 0:
        return sign + "0"
    for digits in range(1, 10):
        text = f"{magnitude:.{digits}g}"
        if reads_back_as(text, magnitude):
            if 1e-4 <= magnitude < 1e9:
                text = format(decimal.Decimal(text), "f")
            return sign + text
    raise ValueError(f"no decimal text for {value!r}")


def float_literal(value):
    """A C++ float literal that the compiler reads as exactly this float."""
    text = short(value)
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def generate():
    lines = [
        "// Generated by make_reference_values.py; do not edit. Regenerate with",
        "//   python3 make_reference_values.py --output ReferenceValues.inc",
        "// Row: class, argument count, constructor arguments in constructor order, point,",
        "// expected result bits (a field has one result, a transform two).",
    ]
    rows = 0
    for name, function, sets in CASES:
        for params, points in sets:
            params = tuple(f32(p) for p in params)
            args = ", ".join(float_literal(p) for p in params)
            lines.append("")
            lines.append(f"// {name}({', '.join(short(p) for p in params)})")
            for x, y in points:
                x, y = f32(x), f32(y)
                result = function(*params, x, y)
                results = result if isinstance(result, tuple) else (result,)
                expected = ", ".join(f"0x{float_bits(v):08x}u" for v in results)
                comment = ", ".join(short(v) for v in results)
                lines.append(f'{{"{name}", {len(params)}, {{{args}}}, '
                             f"{float_literal(x)}, {float_literal(y)}, {{{expected}}}}},"
                             f"  // ({short(x)}, {short(y)}) -> {comment}")
                rows += 1
    return "\n".join(lines) + "\n", rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--output", metavar="FILE", help="write the include file to FILE")
    group.add_argument("--check", metavar="FILE",
                       help="exit 1 if FILE differs from the regenerated include file")
    options = parser.parse_args()

    text, rows = generate()
    if options.check:
        try:
            with open(options.check, encoding="utf-8") as file:
                current = file.read()
        except OSError as error:
            print(f"cannot read {options.check}: {error.strerror}", file=sys.stderr)
            return 1
        if current != text:
            diff = difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                        options.check, "regenerated")
            sys.stderr.writelines(diff)
            print(f"{options.check} is out of date", file=sys.stderr)
            return 1
        print(f"{options.check} is up to date ({rows} rows)")
    elif options.output:
        with open(options.output, "w", encoding="utf-8") as file:
            file.write(text)
        print(f"wrote {rows} rows to {options.output}")
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
