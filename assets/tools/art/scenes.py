"""Full-screen pictures (1920 x 1080) of the six themes: the mini-game
backgrounds, the stage-map backdrops and the 25 worlds' scenery layers."""

import math
import random

import props
from svg import Svg, darker, fmt, lighter, smooth_closed, smooth_open

W, H = 1920, 1080
THEMES = ("water", "cave", "forest", "moor", "sky", "winter")


def world_theme(world):
    """The theme each world's scenery is drawn for (worlds 1 to 25)."""
    return THEMES[(world - 1) % len(THEMES)]


def _hills(svg, base, amp, colour, rng, waves=3, stroke=None):
    pts = []
    phase = rng.uniform(0, math.pi * 2)
    for i in range(0, 41):
        x = -40 + i * (W + 80) / 40
        y = base - amp * (0.5 + 0.5 * math.sin(phase + i / 40 * math.pi * waves))
        pts.append((x, y))
    d = smooth_open(pts) + f" L{W + 40},{H + 40} L-40,{H + 40} Z"
    extra = {"stroke": stroke, "stroke_width": 6} if stroke else {}
    svg.path(d, fill=colour, **extra)


def _sun(svg, x, y, r):
    svg.circle(x, y, r * 2.2, fill=svg.radial([(0, "#fff3bf", 0.7), (1, "#fff3bf", 0)]))
    svg.circle(x, y, r, fill="#ffe066", stroke="#fcc419", stroke_width=6)


def _sky(svg, top, bottom):
    svg.rect(0, 0, W, H, fill=svg.linear([(0, top), (1, bottom)]))


# --- mini-game backgrounds ------------------------------------------------------------

def background(theme):
    svg = Svg(W, H, f"bg-{theme}")
    rng = random.Random(f"bg-{theme}")
    globals()[f"_bg_{theme}"](svg, rng)
    return svg.text()


def _bg_water(svg, rng):
    _sky(svg, "#7cc8f8", "#d8f1ff")
    _sun(svg, 1690, 170, 80)
    for x, y, s in ((320, 210, 0.8), (980, 140, 0.6), (1380, 260, 0.5)):
        props.cloud(svg, x, y, s, rng)
    svg.rect(0, 560, W, 260, fill=svg.linear([(0, "#4cc3ee"), (1, "#1f8fd1")]))
    for k in range(4):
        y = 600 + k * 50
        pts = [(x, y + 10 * math.sin(x / 70 + k)) for x in range(-40, W + 80, 40)]
        svg.path(smooth_open(pts), stroke="#ffffff", stroke_width=5, stroke_opacity=0.5, fill="none", stroke_linecap="round")
    _hills(svg, 800, 40, "#f6d98f", rng, waves=2)
    _hills(svg, 860, 30, "#f2cd78", rng, waves=3)
    props.palm(svg, 150, 930, 1.5, rng)
    props.palm(svg, 1800, 960, 1.2, rng)
    props.shell(svg, 420, 1010, 0.9, rng)
    props.starfish(svg, 1500, 1030, 0.9, rng)
    props.crab(svg, 1650, 1050, 0.7, rng)
    props.bucket(svg, 300, 1060, 0.8, rng)


