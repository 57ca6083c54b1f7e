"""Small scenery props (trees, shells, crystals, sheep, clouds, snowmen ...)
drawn into an Svg at a place and size. Each takes (svg, x, y, s, rng) with
(x, y) the prop's foot and s its scale (1 = about 200 px tall)."""

import math

from svg import darker, fmt, lighter, radial_points, smooth_closed, star_points

INK = "#3a2a4a"


def _stroke(c, s=1.0):
    """Outline in a darker shade; thinner for props drawn small."""
    return {"stroke": darker(c, 0.4), "stroke_width": fmt(max(2.0, 5 * min(1.0, s * 1.6))), "stroke_linejoin": "round"}


# --- water ----------------------------------------------------------------------

def palm(svg, x, y, s, rng):
    trunk = "#c98b4e"
    h = 260 * s
    lean = rng.choice((-1, 1)) * 40 * s
    svg.path(f"M{fmt(x - 16 * s)},{fmt(y)} Q{fmt(x + lean * 0.2)},{fmt(y - h * 0.5)} {fmt(x + lean - 8 * s)},{fmt(y - h)} "
             f"L{fmt(x + lean + 8 * s)},{fmt(y - h)} Q{fmt(x + lean * 0.2 + 20 * s)},{fmt(y - h * 0.5)} {fmt(x + 16 * s)},{fmt(y)} Z",
             fill=trunk, **_stroke(trunk))
    for k in range(4):
        yy = y - h * (0.2 + k * 0.2)
        svg.path(f"M{fmt(x - 10 * s + lean * (0.1 + k * 0.2))},{fmt(yy)} l{fmt(22 * s)},{fmt(-4 * s)}", stroke=darker(trunk, 0.3),
                 stroke_width=4, fill="none", stroke_linecap="round")
    tx, ty = x + lean, y - h
    leaf = "#4fbf5a"
    for ang in (-160, -125, -90, -55, -20, 200):
        a = math.radians(ang)
        ex, ey = tx + math.cos(a) * 150 * s, ty + math.sin(a) * 70 * s + 40 * s
        mx, my = tx + math.cos(a) * 80 * s, ty + math.sin(a) * 70 * s - 30 * s
        svg.path(f"M{fmt(tx)},{fmt(ty)} Q{fmt(mx)},{fmt(my - 20 * s)} {fmt(ex)},{fmt(ey)} Q{fmt(mx)},{fmt(my + 20 * s)} {fmt(tx)},{fmt(ty)} Z",
                 fill=leaf, **_stroke(leaf))
    for dx in (-14, 10, -2):
        svg.circle(tx + dx * s, ty + 14 * s, 14 * s, fill="#8b5a2b", **_stroke("#8b5a2b"))


def shell(svg, x, y, s, rng):
    c = rng.choice(("#ffb4a2", "#ffd6a5", "#f7a6c8"))
    w = 60 * s
    svg.path(f"M{fmt(x - w)},{fmt(y)} Q{fmt(x - w)},{fmt(y - w * 1.3)} {fmt(x)},{fmt(y - w * 1.3)} Q{fmt(x + w)},{fmt(y - w * 1.3)} {fmt(x + w)},{fmt(y)} Z",
             fill=c, **_stroke(c))
    for k in (-2, -1, 0, 1, 2):
        svg.path(f"M{fmt(x + k * w * 0.18)},{fmt(y - 4)} L{fmt(x + k * w * 0.42)},{fmt(y - w * 1.15)}", stroke=darker(c, 0.25),
                 stroke_width=4, fill="none", stroke_linecap="round")
    svg.ellipse(x, y, w * 0.35, w * 0.14, fill=darker(c, 0.15))


def starfish(svg, x, y, s, rng):
    c = rng.choice(("#ff8c69", "#ffa94d", "#ff7aa2"))
    pts = star_points(x, y - 50 * s, 60 * s, 28 * s, 5, -90 + rng.uniform(-15, 15))
    svg.path(smooth_closed(pts, 0.45), fill=c, **_stroke(c))
    for i in range(5):
        a = math.radians(-90 + 72 * i)
        svg.circle(x + math.cos(a) * 28 * s, y - 50 * s + math.sin(a) * 28 * s, 5 * s, fill=lighter(c, 0.5))


