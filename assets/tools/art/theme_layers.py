"""The themes' layered scenery (1920 x 1080 each): a far layer (sky, sun and
what lies far off; opaque), a drifting layer (clouds, motes, snow), a middle
layer of hills and a near layer of props. The mini-games show the far, hills
and near layers as one still picture with the drifting layer over it; the
stage map slides its hills and the world's props at their own depths as the
map scrolls.

Every layer but the far one repeats sideways: outlines are sums of sines with
a whole number of waves across the picture, and a shape that crosses an edge
is drawn again one width over, so the right edge runs on into the left."""

import math
import random

import props
from svg import Svg, darker, fmt, lighter

W, H = 1920, 1080
THEMES = ("water", "cave", "forest", "moor", "sky", "winter")


def _ridge(base, waves, step=24):
    """A closed outline along y = base + sum(a sin(2 pi k x / W + p)),
    filled down to the bottom edge."""
    pts = []
    for i in range(0, W + step, step):
        x = min(i, W)
        y = base + sum(a * math.sin(2 * math.pi * k * x / W + p) for k, a, p in waves)
        pts.append(f"{fmt(float(x))},{fmt(float(y))}")
    return f"M0,{H} L" + " L".join(pts) + f" L{W},{H} Z"


def _ridge_y(base, waves, x):
    return base + sum(a * math.sin(2 * math.pi * k * x / W + p) for k, a, p in waves)


def _wrapped(svg, x, reach, draw):
    """Draws draw(x) and, where the shape reaches over an edge, the same
    shape one width over. draw must be deterministic (its own seed)."""
    draw(x)
    if x - reach < 0:
        svg.group(f"translate({W} 0)")
        draw(x)
        svg.end()
    if x + reach > W:
        svg.group(f"translate({-W} 0)")
        draw(x)
        svg.end()


def _prop(svg, fn, x, y, s, seed, reach=None, **kw):
    """One prop, seeded by name so that its wrapped copy is identical."""
    _wrapped(svg, x, reach if reach is not None else 200 * s,
             lambda px: fn(svg, px, y, s, random.Random(seed), **kw))


def _sun(svg, x, y, r):
    svg.circle(x, y, r * 2.2, fill=svg.radial([(0, "#fff3bf", 0.7), (1, "#fff3bf", 0)]))
    svg.circle(x, y, r, fill="#ffe066", stroke="#fcc419", stroke_width=6)


def _sky(svg, top, bottom):
    svg.rect(0, 0, W, H, fill=svg.linear([(0, top), (1, bottom)]))


# --- far: the sky and what lies far off (the mini-games' backgrounds) ---------------

def far(theme, kind="game"):
    """kind "game": a mini-game's scene behind its drifting clouds
    (ThemeArt/Backgrounds): the far layer with the theme's hills and its
    corner props drawn over it. They never move apart in a mini-game, so
    they are one picture there (one full-screen blend a frame rather than
    three). "map": the stage map's far layer alone, a calmer sky
    (ThemeArt/StageBackdrops); its hills and props slide over it."""
    svg = Svg(W, H, f"far-{kind}-{theme}")
    globals()[f"_far_{theme}"](svg, kind == "map")
    if kind == "game":
        globals()[f"_hills_{theme}"](svg)
        _near(svg, theme)
    return svg.text()


def _far_water(svg, calm):
    _sky(svg, "#7cc8f8", "#d8f1ff")
    _sun(svg, 1690, 190, 80)
    sea = 600 if not calm else 640
    svg.rect(0, sea, W, H - sea, fill=svg.linear([(0, "#5ccbf2"), (1, "#2a98d6")]))
    svg.rect(0, sea - 6, W, 10, fill="#ffffff", fill_opacity=0.5)
    for k in range(5):
        y = sea + 40 + k * 70
        d = "M0," + fmt(float(y)) + "".join(
            f" L{x},{fmt(y + 9 * math.sin(2 * math.pi * 12 * x / W + k))}" for x in range(24, W + 24, 24))
        svg.path(d, stroke="#ffffff", stroke_width=5, stroke_opacity=0.35, fill="none", stroke_linecap="round")


def _far_cave(svg, calm):
    svg.rect(0, 0, W, H, fill=svg.radial([(0, "#a08acb"), (0.6, "#6e5899"), (1, "#40325f")], cx=0.5, cy=0.45, r=0.75))
    for x in range(120, W, 320):
        svg.ellipse(x, 470, 70, 380, fill="#7d68a8", fill_opacity=0.35)
    svg.path(_ridge(760, [(2, 40, 0.4), (5, 22, 1.3), (9, 10, 2.1)]), fill="#54447a", fill_opacity=0.8)
    rng = random.Random("far-cave-glow")
    for _ in range(0 if calm else 18):
        x, y = rng.uniform(120, 1800), rng.uniform(260, 640)
        svg.circle(x, y, 16, fill=svg.radial([(0, "#fff3bf", 0.6), (1, "#fff3bf", 0)]))
        svg.circle(x, y, 3.5, fill="#fff9db")