def _bg_cave(svg, rng):
    svg.rect(0, 0, W, H, fill=svg.radial([(0, "#9d86c9"), (0.6, "#6b5596"), (1, "#3f3163")], cx=0.5, cy=0.45, r=0.75))
    # Ceiling with friendly rounded stalactites.
    d = "M-20,-20 L1940,-20 L1940,120 "
    for i in range(16, -1, -1):
        x = i * 120
        d += f"Q{x + 60},{120 + (60 if i % 2 else 130)} {x},{110 + (i % 3) * 10} "
    svg.path(d + "Z", fill="#4a3a70")
    for x, h in ((200, 170), (520, 120), (860, 190), (1250, 140), (1600, 180)):
        svg.path(f"M{x - 40},100 Q{x},{100 + h * 1.2} {x + 40},100 Z", fill="#57467f", stroke="#3b2d5c", stroke_width=5)
    _hills(svg, 880, 50, "#7a5c48", rng, waves=2)
    _hills(svg, 940, 30, "#8c6a52", rng, waves=3)
    for x, y in ((180, 960), (1750, 980)):
        props.crystals(svg, x, y, 1.1, rng)
    props.mushroom(svg, 420, 1000, 0.9, rng, glow=True)
    props.mushroom(svg, 1540, 990, 0.7, rng, glow=True)
    props.lantern(svg, 1000 + 650, 760, 0.8, rng)
    props.stalagmite(svg, 320, 900, 0.9, rng)
    props.stalagmite(svg, 1450, 910, 0.8, rng)
    for _ in range(26):
        x, y = rng.uniform(100, 1820), rng.uniform(250, 750)
        svg.circle(x, y, 18, fill=svg.radial([(0, "#fff3bf", 0.7), (1, "#fff3bf", 0)]))
        svg.circle(x, y, 4, fill="#fff9db")


def _bg_forest(svg, rng):
    _sky(svg, "#a5dcff", "#eaf8ff")
    _sun(svg, 1600, 150, 70)
    props.cloud(svg, 420, 200, 0.7, rng)
    props.cloud(svg, 1150, 150, 0.5, rng)
    _hills(svg, 640, 90, "#b7e4a0", rng, waves=2)
    _hills(svg, 760, 70, "#94d67a", rng, waves=3)
    for x, s in ((420, 0.7), (1500, 0.75), (820, 0.55), (1180, 0.6)):
        props.tree(svg, x, 760, s, rng)
    _hills(svg, 880, 40, "#6cc457", rng, waves=2)
    props.tree(svg, 120, 1000, 1.5, rng)
    props.tree(svg, 1830, 1020, 1.4, rng)
    props.bush(svg, 400, 1000, 0.9, rng)
    props.bush(svg, 1560, 1010, 0.8, rng)
    for x in (600, 700, 1300, 1380, 1450):
        props.flower(svg, x, 1040 + rng.uniform(-20, 20), 0.6, rng)
    props.mushroom(svg, 280, 1060, 0.6, rng)


def _bg_moor(svg, rng):
    _sky(svg, "#b9dcff", "#fff1dc")
    _sun(svg, 300, 180, 70)
    for x, y, s in ((800, 190, 0.7), (1400, 140, 0.6), (1750, 260, 0.4)):
        props.cloud(svg, x, y, s, rng)
    _hills(svg, 620, 120, "#c6a8dd", rng, waves=1.5)
    _hills(svg, 700, 100, "#a7cf85", rng, waves=2.5)
    _hills(svg, 800, 70, "#8fc06b", rng, waves=2)
    # Patchwork fields of heather on the far slope.
    for _ in range(60):
        x, y = rng.uniform(0, W), rng.uniform(700, 840)
        svg.circle(x, y, rng.uniform(5, 9), fill=rng.choice(("#b06bd6", "#c38de3")), fill_opacity=0.8)
    props.wall(svg, 500, 790, 0.6, rng)
    props.wall(svg, 1300, 780, 0.55, rng)
    _hills(svg, 900, 40, "#7db35a", rng, waves=2)
    props.heather(svg, 160, 1000, 1.2, rng)
    props.heather(svg, 1760, 1010, 1.1, rng)
    props.rock(svg, 420, 1040, 1.0, rng)
    props.sheep(svg, 1480, 1000, 0.9, rng)
    props.sheep(svg, 1250, 860, 0.45, rng)
    props.marbles(svg, 1620, 1060, 0.8, rng)