def crab(svg, x, y, s, rng):
    c = "#f2644e"
    for side in (-1, 1):
        for k in range(3):
            svg.path(f"M{fmt(x + side * 30 * s)},{fmt(y - 20 * s - k * 8 * s)} l{fmt(side * 40 * s)},{fmt(14 * s + k * 4 * s)}",
                     stroke=darker(c, 0.3), stroke_width=7 * s, fill="none", stroke_linecap="round")
        svg.circle(x + side * 64 * s, y - 80 * s, 22 * s, fill=c, **_stroke(c))
        svg.path(f"M{fmt(x + side * 60 * s)},{fmt(y - 92 * s)} l{fmt(side * 8 * s)},{fmt(-14 * s)}", stroke=lighter(c, 0.6), stroke_width=6 * s,
                 stroke_linecap="round", fill="none")
        svg.path(f"M{fmt(x + side * 40 * s)},{fmt(y - 40 * s)} Q{fmt(x + side * 60 * s)},{fmt(y - 50 * s)} {fmt(x + side * 62 * s)},{fmt(y - 64 * s)}",
                 stroke=darker(c, 0.3), stroke_width=7 * s, fill="none", stroke_linecap="round")
    svg.ellipse(x, y - 36 * s, 48 * s, 32 * s, fill=c, **_stroke(c))
    for side in (-1, 1):
        svg.path(f"M{fmt(x + side * 14 * s)},{fmt(y - 60 * s)} l0,{fmt(-24 * s)}", stroke=darker(c, 0.4), stroke_width=5 * s, fill="none")
        svg.circle(x + side * 14 * s, y - 88 * s, 10 * s, fill="#ffffff", **_stroke("#888888"))
        svg.circle(x + side * 15 * s, y - 87 * s, 5 * s, fill="#2a1a3a")
    svg.path(f"M{fmt(x - 14 * s)},{fmt(y - 34 * s)} Q{fmt(x)},{fmt(y - 22 * s)} {fmt(x + 14 * s)},{fmt(y - 34 * s)}",
             stroke=darker(c, 0.5), stroke_width=5 * s, fill="none", stroke_linecap="round")


def umbrella(svg, x, y, s, rng):
    a, b = rng.choice((("#ff6b6b", "#ffffff"), ("#4dabf7", "#ffe066"), ("#69db7c", "#ffffff")))
    svg.path(f"M{fmt(x)},{fmt(y)} L{fmt(x + 10 * s)},{fmt(y - 230 * s)}", stroke="#8d6e63", stroke_width=10 * s, fill="none", stroke_linecap="round")
    cx, cy, r = x + 10 * s, y - 230 * s, 150 * s
    for k in range(6):
        a0, a1 = math.pi + k * math.pi / 6, math.pi + (k + 1) * math.pi / 6
        svg.path(f"M{fmt(cx)},{fmt(cy - 10 * s)} L{fmt(cx + r * math.cos(a0))},{fmt(cy + r * math.sin(a0) * 0.6)} "
                 f"Q{fmt(cx + r * math.cos((a0 + a1) / 2) * 0.9)},{fmt(cy + r * math.sin((a0 + a1) / 2) * 0.6 + 14 * s)} "
                 f"{fmt(cx + r * math.cos(a1))},{fmt(cy + r * math.sin(a1) * 0.6)} Z",
                 fill=a if k % 2 == 0 else b, **_stroke(a))


def bucket(svg, x, y, s, rng):
    c = rng.choice(("#ffd43b", "#74c0fc", "#ff8787"))
    svg.path(f"M{fmt(x - 50 * s)},{fmt(y - 100 * s)} L{fmt(x + 50 * s)},{fmt(y - 100 * s)} L{fmt(x + 38 * s)},{fmt(y)} L{fmt(x - 38 * s)},{fmt(y)} Z",
             fill=c, **_stroke(c))
    svg.path(f"M{fmt(x - 46 * s)},{fmt(y - 98 * s)} Q{fmt(x)},{fmt(y - 170 * s)} {fmt(x + 46 * s)},{fmt(y - 98 * s)}", stroke=darker(c, 0.3),
             stroke_width=6 * s, fill="none")
    svg.ellipse(x, y - 100 * s, 50 * s, 12 * s, fill=darker(c, 0.2), **_stroke(c))
    svg.path(f"M{fmt(x + 40 * s)},{fmt(y - 10 * s)} l{fmt(50 * s)},{fmt(-120 * s)}", stroke="#ff922b", stroke_width=8 * s, stroke_linecap="round", fill="none")
    svg.ellipse(x + 94 * s, y - 140 * s, 18 * s, 26 * s, fill="#ff922b", **_stroke("#ff922b"))


def seaweed(svg, x, y, s, rng):
    c = "#40c057"
    for dx in (-20, 0, 22):
        h = rng.uniform(120, 190) * s
        svg.path(f"M{fmt(x + dx * s - 10 * s)},{fmt(y)} Q{fmt(x + dx * s - 40 * s)},{fmt(y - h * 0.5)} {fmt(x + dx * s)},{fmt(y - h)} "
                 f"Q{fmt(x + dx * s + 10 * s)},{fmt(y - h * 0.5)} {fmt(x + dx * s + 10 * s)},{fmt(y)} Z", fill=c, **_stroke(c))


def rock(svg, x, y, s, rng, c="#a8a29e"):
    w = rng.uniform(70, 100) * s
    h = rng.uniform(50, 80) * s
    pts = [(x - w, y), (x - w * 0.8, y - h * 0.7), (x - w * 0.2, y - h), (x + w * 0.5, y - h * 0.85), (x + w, y - h * 0.2), (x + w * 0.9, y)]
    svg.path(smooth_closed(pts, 0.8), fill=c, **_stroke(c, s))
    svg.ellipse(x - w * 0.3, y - h * 0.65, w * 0.25, h * 0.12, fill=lighter(c, 0.4))


