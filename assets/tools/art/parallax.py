"""Background layers that tile sideways, for the parallax backgrounds:
every outline is a sum of sines with a whole number of waves across the
picture, and every shape near an edge is drawn again one width over, so the
right edge runs on into the left edge with no seam."""

import math

from svg import Svg, darker, lighter, fmt

W, H = 1920, 1080


def _ridge(base, waves, top=True, step=24):
    """A closed outline along y = base + sum(a sin(2 pi k x / W + p)), filled
    to the bottom (or the top when top is False)."""
    pts = []
    for i in range(0, W + step, step):
        x = min(i, W)
        y = base + sum(a * math.sin(2 * math.pi * k * x / W + p) for k, a, p in waves)
        pts.append(f"{fmt(float(x))},{fmt(float(y))}")
    edge = H if top else 0
    return f"M0,{edge} L" + " L".join(pts) + f" L{W},{edge} Z"


def _wrapped(xs, width):
    """Each x, and its copy one picture over when the shape crosses an edge."""
    for x in xs:
        yield x
        if x - width < 0:
            yield x + W
        if x + width > W:
            yield x - W


def cave_far():
    s = Svg(W, H, "cave-far")
    g = s.linear([(0, "#3b2f5c"), (0.6, "#4f3f73"), (1, "#2e2547")])
    s.rect(0, 0, W, H, fill=g)
    for x in _wrapped(range(120, W, 320), 90):
        s.ellipse(x, 470, 70, 380, fill="#5d4c86", fill_opacity=0.55)
    s.path(_ridge(760, [(2, 40, 0.4), (5, 22, 1.3), (9, 10, 2.1)]), fill="#43365f")
    return s.text()


def cave_mid():
    s = Svg(W, H, "cave-mid")
    s.path(_ridge(170, [(3, 50, 0.2), (7, 30, 1.7), (13, 12, 0.9)], top=False), fill="#2c2344")
    for x in _wrapped(range(80, W, 240), 50):
        s.polygon([(x - 44, 150), (x + 44, 150), (x, 330)], fill="#2c2344")
    s.path(_ridge(820, [(3, 36, 1.0), (6, 20, 0.3), (11, 9, 2.4)]), fill="#5a4a7a")
    for x in _wrapped(range(200, W, 400), 30):
        s.circle(x, 300, 10, fill="#9ff0ff", fill_opacity=0.6)
    return s.text()


def cave_near():
    s = Svg(W, H, "cave-near")
    s.path(_ridge(930, [(2, 26, 0.7), (5, 14, 2.2), (12, 6, 0.1)]), fill="#6b5a8c")
    s.path(_ridge(985, [(4, 10, 1.1), (9, 6, 0.5)]), fill="#7d6ba0")
    for x in _wrapped(range(150, W, 480), 70):
        s.polygon([(x - 60, 960), (x - 8, 700), (x + 10, 690), (x + 60, 960)], fill="#4b3d6b", stroke="#3a2f55", stroke_width=8)
    for x in _wrapped(range(60, W, 160), 20):
        s.ellipse(x, 1010, 18, 9, fill=lighter("#7d6ba0", 0.2))
    return s.text()


def sky_far():
    s = Svg(W, H, "sky-far")
    g = s.linear([(0, "#7cc8f2"), (0.7, "#bfe6fb"), (1, "#e6f7ff")])
    s.rect(0, 0, W, H, fill=g)
    s.path(_ridge(760, [(2, 50, 0.3), (3, 30, 1.9), (7, 12, 0.6)]), fill="#b6dcae")
    return s.text()


def clouds():
    s = Svg(W, H, "sky-clouds")
    spots = [(160, 170, 1.0), (620, 110, 0.8), (1010, 220, 1.15), (1420, 140, 0.9), (1800, 250, 0.75)]
    for cx, cy, k in spots:
        for x in _wrapped([cx], 200 * k):
            for dx, dy, r in ((-90, 20, 60), (-30, -20, 80), (50, -10, 70), (110, 25, 50), (0, 30, 70)):
                s.circle(x + dx * k, cy + dy * k, r * k, fill="#ffffff", fill_opacity=0.95)
    return s.text()


def hills():
    s = Svg(W, H, "sky-hills")
    s.path(_ridge(820, [(2, 40, 1.2), (4, 26, 0.2), (9, 8, 2.0)]), fill="#7ccf6a")
    s.path(_ridge(930, [(3, 30, 0.5), (5, 14, 1.6)]), fill="#5cb85a")
    for x in _wrapped(range(90, W, 300), 40):
        s.rect(x - 8, 880, 16, 50, fill="#8a5a32")
        s.circle(x, 860, 38, fill="#3f9e4a")
    return s.text()


def pictures():
    yield "Parallax/Cave/far", cave_far()
    yield "Parallax/Cave/mid", cave_mid()
    yield "Parallax/Cave/near", cave_near()
    yield "Parallax/Sky/far", sky_far()
    yield "Parallax/Sky/clouds", clouds()
    yield "Parallax/Sky/hills", hills()