def _bg_sky(svg, rng):
    _sky(svg, "#8ccfff", "#ffe1ef")
    _sun(svg, 1650, 200, 80)
    props.rainbow(svg, 420, 520, 1.6, rng)
    for x, y, s in ((900, 180, 0.6), (1300, 320, 0.5)):
        props.cloud(svg, x, y, s, rng)
    for x, y in ((700, 300), (760, 260), (1150, 220)):
        props.bird(svg, x, y, 1.0, rng)
    # A floor of big soft clouds.
    for x in range(-100, W + 200, 260):
        props.cloud(svg, x, 1080 + rng.uniform(-30, 10), 1.3, rng, c="#ffffff")
    for x in range(30, W + 200, 300):
        props.cloud(svg, x, 1140, 1.2, rng, c="#f3f0ff")
    props.balloon(svg, 160, 900, 1.3, rng)
    props.balloon(svg, 1780, 880, 1.2, rng)
    props.kite(svg, 1550, 860, 1.0, rng)


def _bg_winter(svg, rng):
    _sky(svg, "#a9d4ff", "#eef7ff")
    props.cloud(svg, 380, 200, 0.7, rng, c="#f8fbff")
    props.cloud(svg, 1350, 160, 0.6, rng, c="#f8fbff")
    _hills(svg, 640, 110, "#dfeeff", rng, waves=2, stroke="#c7daf2")
    for x, s in ((500, 0.5), (640, 0.4), (1350, 0.5), (1480, 0.42)):
        props.pine(svg, x, 660, s, rng, snow=True)
    _hills(svg, 820, 70, "#f2f8ff", rng, waves=2.5, stroke="#c7daf2")
    _hills(svg, 940, 40, "#ffffff", rng, waves=2, stroke="#d3e3f7")
    props.pine(svg, 130, 1010, 1.2, rng, snow=True)
    props.pine(svg, 1800, 1020, 1.1, rng, snow=True)
    props.snowman(svg, 1600, 1050, 0.8, rng)
    props.penguin(svg, 380, 1050, 0.7, rng)
    for _ in range(70):
        props.snowflake(svg, rng.uniform(0, W), rng.uniform(0, 900), rng.uniform(0.15, 0.35), rng)


# --- stage-map backdrops ------------------------------------------------------------------
# Seen from above: a wide, calm ground for roads and stage buttons, with a
# soft border of the theme's colours.

BACKDROP = {
    "water": ("#ffe8ad", "#f5d17e", "#5cc8f2"),
    "cave": ("#8a6fb5", "#6e5697", "#3f3163"),
    "forest": ("#a8e08a", "#86cf6a", "#4fa64a"),
    "moor": ("#c9e3a5", "#a9cf7d", "#8fbf63"),  # greens only: heather at the edge mixed to mud
    "sky": ("#dff1ff", "#bfe1ff", "#ffd1e8"),
    "winter": ("#f4f9ff", "#dcecfd", "#a9cdf2"),
}


def backdrop(theme):
    svg = Svg(W, H, f"map-{theme}")
    rng = random.Random(f"map-{theme}")
    light, mid, edge = BACKDROP[theme]
    svg.rect(0, 0, W, H, fill=svg.radial([(0, light), (0.7, mid), (1, edge)], cx=0.5, cy=0.5, r=0.8))
    # Soft patches and speckles give the ground some life.
    for _ in range(14):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        rx, ry = rng.uniform(120, 300), rng.uniform(60, 140)
        pts = [(x + rx * math.cos(t) * (1 + 0.15 * math.sin(3 * t + x)), y + ry * math.sin(t)) for t in [i * math.pi / 8 for i in range(16)]]
        svg.path(smooth_closed(pts), fill=lighter(mid, 0.3), fill_opacity=0.35)
    speck = {"water": "#e8c06a", "cave": "#a58fd0", "forest": "#6cbf52", "moor": "#b06bd6", "sky": "#ffffff", "winter": "#ffffff"}[theme]
    for _ in range(140):
        svg.circle(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(3, 7), fill=speck, fill_opacity=0.6)
    globals()[f"_map_{theme}"](svg, rng)
    return svg.text()