# --- cave -----------------------------------------------------------------------

def crystals(svg, x, y, s, rng):
    c = rng.choice(("#e599f7", "#66d9e8", "#ffa8a8", "#b197fc"))
    for ang, h, w in ((-25, 150, 34), (0, 210, 44), (22, 140, 32), (-45, 90, 26), (42, 100, 26)):
        a = math.radians(ang)
        hx, hy = math.sin(a) * h * s, -math.cos(a) * h * s
        px, py = math.cos(a) * w * s, math.sin(a) * w * s
        bx, by = x + math.sin(a) * 10 * s, y
        svg.polygon([(bx - px, by - py), (bx - px + hx * 0.8, by - py + hy * 0.8), (bx + hx, by + hy),
                     (bx + px + hx * 0.8, by + py + hy * 0.8), (bx + px, by + py)], fill=c, **_stroke(c))
        svg.polygon([(bx, by), (bx + hx * 0.8, by + hy * 0.8), (bx + hx, by + hy), (bx + px + hx * 0.8, by + py + hy * 0.8), (bx + px, by + py)],
                    fill=lighter(c, 0.35))


def stalagmite(svg, x, y, s, rng, up=True):
    c = "#9c7bb8"
    h = rng.uniform(150, 230) * s * (1 if up else -1)
    w = rng.uniform(40, 60) * s
    svg.path(f"M{fmt(x - w)},{fmt(y)} Q{fmt(x - w * 0.3)},{fmt(y - h * 0.5)} {fmt(x)},{fmt(y - h)} Q{fmt(x + w * 0.3)},{fmt(y - h * 0.5)} {fmt(x + w)},{fmt(y)} Z",
             fill=c, **_stroke(c))
    svg.path(f"M{fmt(x - w * 0.5)},{fmt(y - h * 0.1)} Q{fmt(x - w * 0.15)},{fmt(y - h * 0.5)} {fmt(x - w * 0.05)},{fmt(y - h * 0.8)}",
             stroke=lighter(c, 0.35), stroke_width=8 * s, fill="none", stroke_linecap="round")


def mushroom(svg, x, y, s, rng, glow=False):
    cap = rng.choice(("#ff6b6b", "#f783ac", "#ffa94d")) if not glow else rng.choice(("#63e6be", "#74c0fc", "#da77f2"))
    if glow:
        svg.circle(x, y - 90 * s, 110 * s, fill=svg.radial([(0, cap, 0.55), (1, cap, 0)]))
    svg.path(f"M{fmt(x - 22 * s)},{fmt(y)} Q{fmt(x - 26 * s)},{fmt(y - 60 * s)} {fmt(x - 16 * s)},{fmt(y - 90 * s)} L{fmt(x + 16 * s)},{fmt(y - 90 * s)} "
             f"Q{fmt(x + 26 * s)},{fmt(y - 60 * s)} {fmt(x + 22 * s)},{fmt(y)} Z", fill="#fff4e6", **_stroke("#e0c9a6"))
    svg.path(f"M{fmt(x - 80 * s)},{fmt(y - 80 * s)} Q{fmt(x - 80 * s)},{fmt(y - 170 * s)} {fmt(x)},{fmt(y - 170 * s)} "
             f"Q{fmt(x + 80 * s)},{fmt(y - 170 * s)} {fmt(x + 80 * s)},{fmt(y - 80 * s)} Z", fill=cap, **_stroke(cap))
    for dx, dy, r in ((-40, -112, 13), (10, -140, 15), (44, -104, 11)):
        svg.circle(x + dx * s, y + dy * s, r * s, fill="#ffffff", fill_opacity=0.9)


def lantern(svg, x, y, s, rng):
    svg.circle(x, y - 120 * s, 110 * s, fill=svg.radial([(0, "#fff3bf", 0.8), (1, "#ffd43b", 0)]))
    svg.path(f"M{fmt(x)},{fmt(y)} L{fmt(x)},{fmt(y - 70 * s)}", stroke="#6d4c41", stroke_width=12 * s, fill="none")
    svg.rect(x - 36 * s, y - 170 * s, 72 * s, 100 * s, 16 * s, fill="#ffe066", **_stroke("#c9a227"))
    svg.rect(x - 42 * s, y - 184 * s, 84 * s, 20 * s, 8 * s, fill="#8d6e63", **_stroke("#8d6e63"))
    svg.rect(x - 42 * s, y - 76 * s, 84 * s, 16 * s, 8 * s, fill="#8d6e63", **_stroke("#8d6e63"))
    svg.ellipse(x, y - 120 * s, 16 * s, 26 * s, fill="#fff9db")