def _far_forest(svg, calm):
    _sky(svg, "#a5dcff", "#eaf8ff")
    _sun(svg, 1600, 170, 70)
    svg.path(_ridge(620, [(1, 50, 0.5), (3, 24, 1.9)]), fill="#cdebbb")


def _far_moor(svg, calm):
    _sky(svg, "#b9dcff", "#fff1dc")
    _sun(svg, 300, 190, 70)
    svg.path(_ridge(600, [(1, 70, 2.0), (2, 30, 0.7)]), fill="#d6bde6")


def _far_sky(svg, calm):
    _sky(svg, "#8ccfff", "#ffe1ef")
    _sun(svg, 1650, 210, 80)
    rng = random.Random("far-sky")
    if not calm:
        props.rainbow(svg, 430, 560, 1.5, rng)
    for x, y in ((700, 320), (760, 280), (1150, 240)):
        props.bird(svg, x, y, 0.9, rng)


def _far_winter(svg, calm):
    _sky(svg, "#a9d4ff", "#eef7ff")
    svg.path(_ridge(640, [(1, 60, 0.9), (3, 30, 2.4)]), fill="#e4f0ff", stroke="#c7daf2", stroke_width=6)
    rng = random.Random("far-winter")
    for x in (420, 560, 1330, 1460):
        props.pine(svg, x, 640 + rng.uniform(-10, 25), 0.38, rng, snow=True)


# --- drifting: clouds, glowing motes, snow ----------------------------------------------

CLOUD_SPOTS = [(180, 210, 0.75), (700, 150, 0.6), (1150, 250, 0.7), (1600, 170, 0.55)]


def drift(theme):
    svg = Svg(W, H, f"drift-{theme}")
    if theme == "cave":
        rng = random.Random("drift-cave")
        for i in range(14):
            x, y = rng.uniform(0, W), rng.uniform(240, 620)
            r = rng.uniform(16, 26)
            _wrapped(svg, x, r, lambda px, y=y, r=r: (
                svg.circle(px, y, r, fill=svg.radial([(0, "#fff3bf", 0.75), (1, "#fff3bf", 0)])),
                svg.circle(px, y, r * 0.22, fill="#fffbe6")))
        return svg.text()
    colour = "#f8fbff" if theme == "winter" else "#ffffff"
    for i, (x, y, s) in enumerate(CLOUD_SPOTS):
        if theme == "sky":
            s *= 1.15
        _prop(svg, props.cloud, x, y, s, f"drift-{theme}-{i}", reach=190 * s, c=colour)
    if theme == "winter":
        rng = random.Random("drift-winter-snow")
        for i in range(36):
            x, y, k = rng.uniform(0, W), rng.uniform(60, 860), rng.uniform(0.15, 0.3)
            _prop(svg, props.snowflake, x, y, k, f"drift-winter-flake-{i}", reach=60 * k)
    return svg.text()


# --- middle: the hills ----------------------------------------------------------------------

def hills(theme):
    svg = Svg(W, H, f"hills-{theme}")
    globals()[f"_hills_{theme}"](svg)
    return svg.text()


def _hills_water(svg):
    back = [(2, 18, 0.3), (5, 8, 1.4)]
    svg.path(_ridge(850, back), fill="#f6d98f")
    front = [(3, 16, 1.1), (7, 6, 0.2)]
    svg.path(_ridge(925, front), fill="#f2cd78")
    for i, x in enumerate((260, 980, 1580)):
        _prop(svg, props.seaweed, x, _ridge_y(850, back, x) + 12, 0.55, f"hills-water-weed-{i}")


def _hills_cave(svg):
    back = [(2, 36, 0.6), (4, 18, 2.0), (9, 7, 0.4)]
    svg.path(_ridge(840, back), fill="#7a5c48")
    front = [(3, 22, 1.3), (6, 10, 0.2)]
    svg.path(_ridge(930, front), fill="#8c6a52")
    for i, (x, s) in enumerate(((330, 0.8), (1010, 0.6), (1480, 0.75))):
        _prop(svg, props.stalagmite, x, _ridge_y(840, back, x) + 20, s, f"hills-cave-mite-{i}", reach=70)


def _hills_forest(svg):
    back = [(2, 40, 0.4), (3, 20, 1.8)]
    svg.path(_ridge(700, back), fill="#a8de8e")
    for i, (x, s) in enumerate(((240, 0.5), (640, 0.42), (1140, 0.48), (1540, 0.4))):
        _prop(svg, props.tree, x, _ridge_y(700, back, x) + 25, s, f"hills-forest-tree-{i}", reach=100 * s + 20)
    front = [(2, 28, 2.3), (5, 12, 0.9)]
    svg.path(_ridge(850, front), fill="#80cc66")


def _hills_moor(svg):
    back = [(1, 45, 0.2), (3, 22, 1.2)]
    svg.path(_ridge(720, back), fill="#a7cf85")
    rng = random.Random("hills-moor-heather")
    for _ in range(48):
        x = rng.uniform(0, W)
        y = _ridge_y(720, back, x) + rng.uniform(20, 120)
        r = rng.uniform(5, 9)
        c = rng.choice(("#b06bd6", "#c38de3"))
        _wrapped(svg, x, r, lambda px, y=y, r=r, c=c: svg.circle(px, y, r, fill=c, fill_opacity=0.8))
    for i, x in enumerate((520, 1320)):
        _prop(svg, props.wall, x, _ridge_y(720, back, x) + 60, 0.5, f"hills-moor-wall-{i}")
    front = [(2, 24, 1.6), (4, 10, 0.3)]
    svg.path(_ridge(870, front), fill="#8fc06b")


