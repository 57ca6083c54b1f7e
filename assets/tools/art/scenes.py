"""Full-screen pictures (1920 x 1080) of the landing and loading screens.
The themes' layered scenery is drawn by theme_layers.py."""

import math
import random

import props
from svg import Svg, darker, fmt, lighter

W, H = 1920, 1080
THEMES = ("water", "cave", "forest", "moor", "sky", "winter")


# --- the landing and loading screens ------------------------------------------------------
# Layers the shell lays over its sky colour: rolling hills along the bottom
# (where the landing screen's monsters stand) and a few clouds.

HILL = "#58aa50"   # the shell's Palette::Hill
GRASS = "#76c462"  # the shell's Palette::Grass


def _dome(svg, cx, top, half, colour, rng, tufts=6):
    """A hill whose crest is at (cx, top), meeting the frame's bottom edge
    `half` to either side, drawn with smooth curves."""
    k = 0.55
    d = (f"M{fmt(cx - half)},{H + 20} C{fmt(cx - half * 0.85)},{fmt(top + (H - top) * 0.25)} "
         f"{fmt(cx - half * k)},{fmt(top)} {fmt(cx)},{fmt(top)} "
         f"C{fmt(cx + half * k)},{fmt(top)} {fmt(cx + half * 0.85)},{fmt(top + (H - top) * 0.25)} {fmt(cx + half)},{H + 20} Z")
    svg.path(d, fill=svg.linear([(0, lighter(colour, 0.12)), (1, darker(colour, 0.08))]), stroke=darker(colour, 0.18),
             stroke_width=6)
    # A light rim along the crest.
    svg.path(f"M{fmt(cx - half * 0.45)},{fmt(top + 26)} Q{fmt(cx)},{fmt(top - 2)} {fmt(cx + half * 0.45)},{fmt(top + 26)}",
             stroke=lighter(colour, 0.35), stroke_width=10, fill="none", stroke_linecap="round", stroke_opacity=0.6)
    for _ in range(tufts):
        x = cx + rng.uniform(-half * 0.6, half * 0.6)
        y = top + 60 + rng.uniform(0, H - top - 90)
        for dx in (-12, 0, 12):
            svg.path(f"M{fmt(x + dx * 0.4)},{fmt(y)} Q{fmt(x + dx)},{fmt(y - 14)} {fmt(x + dx * 1.4)},{fmt(y - 26)}",
                     stroke=darker(colour, 0.2), stroke_width=4, fill="none", stroke_linecap="round")


def landing_hills(kind):
    """`landing`: the landing screen's two hills (crests 260 and 220 above
    the bottom edge, at x 1500 and 346); `loading`: the loading screen's
    lower pair."""
    svg = Svg(W, H, f"hills-{kind}")
    rng = random.Random(f"hills-{kind}")
    if kind == "landing":
        _dome(svg, 1500, H - 260, 900, HILL, rng)
        _dome(svg, 346, H - 220, 1000, GRASS, rng)
        for x, y, c in ((700, H - 70, "#ffd43b"), (150, H - 110, "#ff8fab"), (1250, H - 120, "#ffffff"),
                        (1780, H - 90, "#ffd43b")):
            for a in range(0, 360, 72):
                r = math.radians(a)
                svg.circle(x + 9 * math.cos(r), y + 9 * math.sin(r), 7, fill=c)
            svg.circle(x, y, 6, fill="#f08c00")
    else:
        _dome(svg, 384, H - 170, 720, HILL, rng, tufts=4)
        _dome(svg, 1632, H - 130, 800, GRASS, rng, tufts=4)
    return svg.text()


def landing_clouds():
    svg = Svg(W, H, "landing-clouds")
    rng = random.Random("landing-clouds")
    for x, y, s in ((190, 600, 1.05), (1650, 470, 0.95), (980, 250, 0.55)):
        props.cloud(svg, x, y, s, rng)
    return svg.text()