def minecart(svg, x, y, s, rng):
    c = "#a1887f"
    svg.path(f"M{fmt(x - 120 * s)},{fmt(y - 6 * s)} L{fmt(x + 120 * s)},{fmt(y - 6 * s)}", stroke="#6d4c41", stroke_width=8 * s, fill="none")
    svg.path(f"M{fmt(x - 90 * s)},{fmt(y - 130 * s)} L{fmt(x + 90 * s)},{fmt(y - 130 * s)} L{fmt(x + 70 * s)},{fmt(y - 40 * s)} L{fmt(x - 70 * s)},{fmt(y - 40 * s)} Z",
             fill=c, **_stroke(c))
    for dx in (-40, 0, 40):
        svg.circle(x + dx * s, y - 140 * s, 26 * s, fill=rng.choice(("#e599f7", "#66d9e8", "#ffd43b")), **_stroke("#7950f2"))
    for dx in (-50, 50):
        svg.circle(x + dx * s, y - 30 * s, 22 * s, fill="#495057", **_stroke("#495057"))
        svg.circle(x + dx * s, y - 30 * s, 8 * s, fill="#adb5bd")


# --- forest -----------------------------------------------------------------------

def tree(svg, x, y, s, rng):
    green = rng.choice(("#51cf66", "#40c057", "#69db7c", "#37b24d"))
    trunk = "#a0522d"
    svg.path(f"M{fmt(x - 20 * s)},{fmt(y)} L{fmt(x - 14 * s)},{fmt(y - 150 * s)} L{fmt(x + 14 * s)},{fmt(y - 150 * s)} L{fmt(x + 20 * s)},{fmt(y)} Z",
             fill=trunk, **_stroke(trunk))
    cy = y - 210 * s
    blobs = [(0, 0, 100), (-70, 30, 70), (70, 30, 70), (-40, -60, 70), (40, -60, 70)]
    pts = radial_points(x, cy, lambda t: (110 * s * (1 + 0.08 * math.sin(6 * t)), 100 * s * (1 + 0.08 * math.sin(6 * t))), 48)
    svg.path(smooth_closed(pts), fill=green, **_stroke(green))
    for dx, dy, r in blobs[1:]:
        svg.circle(x + dx * s * 0.8, cy + dy * s * 0.6, r * s * 0.35, fill=lighter(green, 0.2))
    if rng.random() < 0.5:
        for dx, dy in ((-40, 10), (30, -30), (50, 30)):
            svg.circle(x + dx * s, cy + dy * s, 11 * s, fill="#ff6b6b", **_stroke("#ff6b6b"))


def pine(svg, x, y, s, rng, snow=False):
    green = "#2f9e44" if not snow else "#2b8a3e"
    svg.rect(x - 16 * s, y - 60 * s, 32 * s, 60 * s, 4 * s, fill="#8b5a2b", **_stroke("#8b5a2b"))
    for k, (w, top) in enumerate(((120, 160), (95, 230), (70, 290))):
        base = y - 40 * s - k * 60 * s
        svg.path(f"M{fmt(x - w * s)},{fmt(base)} Q{fmt(x)},{fmt(base + 16 * s)} {fmt(x + w * s)},{fmt(base)} L{fmt(x)},{fmt(y - top * s - 40 * s)} Z",
                 fill=green, **_stroke(green))
        if snow:
            svg.path(f"M{fmt(x - w * s * 0.55)},{fmt(base - (top - 100 - k * 40) * s * 0.0 - 40 * s)} L{fmt(x)},{fmt(y - top * s - 40 * s)} L{fmt(x + w * s * 0.55)},{fmt(base - 40 * s)} "
                     f"Q{fmt(x + w * s * 0.3)},{fmt(base - 30 * s)} {fmt(x + w * s * 0.15)},{fmt(base - 44 * s)} Q{fmt(x)},{fmt(base - 30 * s)} {fmt(x - w * s * 0.2)},{fmt(base - 42 * s)} Z",
                     fill="#ffffff", stroke="#c5d8f0", stroke_width=3)


def bush(svg, x, y, s, rng, c=None):
    c = c or rng.choice(("#69db7c", "#8ce99a", "#51cf66"))
    for dx, r in ((-60, 55), (0, 75), (60, 55)):
        svg.circle(x + dx * s, y - r * s * 0.8, r * s, fill=c, **_stroke(c))
    svg.rect(x - 110 * s, y - 30 * s, 220 * s, 30 * s, 0, fill=c)
    if rng.random() < 0.6:
        for dx, dy in ((-50, -70), (10, -110), (55, -60)):
            svg.circle(x + dx * s, y + dy * s, 9 * s, fill=rng.choice(("#ff8787", "#fcc419", "#f783ac")))