def _map_water(svg, rng):
    # Sea along the top and bottom, with foam.
    for top in (True, False):
        pts = [(x, (110 if top else H - 110) + 18 * math.sin(x / 90 + (0 if top else 2))) for x in range(-40, W + 80, 40)]
        edge = smooth_open(pts)
        d = edge + (f" L{W + 40},-40 L-40,-40 Z" if top else f" L{W + 40},{H + 40} L-40,{H + 40} Z")
        svg.path(d, fill="#5cc8f2")
        svg.path(edge, stroke="#ffffff", stroke_width=10, fill="none", stroke_opacity=0.8, stroke_linecap="round")
    for x, y in ((300, 60), (900, 40), (1500, 70), (600, H - 50), (1300, H - 40)):
        svg.path(f"M{x - 40},{y} q20,-16 40,0 q20,16 40,0", stroke="#ffffff", stroke_width=6, fill="none", stroke_linecap="round")


def _map_cave(svg, rng):
    for _ in range(40):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        svg.ellipse(x, y, rng.uniform(14, 30), rng.uniform(8, 14), fill="#8f78bd", fill_opacity=0.8)
        svg.ellipse(x - 4, y - 4, 6, 3, fill="#b7a5dc", fill_opacity=0.8)
    for _ in range(14):
        x, y = rng.uniform(40, W - 40), rng.uniform(80, H)
        svg.circle(x, y - 20, 60, fill=svg.radial([(0, "#f3d9ff", 0.45), (1, "#f3d9ff", 0)]))
        props.crystals(svg, x, y, rng.uniform(0.22, 0.32), rng)


def _map_forest(svg, rng):
    for _ in range(40):
        x, y = rng.uniform(0, W), rng.uniform(20, H)
        svg.path(f"M{fmt(x)},{fmt(y)} l-8,-18 M{fmt(x)},{fmt(y)} l0,-22 M{fmt(x)},{fmt(y)} l8,-18", stroke="#4fa64a", stroke_width=5, stroke_linecap="round", fill="none")
    for _ in range(24):
        x, y = rng.uniform(0, W), rng.uniform(20, H)
        for i in range(5):
            a = 2 * math.pi * i / 5
            svg.circle(x + 9 * math.cos(a), y + 9 * math.sin(a), 7, fill=rng.choice(("#ffffff", "#ffe066", "#ffb3c7")))
        svg.circle(x, y, 5, fill="#fcc419")


def _map_moor(svg, rng):
    for _ in range(60):
        svg.circle(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(8, 14), fill=rng.choice(("#c38de3", "#b06bd6")), fill_opacity=0.7)
    for _ in range(10):
        props.rock(svg, rng.uniform(0, W), rng.uniform(40, H), rng.uniform(0.25, 0.4), rng)


def _map_sky(svg, rng):
    for _ in range(10):
        props.cloud(svg, rng.uniform(0, W), rng.uniform(80, H), rng.uniform(0.35, 0.6), rng, c="#ffffff")
    for _ in range(30):
        props.star(svg, rng.uniform(0, W), rng.uniform(30, H), rng.uniform(0.12, 0.25), rng)


def _map_winter(svg, rng):
    for _ in range(12):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        svg.ellipse(x, y, rng.uniform(80, 160), rng.uniform(30, 60), fill="#d6ebff", fill_opacity=0.6)
        svg.ellipse(x - 20, y - 8, 40, 8, fill="#ffffff", fill_opacity=0.7)
    for _ in range(60):
        props.snowflake(svg, rng.uniform(0, W), rng.uniform(0, H), rng.uniform(0.2, 0.4), rng)


# --- world scenery ------------------------------------------------------------------------
# A transparent layer of props along the edges of the stage map; the middle
# stays clear for the roads and buttons.

TOP_PROPS = {
    "water": ("cloud", "bird"), "cave": ("stalactite", "lantern"), "forest": ("cloud", "bird"),
    "moor": ("cloud", "bird"), "sky": ("cloud", "balloon", "star", "kite"), "winter": ("cloud", "snowflakes"),
}