def _hills_sky(svg):
    # Banks of soft clouds below: the sky's ground.
    for row, (y, c, s) in enumerate(((900, "#ffffff", 1.25), (990, "#f3f0ff", 1.1))):
        for i, x in enumerate(range(row * 130, W, 260)):
            _prop(svg, props.cloud, x, y + 14 * math.sin(i * 1.7 + row), s, f"hills-sky-{row}-{i}", reach=190 * s, c=c)


def _hills_winter(svg):
    back = [(2, 30, 0.7), (3, 16, 2.2)]
    svg.path(_ridge(790, back), fill="#f2f8ff", stroke="#c7daf2", stroke_width=6)
    for i, (x, s) in enumerate(((300, 0.5), (420, 0.42), (1200, 0.48), (1680, 0.44))):
        _prop(svg, props.pine, x, _ridge_y(790, back, x) + 30, s, f"hills-winter-pine-{i}", reach=90 * s + 20, snow=True)
    front = [(2, 20, 1.9), (5, 8, 0.4)]
    svg.path(_ridge(920, front), fill="#ffffff", stroke="#d3e3f7", stroke_width=6)


# --- near: props in the bottom corners (the mini-games) -----------------------------------
# The middle stays clear: the options and their targets stand there.

NEAR = {
    "water": [(props.palm, 130, 1000, 1.35), (props.bucket, 330, 1060, 0.7), (props.palm, 1810, 1010, 1.15),
              (props.starfish, 1600, 1060, 0.75)],
    "cave": [(props.crystals, 150, 1010, 1.1), (props.mushroom, 340, 1050, 0.75), (props.crystals, 1790, 1020, 1.0),
             (props.lantern, 1640, 900, 0.7)],
    "forest": [(props.tree, 120, 1030, 1.35), (props.bush, 330, 1050, 0.8), (props.tree, 1810, 1040, 1.25),
               (props.flower, 1600, 1065, 0.6)],
    "moor": [(props.heather, 150, 1030, 1.1), (props.rock, 350, 1060, 0.8), (props.heather, 1780, 1040, 1.0),
             (props.sheep, 1580, 1050, 0.75)],
    "sky": [(props.balloon, 150, 900, 1.2), (props.kite, 1760, 880, 0.95)],
    "winter": [(props.pine, 130, 1030, 1.2), (props.penguin, 340, 1060, 0.65), (props.pine, 1800, 1040, 1.1),
               (props.snowman, 1600, 1060, 0.75)],
}


def _near(svg, theme):
    for i, (fn, x, y, s) in enumerate(NEAR[theme]):
        kw = {}
        if theme == "winter" and fn is props.pine:
            kw["snow"] = True
        if theme == "cave" and fn is props.mushroom:
            kw["glow"] = True
        _prop(svg, fn, x, y, s, f"near-{theme}-{i}", **kw)


# --- the stage map's near layer: one world's props along the bottom ------------------------

def world_strip(world, theme):
    """Props spread along the bottom of the stage map, repeating sideways;
    each world draws its own choice and spacing."""
    svg = Svg(W, H, f"world{world:02d}")
    rng = random.Random(f"world-strip-{world}")
    choices = [p for p in props.PROPS[theme] if p not in (props.rainbow, props.star, props.bird)]
    tall = [p for p in choices if p in props.TALL] or choices
    short = [p for p in choices if p not in props.TALL] or choices
    count = rng.randint(5, 6)
    step = W / count
    for i in range(count):
        x = i * step + rng.uniform(0.2, 0.8) * step
        big = i % 2 == 0
        fn = rng.choice(tall if big else short)
        s = rng.uniform(0.85, 1.05) if big else rng.uniform(0.6, 0.8)
        y = 1075 if fn not in (props.balloon, props.kite, props.cloud) else 1000
        if fn is props.cloud:
            y = 1060
        kw = {}
        if theme == "winter" and fn is props.pine:
            kw["snow"] = True
        if theme == "cave" and fn is props.mushroom:
            kw["glow"] = True
        if fn is props.lantern:
            y = 960
        _prop(svg, fn, x, y, s, f"world-strip-{world}-{i}", **kw)
    return svg.text()


def pictures():
    for theme in THEMES:
        yield f"ThemeArt/Backgrounds/{theme}", far(theme)
        yield f"ThemeArt/StageBackdrops/{theme}", far(theme, "map")
        yield f"ThemeArt/Scenery/{theme}/drift", drift(theme)
        yield f"ThemeArt/Scenery/{theme}/hills", hills(theme)
    for world in range(1, 26):
        yield f"ThemeArt/WorldScenery/world{world:02d}", world_strip(world, THEMES[(world - 1) % len(THEMES)])