def flower(svg, x, y, s, rng):
    petal = rng.choice(("#ff8787", "#fcc419", "#f783ac", "#ffffff", "#b197fc"))
    svg.path(f"M{fmt(x)},{fmt(y)} Q{fmt(x - 10 * s)},{fmt(y - 50 * s)} {fmt(x)},{fmt(y - 100 * s)}", stroke="#37b24d", stroke_width=8 * s, fill="none")
    svg.ellipse(x + 18 * s, y - 40 * s, 20 * s, 9 * s, fill="#51cf66")
    for i in range(6):
        a = 2 * math.pi * i / 6
        svg.circle(x + math.cos(a) * 22 * s, y - 110 * s + math.sin(a) * 22 * s, 16 * s, fill=petal, **_stroke(petal))
    svg.circle(x, y - 110 * s, 14 * s, fill="#ffd43b", **_stroke("#f59f00"))


def log(svg, x, y, s, rng):
    c = "#b7794a"
    svg.rect(x - 110 * s, y - 70 * s, 200 * s, 70 * s, 30 * s, fill=c, **_stroke(c))
    svg.ellipse(x + 90 * s, y - 35 * s, 26 * s, 35 * s, fill="#e8c39e", **_stroke(c))
    svg.ellipse(x + 90 * s, y - 35 * s, 12 * s, 17 * s, fill="none", stroke=darker(c, 0.2), stroke_width=4)
    mushroom(svg, x - 60 * s, y - 60 * s, 0.35 * s, rng)


def fern(svg, x, y, s, rng):
    c = "#2f9e44"
    for ang in (-60, -30, 0, 30, 60):
        a = math.radians(ang - 90)
        ex, ey = x + math.cos(a) * 150 * s, y + math.sin(a) * 150 * s
        svg.path(f"M{fmt(x)},{fmt(y)} Q{fmt((x + ex) / 2 + 20 * s)},{fmt((y + ey) / 2)} {fmt(ex)},{fmt(ey)}", stroke=c, stroke_width=28 * s,
                 fill="none", stroke_linecap="round")
        svg.path(f"M{fmt(x)},{fmt(y)} Q{fmt((x + ex) / 2 + 20 * s)},{fmt((y + ey) / 2)} {fmt(ex)},{fmt(ey)}", stroke=lighter(c, 0.3),
                 stroke_width=8 * s, fill="none", stroke_linecap="round")


# --- moor -------------------------------------------------------------------------

def heather(svg, x, y, s, rng):
    bush(svg, x, y, s * 0.8, rng, c="#8fb36b")
    for _ in range(14):
        dx, dy = rng.uniform(-90, 90) * s, rng.uniform(-120, -20) * s
        svg.circle(x + dx, y + dy, rng.uniform(7, 11) * s, fill=rng.choice(("#c38de3", "#b06bd6", "#e0a6f0")))


def sheep(svg, x, y, s, rng):
    wool = "#fbf7ef"
    for dx in (-40, 30):
        svg.rect(x + dx * s, y - 50 * s, 14 * s, 50 * s, 6 * s, fill="#4a3a3a")
    pts = radial_points(x, y - 90 * s, lambda t: (85 * s * (1 + 0.1 * abs(math.sin(5 * t))), 55 * s * (1 + 0.1 * abs(math.sin(5 * t)))), 40)
    svg.path(smooth_closed(pts), fill=wool, **_stroke("#c9bfae"))
    side = rng.choice((-1, 1))
    hx = x + side * 78 * s
    svg.ellipse(hx, y - 100 * s, 30 * s, 36 * s, fill="#4a3a3a", **_stroke("#4a3a3a"))
    svg.ellipse(hx - side * 26 * s, y - 118 * s, 16 * s, 8 * s, fill="#4a3a3a")
    svg.circle(hx - 10 * s, y - 106 * s, 6 * s, fill="#ffffff")
    svg.circle(hx + 10 * s, y - 106 * s, 6 * s, fill="#ffffff")
    svg.circle(hx - 10 * s, y - 105 * s, 3 * s, fill="#1a1a1a")
    svg.circle(hx + 10 * s, y - 105 * s, 3 * s, fill="#1a1a1a")


def wall(svg, x, y, s, rng):
    for row in range(2):
        for k in range(4):
            c = rng.choice(("#b0a89e", "#a39a8f", "#c2bab0"))
            svg.ellipse(x - 150 * s + k * 95 * s + row * 45 * s, y - 28 * s - row * 50 * s, 52 * s, 30 * s, fill=c, **_stroke(c))


def signpost(svg, x, y, s, rng):
    c = "#b7794a"
    svg.rect(x - 10 * s, y - 200 * s, 20 * s, 200 * s, 4 * s, fill=c, **_stroke(c))
    svg.path(f"M{fmt(x - 10 * s)},{fmt(y - 190 * s)} L{fmt(x + 90 * s)},{fmt(y - 190 * s)} L{fmt(x + 115 * s)},{fmt(y - 165 * s)} L{fmt(x + 90 * s)},{fmt(y - 140 * s)} L{fmt(x - 10 * s)},{fmt(y - 140 * s)} Z",
             fill=lighter(c, 0.2), **_stroke(c))
    svg.path(f"M{fmt(x + 10 * s)},{fmt(y - 120 * s)} L{fmt(x - 90 * s)},{fmt(y - 120 * s)} L{fmt(x - 115 * s)},{fmt(y - 95 * s)} L{fmt(x - 90 * s)},{fmt(y - 70 * s)} L{fmt(x + 10 * s)},{fmt(y - 70 * s)} Z",
             fill=lighter(c, 0.2), **_stroke(c))