def _draw(svg, theme, prop, x, y, s, rng, flip):
    if flip:
        svg.group(f"translate({fmt(2 * x)} 0) scale(-1 1)")
    if theme == "winter" and prop is props.pine:
        prop(svg, x, y, s, rng, snow=True)
    elif theme == "cave" and prop is props.mushroom:
        prop(svg, x, y, s, rng, glow=True)
    else:
        prop(svg, x, y, s, rng)
    if flip:
        svg.end()


def _top_prop(svg, theme, kind, x, y, s, rng):
    if kind == "cloud":
        props.cloud(svg, x, y, s * 0.8, rng, c="#ffffff" if theme != "winter" else "#f8fbff")
    elif kind == "bird":
        for dx, dy in ((0, 0), (70, -30), (120, 20)):
            props.bird(svg, x + dx * s - 60 * s, y + dy * s - 80 * s, s, rng)
    elif kind == "stalactite":
        for dx, k in ((-70, 0.7), (0, 1.0), (80, 0.6)):
            props.stalagmite(svg, x + dx * s, -10, s * k, rng, up=False)
    elif kind == "lantern":
        svg.path(f"M{fmt(x)},-10 L{fmt(x)},{fmt(y - 200 * s)}", stroke="#6d4c41", stroke_width=6, fill="none")
        props.lantern(svg, x, y, s * 0.8, rng)
    elif kind == "snowflakes":
        for dx, dy, k in ((0, 0, 1.0), (90, 60, 0.6), (-60, 90, 0.7)):
            props.snowflake(svg, x + dx * s, y + dy * s - 100 * s, k * s * 1.2, rng)
    elif kind == "kite":
        # The kite flies 340 units above the hand that holds it: keep it
        # inside the frame.
        props.kite(svg, x, max(y, 380 * s), s, rng)
    else:
        getattr(props, kind)(svg, x, y, s, rng)


def scenery(world):
    """Props along the edges of the stage map for one world, on a clear
    background. Each world draws its own selection and arrangement."""
    theme = world_theme(world)
    svg = Svg(W, H, f"world{world:02d}")
    rng = random.Random(f"world-{world}")
    choices = props.PROPS[theme]
    tall = [p for p in choices if p in props.TALL] or choices
    short = [p for p in choices if p not in props.TALL] or choices
    # Top corners first (they are farthest away), then the sides, then the
    # front corners with their companions.
    tops = TOP_PROPS[theme]
    for x in (220, 1700):
        if rng.random() < 0.8:
            _top_prop(svg, theme, rng.choice(tops), x + rng.uniform(-60, 60), 250 + rng.uniform(-30, 40), 1.1, rng)
    if theme == "sky":  # things that float may also drift along the sides
        for x in (110, 1810):
            if rng.random() < 0.6:
                _top_prop(svg, theme, rng.choice(tops), x, 700 + rng.uniform(-60, 60), 0.9, rng)
    for k in range(rng.randint(0, 2)):
        x = 760 + k * 380 + rng.uniform(-60, 60)
        _draw(svg, theme, rng.choice(short), x, 1090, rng.uniform(0.6, 0.75), rng, rng.random() < 0.5)
    for side in (-1, 1):
        base = 190 if side < 0 else W - 190
        main = rng.choice(tall) if rng.random() < 0.8 else rng.choice(short)
        companions = [rng.choice(short) for _ in range(rng.randint(1, 2))]
        _draw(svg, theme, main, base + rng.uniform(-40, 40), 1075, rng.uniform(1.4, 1.7), rng, side > 0)
        for i, c in enumerate(companions):
            x = base - side * (230 + i * 170) + rng.uniform(-30, 30)
            # Their feet stay above the frame's lower edge.
            _draw(svg, theme, c, x, 1058 + rng.uniform(0, 6), rng.uniform(0.8, 1.0), rng, rng.random() < 0.5)
    return svg.text()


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