def marbles(svg, x, y, s, rng):
    for dx, r in ((-40, 26), (10, 32), (52, 22)):
        c = rng.choice(("#4dabf7", "#ff6b6b", "#51cf66", "#fcc419", "#cc5de8"))
        svg.circle(x + dx * s, y - r * s, r * s, fill=svg.radial([(0, lighter(c, 0.6)), (0.6, c), (1, darker(c, 0.2))], cx=0.35, cy=0.3, r=0.7),
                   **_stroke(c))
        svg.path(f"M{fmt(x + dx * s - r * s * 0.5)},{fmt(y - r * s)} Q{fmt(x + dx * s)},{fmt(y - r * s * 1.6)} {fmt(x + dx * s + r * s * 0.5)},{fmt(y - r * s)}",
                 stroke="#ffffff", stroke_width=4 * s, fill="none", stroke_opacity=0.7)


def standing_stone(svg, x, y, s, rng):
    c = rng.choice(("#b5adc4", "#a9a3b5"))
    w, h = rng.uniform(44, 56) * s, rng.uniform(190, 240) * s
    svg.path(f"M{fmt(x - w)},{fmt(y)} Q{fmt(x - w * 1.1)},{fmt(y - h * 0.7)} {fmt(x - w * 0.4)},{fmt(y - h)} Q{fmt(x + w * 0.5)},{fmt(y - h * 1.05)} {fmt(x + w * 0.9)},{fmt(y - h * 0.75)} "
             f"Q{fmt(x + w * 1.1)},{fmt(y - h * 0.3)} {fmt(x + w)},{fmt(y)} Z", fill=c, **_stroke(c, s))
    svg.path(f"M{fmt(x - w * 0.5)},{fmt(y - h * 0.85)} Q{fmt(x - w * 0.7)},{fmt(y - h * 0.5)} {fmt(x - w * 0.55)},{fmt(y - h * 0.2)}", stroke=lighter(c, 0.4),
             stroke_width=fmt(10 * s), fill="none", stroke_linecap="round")
    for dx in (-0.6, 0.1, 0.7):
        svg.ellipse(x + dx * w, y - 6 * s, 22 * s, 12 * s, fill="#8fc06b")
    svg.circle(x + w * 0.3, y - h * 0.45, 12 * s, fill="#9ccc65", fill_opacity=0.8)


def windswept_tree(svg, x, y, s, rng):
    trunk = "#8d6e63"
    svg.path(f"M{fmt(x - 18 * s)},{fmt(y)} Q{fmt(x - 10 * s)},{fmt(y - 120 * s)} {fmt(x + 50 * s)},{fmt(y - 200 * s)} L{fmt(x + 70 * s)},{fmt(y - 190 * s)} "
             f"Q{fmt(x + 20 * s)},{fmt(y - 110 * s)} {fmt(x + 18 * s)},{fmt(y)} Z", fill=trunk, **_stroke(trunk, s))
    green = "#6fae4f"
    pts = radial_points(x + 90 * s, y - 230 * s, lambda t: (130 * s * (1 + 0.1 * math.sin(5 * t)), 60 * s * (1 + 0.1 * math.sin(5 * t))), 40)
    svg.path(smooth_closed(pts), fill=green, **_stroke(green, s))
    svg.ellipse(x + 60 * s, y - 246 * s, 50 * s, 18 * s, fill=lighter(green, 0.25))


# --- sky ---------------------------------------------------------------------------

def cloud(svg, x, y, s, rng, c="#ffffff"):
    w = 150 * s
    pts = []
    bumps = [(-1.0, 0.3, 0.45), (-0.55, -0.2, 0.6), (0.05, -0.45, 0.7), (0.6, -0.15, 0.55), (1.0, 0.3, 0.4)]
    for bx, by, r in bumps:
        svg.circle(x + bx * w, y - 60 * s + by * w * 0.6, r * w * 0.75, fill=c)
    svg.rect(x - w * 1.1, y - 60 * s, w * 2.2, 40 * s, 20 * s, fill=c)
    svg.ellipse(x, y - 30 * s, w * 1.05, 18 * s, fill=darker(c, 0.06), fill_opacity=0.5)


def balloon(svg, x, y, s, rng):
    c = rng.choice(("#ff6b6b", "#fcc419", "#4dabf7", "#da77f2", "#69db7c"))
    svg.path(f"M{fmt(x)},{fmt(y)} Q{fmt(x + 20 * s)},{fmt(y - 60 * s)} {fmt(x)},{fmt(y - 120 * s)}", stroke="#868e96", stroke_width=3, fill="none")
    svg.ellipse(x, y - 190 * s, 55 * s, 70 * s, fill=c, **_stroke(c))
    svg.polygon([(x - 9 * s, y - 114 * s), (x + 9 * s, y - 114 * s), (x, y - 124 * s)], fill=darker(c, 0.2))
    svg.ellipse(x - 20 * s, y - 215 * s, 12 * s, 22 * s, fill="#ffffff", fill_opacity=0.6)


def kite(svg, x, y, s, rng):
    a, b = rng.choice((("#ff6b6b", "#ffe066"), ("#4dabf7", "#ffffff"), ("#cc5de8", "#ffd8a8")))
    top, cx = y - 260 * s, x + 30 * s
    svg.path(f"M{fmt(cx)},{fmt(top + 150 * s)} Q{fmt(x - 30 * s)},{fmt(y - 60 * s)} {fmt(x)},{fmt(y)}", stroke="#868e96", stroke_width=3, fill="none")
    svg.polygon([(cx, top - 80 * s), (cx + 60 * s, top + 20 * s), (cx, top + 150 * s), (cx - 60 * s, top + 20 * s)], fill=a, **_stroke(a))
    svg.polygon([(cx, top - 80 * s), (cx + 60 * s, top + 20 * s), (cx, top + 20 * s)], fill=b)
    svg.polygon([(cx, top + 150 * s), (cx - 60 * s, top + 20 * s), (cx, top + 20 * s)], fill=b)
    for k in range(3):
        yy = top + 176 * s + k * 34 * s  # the tail ends above the hand, inside the frame
        svg.path(f"M{fmt(cx - 14 * s)},{fmt(yy - 10 * s)} L{fmt(cx + 14 * s)},{fmt(yy + 10 * s)} M{fmt(cx + 14 * s)},{fmt(yy - 10 * s)} L{fmt(cx - 14 * s)},{fmt(yy + 10 * s)}",
                 stroke=a, stroke_width=6 * s, stroke_linecap="round", fill="none")


def bird(svg, x, y, s, rng):
    svg.path(f"M{fmt(x - 40 * s)},{fmt(y - 10 * s)} Q{fmt(x - 20 * s)},{fmt(y - 34 * s)} {fmt(x)},{fmt(y - 8 * s)} Q{fmt(x + 20 * s)},{fmt(y - 34 * s)} {fmt(x + 40 * s)},{fmt(y - 10 * s)}",
             stroke="#5c5470", stroke_width=7 * s, fill="none", stroke_linecap="round", stroke_linejoin="round")


def star(svg, x, y, s, rng):
    c = rng.choice(("#ffe066", "#ffd43b", "#fff3bf"))
    svg.path(smooth_closed(star_points(x, y - 50 * s, 52 * s, 24 * s, 5), 0.35), fill=c, **_stroke("#f59f00", s))


def rainbow(svg, x, y, s, rng):
    for k, c in enumerate(("#ff6b6b", "#ffa94d", "#ffe066", "#69db7c", "#4dabf7", "#b197fc")):
        r = (170 - k * 20) * s
        svg.path(f"M{fmt(x - r)},{fmt(y)} A{fmt(r)},{fmt(r)} 0 0 1 {fmt(x + r)},{fmt(y)}", stroke=c, stroke_width=20 * s, fill="none")
    cloud(svg, x - 150 * s, y + 30 * s, 0.5 * s, rng)
    cloud(svg, x + 150 * s, y + 30 * s, 0.5 * s, rng)


# --- winter --------------------------------------------------------------------------

def snowman(svg, x, y, s, rng):
    w = "#ffffff"
    st = {"stroke": "#b8cde8", "stroke_width": 5}
    svg.circle(x, y - 70 * s, 72 * s, fill=w, **st)
    svg.circle(x, y - 180 * s, 52 * s, fill=w, **st)
    svg.circle(x, y - 262 * s, 40 * s, fill=w, **st)
    scarf = rng.choice(("#ff6b6b", "#4dabf7", "#cc5de8"))
    svg.rect(x - 44 * s, y - 232 * s, 88 * s, 18 * s, 9 * s, fill=scarf)
    svg.rect(x + 14 * s, y - 230 * s, 18 * s, 50 * s, 8 * s, fill=scarf)
    svg.circle(x - 14 * s, y - 272 * s, 6 * s, fill="#2a2a3a")
    svg.circle(x + 14 * s, y - 272 * s, 6 * s, fill="#2a2a3a")
    svg.polygon([(x, y - 262 * s), (x + 40 * s, y - 254 * s), (x, y - 250 * s)], fill="#ff922b")
    svg.path(f"M{fmt(x - 16 * s)},{fmt(y - 244 * s)} Q{fmt(x)},{fmt(y - 234 * s)} {fmt(x + 16 * s)},{fmt(y - 244 * s)}", stroke="#2a2a3a", stroke_width=4 * s, fill="none",
             stroke_linecap="round")
    for dy in (-190, -160):
        svg.circle(x, y + dy * s, 6 * s, fill="#2a2a3a")
    for side in (-1, 1):
        svg.path(f"M{fmt(x + side * 48 * s)},{fmt(y - 185 * s)} l{fmt(side * 60 * s)},{fmt(-40 * s)}", stroke="#8b5a2b", stroke_width=7 * s, fill="none",
                 stroke_linecap="round")


def igloo(svg, x, y, s, rng):
    svg.path(f"M{fmt(x - 150 * s)},{fmt(y)} A{fmt(150 * s)},{fmt(130 * s)} 0 0 1 {fmt(x + 150 * s)},{fmt(y)} Z", fill="#f1f7ff", stroke="#a9c4e8", stroke_width=5)
    for k in (1, 2):
        yy = y - k * 42 * s
        half = 150 * s * math.sqrt(max(0.0, 1 - (k * 42 / 130) ** 2))
        svg.path(f"M{fmt(x - half)},{fmt(yy)} L{fmt(x + half)},{fmt(yy)}", stroke="#c7daf2", stroke_width=4, fill="none")
    svg.path(f"M{fmt(x - 45 * s)},{fmt(y)} L{fmt(x - 45 * s)},{fmt(y - 45 * s)} A{fmt(45 * s)},{fmt(45 * s)} 0 0 1 {fmt(x + 45 * s)},{fmt(y - 45 * s)} L{fmt(x + 45 * s)},{fmt(y)} Z",
             fill="#4a6a95", stroke="#a9c4e8", stroke_width=5)


def snowpile(svg, x, y, s, rng):
    svg.path(f"M{fmt(x - 140 * s)},{fmt(y)} Q{fmt(x - 100 * s)},{fmt(y - 90 * s)} {fmt(x - 20 * s)},{fmt(y - 70 * s)} Q{fmt(x + 40 * s)},{fmt(y - 120 * s)} {fmt(x + 100 * s)},{fmt(y - 60 * s)} "
             f"Q{fmt(x + 140 * s)},{fmt(y - 40 * s)} {fmt(x + 150 * s)},{fmt(y)} Z", fill="#ffffff", stroke="#c5d8f0", stroke_width=5)


def penguin(svg, x, y, s, rng):
    svg.ellipse(x, y - 90 * s, 58 * s, 90 * s, fill="#2f3a56", **_stroke("#2f3a56"))
    svg.ellipse(x, y - 80 * s, 40 * s, 70 * s, fill="#ffffff")
    for side in (-1, 1):
        svg.circle(x + side * 16 * s, y - 130 * s, 10 * s, fill="#ffffff")
        svg.circle(x + side * 16 * s, y - 129 * s, 5 * s, fill="#1a1a1a")
        svg.ellipse(x + side * 20 * s, y - 4 * s, 22 * s, 9 * s, fill="#ff922b")
        svg.path(f"M{fmt(x + side * 54 * s)},{fmt(y - 110 * s)} Q{fmt(x + side * 80 * s)},{fmt(y - 70 * s)} {fmt(x + side * 60 * s)},{fmt(y - 50 * s)}",
                 stroke="#2f3a56", stroke_width=16 * s, fill="none", stroke_linecap="round")
    svg.polygon([(x - 12 * s, y - 116 * s), (x + 12 * s, y - 116 * s), (x, y - 100 * s)], fill="#ff922b")
    svg.rect(x - 44 * s, y - 150 * s, 88 * s, 16 * s, 8 * s, fill=rng.choice(("#ff6b6b", "#4dabf7", "#fcc419")))


def icerock(svg, x, y, s, rng):
    rock(svg, x, y, s, rng, c="#bfe3ff")


def snowflake(svg, x, y, s, rng):
    for k in range(3):
        a = math.radians(k * 60)
        dx, dy = math.cos(a) * 40 * s, math.sin(a) * 40 * s
        svg.path(f"M{fmt(x - dx)},{fmt(y - dy)} L{fmt(x + dx)},{fmt(y + dy)}", stroke="#ffffff", stroke_width=7 * s, stroke_linecap="round", fill="none")
    svg.circle(x, y, 8 * s, fill="#ffffff")


PROPS = {
    "water": [palm, shell, starfish, crab, umbrella, bucket, seaweed, rock],
    "cave": [crystals, stalagmite, mushroom, lantern, minecart, rock],
    "forest": [tree, pine, bush, flower, mushroom, log, fern],
    "moor": [heather, sheep, wall, signpost, standing_stone, windswept_tree, rock, marbles],
    "sky": [cloud, balloon, kite, rainbow, star, bird],
    "winter": [pine, snowman, igloo, snowpile, penguin, icerock],
}

TALL = {palm, tree, pine, umbrella, lantern, balloon, kite, signpost, snowman, stalagmite, standing_stone, windswept_tree}
