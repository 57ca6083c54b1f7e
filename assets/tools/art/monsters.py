"""The 25 world monsters, each with a neutral, a happy and a sad face.

Every monster is drawn from a small recipe: body shape, colours, number of
eyes, what grows on top (horns, ears, antennae, ...), a pattern and a few
extras. Faces share one canvas of 512 x 512 so the three pictures of one
monster line up exactly."""

import math

from svg import Svg, darker, fmt, lighter, mix, radial_points, smooth_closed, star_points

# name: (body colour, shape, eyes, top, pattern, extras, iris colour)
MONSTERS = {
    "ack":    ("#f5923e", "round",  2, "horns",      "spots",    [],          "#3b7dd8"),
    "bood":   ("#3cc3b4", "ghost",  1, "tuft",       "none",     [],          "#6b3fa0"),
    "caga":   ("#9b6ad6", "pear",   3, "antennae",   "belly",    [],          "#2d9c5a"),
    "dindow": ("#7ccf5a", "tall",   2, "stalks",     "spots",    ["fangs"],   "#8a4b1f"),
    "elp":    ("#f48fb1", "round",  2, "ears_bunny", "heart",    [],          "#3b7dd8"),
    "frug":   ("#b5d335", "wide",   2, "frog_eyes",  "freckles", [],          "#6b4a1f"),
    "grimp":  ("#4f8ff0", "square", 2, "ears_cat",   "stripes",  [],          "#e0781f"),
    "hender": ("#ef6b5b", "round",  2, "one_horn",   "belly",    [],          "#2d7a9c"),
    "ippa":   ("#b79cf2", "cloud",  2, "sprout",     "freckles", [],          "#c2487a"),
    "jig":    ("#47c9e8", "cone",   2, "antennae",   "spots",    [],          "#7b3fb0"),
    "ko":     ("#d9924e", "round",  2, "ears_round", "belly",    ["small"],   "#4a2f1a"),
    "laz":    ("#e2457a", "wide",   2, "spikes",     "freckles", [],          "#2f8f6a"),
    "marf":   ("#6fd3a0", "wide",   2, "ears_floppy", "spots",   ["tongue"],  "#7a4a20"),
    "nim":    ("#8fc8f5", "ghost",  2, "curl",       "freckles", ["small"],   "#5a3aa0"),
    "obb":    ("#f5b335", "round",  1, "antenna",    "stripes",  [],          "#2a8a4a"),
    "pesh":   ("#f7a97a", "pear",   2, "ears_cat",   "belly",    ["whiskers"], "#2f6fb8"),
    "quamp":  ("#3d43a8", "blob",   3, "horns",      "belly",    [],          "#e8a21f"),
    "rikken": ("#f06c3c", "tall",   2, "spikes",     "belly",    ["fangs"],   "#2a7a3a"),
    "thup":   ("#e3c08d", "wide",   2, "fins",       "freckles", [],          "#2f5fa8"),
    "urg":    ("#4eae6b", "blob",   2, "horns_small", "belly",   ["fangs"],   "#a0401f"),
    "vorp":   ("#5c6bc0", "egg",    2, "stalks",     "stripes",  [],          "#d8a01f"),
    "wibbin": ("#e87fd8", "tall",   2, "ears_round", "spots",    [],          "#3a6fd0"),
    "xar":    ("#8fa5b8", "cone",   3, "fins",       "belly",    [],          "#c84a2f"),
    "yeep":   ("#ffd84d", "round",  2, "tuft",       "belly",    ["beak", "small"], "#3a5fb8"),
    "zababa": ("#4d5670", "tall",   2, "antennae",   "stripes",  ["bow"],     "#b8407a"),
}

ORDER = sorted(MONSTERS)
FACES = ("neutral", "happy", "sad")
INK = "#3a2340"


class Body:
    """Outline of a body shape and where its parts go."""

    def __init__(self, shape, small):
        self.shape = shape
        k = 0.86 if small else 1.0
        self.cx = 256
        sizes = {
            "round": (165, 160), "tall": (128, 185), "wide": (198, 140), "pear": (150, 165),
            "egg": (150, 168), "blob": (165, 155), "square": (160, 150), "ghost": (150, 170),
            "cloud": (168, 150), "cone": (160, 172),
        }
        rx, ry = sizes[shape]
        self.rx, self.ry = rx * k, ry * k
        self.cy = 452 - self.ry - 8  # stands on the ground line

    def scale(self, t):
        s, c = math.sin(t), math.cos(t)
        if self.shape == "pear":
            return 1 + 0.2 * s, 1.0
        if self.shape == "egg":
            return 1 - 0.14 * s, 1.0
        if self.shape == "blob":
            return 1 + 0.045 * math.sin(5 * t + 0.6), 1 + 0.045 * math.sin(5 * t + 0.6)
        if self.shape == "square":
            px = math.copysign(abs(c) ** 0.45, c) / (c if abs(c) > 1e-6 else 1)
            py = math.copysign(abs(s) ** 0.45, s) / (s if abs(s) > 1e-6 else 1)
            return (px if abs(c) > 1e-6 else 1), (py if abs(s) > 1e-6 else 1)
        if self.shape == "ghost":
            if s > 0:
                return 1.0, 0.92 + 0.06 * math.cos(8 * t)
            return 1.0, 1.0
        if self.shape == "cloud":
            b = 1 + 0.07 * abs(math.sin(4 * t))
            return b, b
        if self.shape == "cone":
            return 0.58 + 0.42 * (0.5 + 0.5 * s) ** 0.8 + 0.1, 1.0
        return 1.0, 1.0

    def point(self, t, inset=1.0):
        sx, sy = self.scale(t)
        return (self.cx + self.rx * sx * inset * math.cos(t), self.cy + self.ry * sy * inset * math.sin(t))

    def outline(self):
        return smooth_closed(radial_points(self.cx, self.cy, lambda t: (self.rx * self.scale(t)[0], self.ry * self.scale(t)[1]), 72))

    def top(self):
        return self.point(-math.pi / 2)

    def bottom(self):
        return self.point(math.pi / 2)

    def half_width(self, y):
        """Half the body's width at height y (approximate, from the outline)."""
        best = 0
        for i in range(360):
            t = 2 * math.pi * i / 360
            x, py = self.point(t)
            if abs(py - y) < 4:
                best = max(best, abs(x - self.cx))
        return best or self.rx * 0.5


def draw_monster(svg, name, face, transform=None):
    colour, shape, eyes, top, pattern, extras, iris = MONSTERS[name]
    body = Body(shape, "small" in extras)
    line = darker(colour, 0.45)
    if pattern in ("belly", "heart"):
        accent = mix(colour, "#ffffff", 0.55)
    elif pattern == "stripes":
        # A dark body gets light stripes, so they show at any size.
        accent = darker(colour, 0.3) if _lightness(colour) > 0.4 else "#f4f1ea"
    else:
        accent = darker(colour, 0.18)
    tx, ty = body.top()
    # Shrink tall or wide monsters about their feet so every part stays on the canvas.
    headroom = {"horns": 80, "horns_small": 50, "one_horn": 100, "ears_round": 56, "ears_cat": 92,
                "ears_bunny": 150, "curl": 80, "antennae": 128, "antenna": 128, "stalks": 142, "tuft": 86,
                "sprout": 104, "spikes": 56, "frog_eyes": 60}.get(top, 10)
    reach = body.rx + (100 if top == "fins" else 84)
    k = min(1.0, (458 - 14) / (458 - (ty - headroom)), 244 / reach)
    fit = f"translate(256 458) scale({k:.3f}) translate(-256 -458)"
    svg.group(f"{transform} {fit}" if transform else fit)
    bx, by = body.bottom()
    height = by - ty
    face_y = ty + height * (0.36 if shape != "cone" else 0.45)
    mouth_y = ty + height * (0.62 if shape != "cone" else 0.68)
    if top == "stalks":
        mouth_y = ty + height * 0.45
    sad = face == "sad"
    happy = face == "happy"

    # Ground shadow.
    svg.ellipse(body.cx, 458, body.rx * 0.95, 16, fill="#2a1a3a", fill_opacity=0.16)

    # Behind the body: top parts (eye stalks too: they grow from behind the
    # head, so they never cross the face), arms, feet.
    _top_parts(svg, body, top, colour, line, face)
    if top == "stalks":
        _eyes(svg, body, eyes, face_y, colour, line, iris, face, top, part="stalks")
    if top != "fins":
        _arms(svg, body, colour, line, face)
    for side in (-1, 1):
        fx = body.cx + side * body.rx * 0.42
        svg.ellipse(fx, by - 6, 46, 26, fill=darker(colour, 0.12), stroke=line, stroke_width=6)

    # The body, softly lit from the top left.
    shade = svg.radial([(0, lighter(colour, 0.3)), (0.7, colour), (1, mix(colour, line, 0.25))],
                       cx=0.4, cy=0.35, r=0.75)
    svg.path(body.outline(), fill=shade, stroke=line, stroke_width=7, stroke_linejoin="round")

    _pattern(svg, body, pattern, colour, accent, face_y, mouth_y)
    if top == "frog_eyes":
        _frog_eyes(svg, body, colour, line, iris, face)
    else:
        _eyes(svg, body, eyes, face_y, colour, line, iris, face, top)
    _mouth(svg, body, mouth_y, extras, face, line)
    if "whiskers" in extras:
        for side in (-1, 1):
            for k in (-1, 0, 1):
                x0 = body.cx + side * body.rx * 0.42
                svg.path(f"M{fmt(x0)},{fmt(mouth_y - 8 + k * 12)} l{fmt(side * 52)},{fmt(k * 10 - 4)}",
                         stroke=line, stroke_width=4, stroke_linecap="round", fill="none")
    if "bow" in extras:
        bx0, by0 = body.point(-math.pi / 2 - 0.55)
        _bow(svg, bx0, by0 + 14, "#ff6fa8", line)
    if happy:
        for sx, sy, r in ((body.cx - body.rx - 18, ty + 40, 20), (body.cx + body.rx + 14, ty + 70, 15)):
            svg.polygon(star_points(sx, sy, r, r * 0.38, 4, -90), fill="#ffe066", stroke="#e0a800", stroke_width=3)
    svg.end()


def _lightness(colour):
    r, g, b = (int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
    return 0.299 * r + 0.587 * g + 0.114 * b


def _bow(svg, x, y, colour, line):
    svg.path(f"M{fmt(x)},{fmt(y)} l-34,-20 l0,40 Z", fill=colour, stroke=line, stroke_width=4, stroke_linejoin="round")
    svg.path(f"M{fmt(x)},{fmt(y)} l34,-20 l0,40 Z", fill=colour, stroke=line, stroke_width=4, stroke_linejoin="round")
    svg.circle(x, y, 9, fill=lighter(colour, 0.3), stroke=line, stroke_width=4)


def _top_parts(svg, body, top, colour, line, face):
    horn = "#fff1c9"
    inner = "#ffb3c7"
    droop = 10 if face == "sad" else 0
    if top in ("horns", "horns_small"):
        size = 70 if top == "horns" else 42
        for side in (-1, 1):
            t = -math.pi / 2 + side * 0.62
            x, y = body.point(t, 0.92)
            tip_x, tip_y = x + side * size * 0.75, y - size * 1.05 + droop
            d = (f"M{fmt(x - side * 22)},{fmt(y + 6)} Q{fmt(x - side * 4)},{fmt(y - size * 0.6)} {fmt(tip_x)},{fmt(tip_y)} "
                 f"Q{fmt(x + side * 18)},{fmt(y - size * 0.25)} {fmt(x + side * 26)},{fmt(y + 14)} Z")
            svg.path(d, fill=horn, stroke=line, stroke_width=6, stroke_linejoin="round")
    elif top == "one_horn":
        x, y = body.top()
        svg.path(f"M{fmt(x - 30)},{fmt(y + 14)} Q{fmt(x - 8)},{fmt(y - 60)} {fmt(x + 4)},{fmt(y - 96 + droop)} "
                 f"Q{fmt(x + 14)},{fmt(y - 50)} {fmt(x + 30)},{fmt(y + 14)} Z",
                 fill="#ffe08a", stroke=line, stroke_width=6, stroke_linejoin="round")
        for k in (0, 1):
            yy = y - 18 - k * 26
            svg.path(f"M{fmt(x - 18 + k * 6)},{fmt(yy)} Q{fmt(x)},{fmt(yy - 10)} {fmt(x + 16 - k * 6)},{fmt(yy - 6)}",
                     stroke="#e0a800", stroke_width=4, fill="none", stroke_linecap="round")
    elif top == "ears_round":
        for side in (-1, 1):
            x, y = body.point(-math.pi / 2 + side * 0.75, 0.95)
            svg.circle(x, y - 10, 44, fill=colour, stroke=line, stroke_width=6)
            svg.circle(x, y - 10, 24, fill=inner)
    elif top == "ears_cat":
        for side in (-1, 1):
            x, y = body.point(-math.pi / 2 + side * 0.6, 0.93)
            tip = (x + side * 34, y - 88 + droop)
            svg.path(f"M{fmt(x - 46)},{fmt(y + 12)} Q{fmt(tip[0] - side * 6)},{fmt(tip[1] - 8)} {fmt(tip[0])},{fmt(tip[1])} "
                     f"Q{fmt(tip[0] + side * 4)},{fmt(tip[1] + 10)} {fmt(x + 46)},{fmt(y + 12)} Z",
                     fill=colour, stroke=line, stroke_width=6, stroke_linejoin="round")
            svg.path(f"M{fmt(x - 22)},{fmt(y + 4)} L{fmt(tip[0] - side * 2)},{fmt(tip[1] + 26)} L{fmt(x + 22)},{fmt(y + 4)} Z",
                     fill=inner, stroke_linejoin="round")
    elif top == "ears_bunny":
        for side in (-1, 1):
            x, y = body.point(-math.pi / 2 + side * 0.35, 0.9)
            tilt = side * (14 + (28 if face == "sad" else 0))
            svg.group(f"rotate({tilt} {fmt(x)} {fmt(y)})")
            svg.ellipse(x, y - 80, 34, 96, fill=colour, stroke=line, stroke_width=6)
            svg.ellipse(x, y - 78, 17, 70, fill=inner)
            svg.end()
    elif top == "ears_floppy":
        for side in (-1, 1):
            x, y = body.point(-math.pi / 2 + side * 0.85, 0.98)
            rot = side * (30 if face == "neutral" else (55 if face == "happy" else 8))
            svg.group(f"rotate({rot} {fmt(x)} {fmt(y)})")
            svg.ellipse(x + side * 6, y + 56, 42, 84, fill=darker(colour, 0.2), stroke=line, stroke_width=6)
            svg.end()
    elif top in ("antennae", "antenna"):
        sides = (-1, 1) if top == "antennae" else (0,)
        for side in sides:
            x, y = body.point(-math.pi / 2 + side * 0.38, 0.95)
            ex, ey = x + side * 46, y - 100 + droop * 2
            svg.path(f"M{fmt(x)},{fmt(y + 10)} Q{fmt(x + side * 6)},{fmt(y - 60)} {fmt(ex)},{fmt(ey)}",
                     stroke=line, stroke_width=8, fill="none", stroke_linecap="round")
            svg.circle(ex, ey, 20, fill="#ffe066", stroke=line, stroke_width=6)
            svg.circle(ex - 6, ey - 6, 6, fill="#ffffff")
    elif top == "stalks":
        pass  # the eyes themselves stand on stalks (drawn with the eyes)
    elif top == "tuft":
        x, y = body.top()
        for k, (dx, h, rot) in enumerate(((-26, 62, -28), (0, 80, 0), (26, 62, 28))):
            svg.group(f"rotate({rot} {fmt(x + dx * 0.3)} {fmt(y + 10)})")
            svg.path(f"M{fmt(x + dx * 0.3 - 14)},{fmt(y + 12)} Q{fmt(x + dx * 0.3 - 16)},{fmt(y - h * 0.6)} {fmt(x + dx * 0.3)},{fmt(y - h + droop)} "
                     f"Q{fmt(x + dx * 0.3 + 16)},{fmt(y - h * 0.6)} {fmt(x + dx * 0.3 + 14)},{fmt(y + 12)} Z",
                     fill=darker(colour, 0.12), stroke=line, stroke_width=6, stroke_linejoin="round")
            svg.end()
    elif top == "curl":
        x, y = body.top()
        w = 8 if face != "sad" else 14
        svg.path(f"M{fmt(x - 10)},{fmt(y + 14)} C{fmt(x - 30)},{fmt(y - 40)} {fmt(x + 40)},{fmt(y - 70 + w)} {fmt(x + 34)},{fmt(y - 34 + w)} "
                 f"C{fmt(x + 30)},{fmt(y - 10 + w)} {fmt(x + 2)},{fmt(y - 16 + w)} {fmt(x + 10)},{fmt(y - 34 + w)}",
                 stroke=line, stroke_width=22, fill="none", stroke_linecap="round")
        svg.path(f"M{fmt(x - 10)},{fmt(y + 14)} C{fmt(x - 30)},{fmt(y - 40)} {fmt(x + 40)},{fmt(y - 70 + w)} {fmt(x + 34)},{fmt(y - 34 + w)} "
                 f"C{fmt(x + 30)},{fmt(y - 10 + w)} {fmt(x + 2)},{fmt(y - 16 + w)} {fmt(x + 10)},{fmt(y - 34 + w)}",
                 stroke=darker(colour, 0.1), stroke_width=10, fill="none", stroke_linecap="round")
    elif top == "sprout":
        x, y = body.top()
        svg.path(f"M{fmt(x)},{fmt(y + 8)} Q{fmt(x - 4)},{fmt(y - 40)} {fmt(x + 2)},{fmt(y - 62 + droop)}",
                 stroke="#3e8e3e", stroke_width=8, fill="none", stroke_linecap="round")
        for side in (-1, 1):
            lx, ly = x + 2, y - 60 + droop
            svg.path(f"M{fmt(lx)},{fmt(ly)} Q{fmt(lx + side * 30)},{fmt(ly - 40)} {fmt(lx + side * 62)},{fmt(ly - 16)} "
                     f"Q{fmt(lx + side * 30)},{fmt(ly + 16)} {fmt(lx)},{fmt(ly)} Z",
                     fill="#6fcf5a", stroke="#3e8e3e", stroke_width=5, stroke_linejoin="round")
    elif top == "spikes":
        for k in range(5):
            t = -math.pi / 2 + (k - 2) * 0.36
            x, y = body.point(t, 0.96)
            nx, ny = math.cos(t), math.sin(t)
            h = 54 - abs(k - 2) * 8
            tip = (x + nx * h, y + ny * h + droop * 0.5)
            px, py = -ny * 24, nx * 24
            svg.path(f"M{fmt(x - px)},{fmt(y - py)} Q{fmt(tip[0] - px * 0.2)},{fmt(tip[1] - py * 0.2)} {fmt(tip[0])},{fmt(tip[1])} "
                     f"Q{fmt(tip[0] + px * 0.2)},{fmt(tip[1] + py * 0.2)} {fmt(x + px)},{fmt(y + py)} Z",
                     fill="#ffd166", stroke=line, stroke_width=5, stroke_linejoin="round")
    elif top == "fins":
        for side in (-1, 1):
            x, y = body.point(math.pi / 2 - side * (math.pi / 2 + 0.1) + (0 if side > 0 else 0), 0.96)
            x, y = body.cx + side * body.rx * 0.97, body.cy - body.ry * 0.05
            flap = -20 if face == "happy" else (18 if face == "sad" else 0)
            svg.path(f"M{fmt(x)},{fmt(y - 40)} Q{fmt(x + side * 80)},{fmt(y - 70 + flap)} {fmt(x + side * 86)},{fmt(y + flap)} "
                     f"Q{fmt(x + side * 50)},{fmt(y + 10)} {fmt(x)},{fmt(y + 40)} Z",
                     fill=lighter(colour, 0.25), stroke=line, stroke_width=6, stroke_linejoin="round")
            for k in (-1, 0, 1):
                svg.path(f"M{fmt(x + side * 10)},{fmt(y + k * 16)} Q{fmt(x + side * 40)},{fmt(y + k * 18 - 18 + flap * 0.5)} {fmt(x + side * 66)},{fmt(y + k * 10 - 20 + flap)}",
                         stroke=line, stroke_width=3, fill="none", stroke_linecap="round", stroke_opacity=0.5)


def _arms(svg, body, colour, line, face):
    for side in (-1, 1):
        y = body.cy + body.ry * 0.22
        x = body.cx + side * body.half_width(y) * 0.96
        if face == "happy":
            rot, dy = side * -50, -36
        elif face == "sad":
            rot, dy = side * 18, 18
        else:
            rot, dy = side * -12, 0
        svg.group(f"rotate({rot} {fmt(x)} {fmt(y + dy)})")
        svg.ellipse(x + side * 28, y + dy, 42, 26, fill=colour, stroke=line, stroke_width=6)
        svg.end()


def _pattern(svg, body, pattern, colour, accent, face_y, mouth_y):
    cx, cy, rx, ry = body.cx, body.cy, body.rx, body.ry
    belly_y = cy + ry * 0.42
    if pattern == "belly":
        svg.ellipse(cx, belly_y, rx * 0.5, ry * 0.36, fill=accent)
    elif pattern == "heart":
        x, y, s = cx, belly_y - 14, rx * 0.34
        svg.path(f"M{fmt(x)},{fmt(y + s * 0.9)} C{fmt(x - s * 1.4)},{fmt(y)} {fmt(x - s * 0.9)},{fmt(y - s * 0.9)} {fmt(x)},{fmt(y - s * 0.35)} "
                 f"C{fmt(x + s * 0.9)},{fmt(y - s * 0.9)} {fmt(x + s * 1.4)},{fmt(y)} {fmt(x)},{fmt(y + s * 0.9)} Z", fill=accent)
    elif pattern == "spots":
        for t, inset, r in ((2.5, 0.72, 22), (0.55, 0.74, 18), (2.0, 0.55, 13), (1.05, 0.58, 15), (-0.35, 0.78, 12), (3.5, 0.78, 14)):
            x, y = body.point(t, inset)
            if abs(y - face_y) < 60 and abs(x - cx) < rx * 0.6:
                continue
            svg.circle(x, y, r, fill=accent, fill_opacity=0.8)
    elif pattern == "stripes":
        for k in (-1, 0, 1):
            x = cx + k * 34
            y = body.top()[1] + 26 + abs(k) * 6
            svg.path(f"M{fmt(x - 10)},{fmt(y)} Q{fmt(x)},{fmt(y + 34)} {fmt(x + 10)},{fmt(y)} Z", fill=accent)
        for side in (-1, 1):
            for k in range(3):
                y = belly_y - 30 + k * 34
                hw = body.half_width(y)
                x0 = cx + side * (hw - 6)
                svg.path(f"M{fmt(x0)},{fmt(y - 10)} Q{fmt(x0 - side * 40)},{fmt(y)} {fmt(x0)},{fmt(y + 10)} Z", fill=accent)
    elif pattern == "freckles":
        for side in (-1, 1):
            for dx, dy in ((0, 0), (16, 10), (-14, 12)):
                svg.circle(cx + side * (rx * 0.5 + dx), mouth_y - 22 + dy, 4.5, fill=darker(colour, 0.3), fill_opacity=0.7)


def _eye(svg, x, y, r, iris, line, face, lid_colour, side):
    look_y = r * 0.14 if face == "sad" else (-r * 0.04 if face == "happy" else 0)
    svg.circle(x, y, r, fill="#ffffff", stroke=line, stroke_width=max(4, r * 0.1))
    ir = r * 0.6
    ix, iy = x + side * r * 0.05, y + look_y
    svg.circle(ix, iy, ir, fill=iris)
    svg.circle(ix, iy, ir * 0.55, fill="#1e1430")
    svg.circle(ix - ir * 0.38, iy - ir * 0.42, ir * (0.36 if face == "happy" else 0.3), fill="#ffffff")
    svg.circle(ix + ir * 0.36, iy + ir * 0.34, ir * 0.13, fill="#ffffff")
    if face == "sad":
        # Drooping upper lid: lower at the outer corner.
        outer, inner = (math.radians(192), math.radians(296)) if side < 0 else (math.radians(244), math.radians(348))
        a, b = (outer, inner) if side < 0 else (outer, inner)
        x1, y1 = x + r * math.cos(a), y + r * math.sin(a)
        x2, y2 = x + r * math.cos(b), y + r * math.sin(b)
        svg.path(f"M{fmt(x1)},{fmt(y1)} A{fmt(r)},{fmt(r)} 0 0 1 {fmt(x2)},{fmt(y2)} Z",
                 fill=lid_colour, stroke=line, stroke_width=max(4, r * 0.1), stroke_linejoin="round")
    elif face == "happy":
        # The cheek pushes the lower lid up in a curve. It has no outline of
        # its own (a line across the eye reads as glasses when small); it
        # covers the bottom of the eye, outline and all.
        w = max(4, r * 0.1)
        a, b = math.radians(20), math.radians(160)
        x1, y1 = x + (r + w) * math.cos(a), y + (r + w) * math.sin(a)
        x2, y2 = x + (r + w) * math.cos(b), y + (r + w) * math.sin(b)
        svg.path(f"M{fmt(x1)},{fmt(y1)} A{fmt(r + w)},{fmt(r + w)} 0 0 1 {fmt(x2)},{fmt(y2)} "
                 f"Q{fmt(x)},{fmt(y + r * 0.05)} {fmt(x1)},{fmt(y1)} Z", fill=lid_colour)


def _brows(svg, x, y, r, line, face, side):
    if face == "sad":
        # Inner ends raised: a worried look.
        svg.path(f"M{fmt(x + side * r * 0.8)},{fmt(y - r - 8)} Q{fmt(x)},{fmt(y - r - 16)} {fmt(x - side * r * 0.7)},{fmt(y - r - 34)}",
                 stroke=line, stroke_width=8, fill="none", stroke_linecap="round")
    elif face == "happy":
        svg.path(f"M{fmt(x - r * 0.7)},{fmt(y - r - 16)} Q{fmt(x)},{fmt(y - r - 40)} {fmt(x + r * 0.7)},{fmt(y - r - 16)}",
                 stroke=line, stroke_width=8, fill="none", stroke_linecap="round")


def _eyes(svg, body, count, face_y, colour, line, iris, face, top, part="eyes"):
    """Draws the eyes, or with part="stalks" only the stalks they stand on."""
    rx = body.rx
    if count == 1:
        spots = [(body.cx, face_y, min(70, rx * 0.42), 1)]
    elif count == 2:
        r = min(50, rx * 0.3)
        gap = min(rx * 0.36, body.half_width(face_y) - r - 10)
        spots = [(body.cx - gap, face_y, r, -1), (body.cx + gap, face_y, r, 1)]
    else:
        r = min(38, rx * 0.24)
        gap = min(rx * 0.44, body.half_width(face_y) - r - 8)
        spots = [(body.cx - gap, face_y + 8, r, -1), (body.cx, face_y - 22, r * 1.1, 1), (body.cx + gap, face_y + 8, r, 1)]
    stalks = top == "stalks"
    lid = lighter(colour, 0.05)
    for x, y, r, side in spots:
        if stalks:
            ex, ey = x + side * 30, body.top()[1] - 62 + (16 if face == "sad" else 0)
            rx0, ry0 = x * 0.6 + body.cx * 0.4, body.top()[1] + 40
            if part == "stalks":
                for width, paint in ((26, line), (14, colour)):
                    svg.path(f"M{fmt(rx0)},{fmt(ry0)} Q{fmt(x + side * 6)},{fmt(ey + 30)} {fmt(ex)},{fmt(ey)}",
                             stroke=paint, stroke_width=width, fill="none", stroke_linecap="round")
                continue
            x, y = ex, ey
            r = r * 0.9
        _eye(svg, x, y, r, iris, line, face, lid, side)
        if not stalks:
            _brows(svg, x, y, r, line, face, side)
    if part == "stalks":
        return
    if face == "sad":
        x, y, r, side = spots[-1]
        if stalks:
            x, y = x + side * 30, body.top()[1] - 62 + 16
        tx, ty = (x + r * 0.35, y + r + 14) if count > 1 else (x + r * 0.95, y + r * 0.6)
        svg.path(f"M{fmt(tx)},{fmt(ty)} Q{fmt(tx - 14)},{fmt(ty + 22)} {fmt(tx)},{fmt(ty + 30)} Q{fmt(tx + 14)},{fmt(ty + 22)} {fmt(tx)},{fmt(ty)} Z",
                 fill="#7cc8ff", stroke="#3f8fd0", stroke_width=3)


def _frog_eyes(svg, body, colour, line, iris, face):
    ty = body.top()[1]
    for side in (-1, 1):
        x = body.cx + side * body.rx * 0.45
        y = ty + 18
        svg.circle(x, y, 56, fill=colour, stroke=line, stroke_width=7)
        _eye(svg, x, y - 4, 40, iris, line, face, lighter(colour, 0.05), side)
        if face != "neutral":
            _brows(svg, x, y - 14, 40, line, face, side)
    if face == "sad":
        x = body.cx + body.rx * 0.45
        tx, ty2 = x + 14, ty + 70
        svg.path(f"M{fmt(tx)},{fmt(ty2)} Q{fmt(tx - 14)},{fmt(ty2 + 22)} {fmt(tx)},{fmt(ty2 + 30)} Q{fmt(tx + 14)},{fmt(ty2 + 22)} {fmt(tx)},{fmt(ty2)} Z",
                 fill="#7cc8ff", stroke="#3f8fd0", stroke_width=3)


def _mouth(svg, body, y, extras, face, line):
    cx = body.cx
    w = min(body.rx * 0.42, 74)
    if "beak" in extras:
        open_ = 30 if face == "happy" else (6 if face == "sad" else 14)
        # A wide smile or frown behind the beak, so the face reads without
        # the blush.
        if face == "happy":
            svg.path(f"M{fmt(cx - 66)},{fmt(y - 16)} Q{fmt(cx)},{fmt(y + 66)} {fmt(cx + 66)},{fmt(y - 16)}",
                     stroke=line, stroke_width=8, fill="none", stroke_linecap="round")
        elif face == "sad":
            svg.path(f"M{fmt(cx - 56)},{fmt(y + 46)} Q{fmt(cx)},{fmt(y + 4)} {fmt(cx + 56)},{fmt(y + 46)}",
                     stroke=line, stroke_width=8, fill="none", stroke_linecap="round")
        svg.path(f"M{fmt(cx - 34)},{fmt(y - 10)} Q{fmt(cx)},{fmt(y - 30)} {fmt(cx + 34)},{fmt(y - 10)} L{fmt(cx)},{fmt(y + 14)} Z",
                 fill="#ff9f1c", stroke=line, stroke_width=5, stroke_linejoin="round")
        svg.path(f"M{fmt(cx - 26)},{fmt(y - 2)} L{fmt(cx)},{fmt(y + 14 + open_)} L{fmt(cx + 26)},{fmt(y - 2)} Z",
                 fill="#f08000", stroke=line, stroke_width=5, stroke_linejoin="round")
        if face == "happy":
            svg.path(f"M{fmt(cx - 16)},{fmt(y + 6)} Q{fmt(cx)},{fmt(y + 14 + open_ * 0.8)} {fmt(cx + 16)},{fmt(y + 6)} Z",
                     fill="#ff7f9a")
            _cheeks(svg, body, y, w)
        return
    if face == "happy":
        d = f"M{fmt(cx - w)},{fmt(y - 8)} Q{fmt(cx)},{fmt(y - 2)} {fmt(cx + w)},{fmt(y - 8)} Q{fmt(cx + w * 0.8)},{fmt(y + w * 1.05)} {fmt(cx)},{fmt(y + w * 1.0)} Q{fmt(cx - w * 0.8)},{fmt(y + w * 1.05)} {fmt(cx - w)},{fmt(y - 8)} Z"
        svg.path(d, fill="#7a2338", stroke=line, stroke_width=7, stroke_linejoin="round")
        ty = y + w * 0.72
        svg.path(f"M{fmt(cx - w * 0.5)},{fmt(ty + 4)} Q{fmt(cx)},{fmt(ty - w * 0.4)} {fmt(cx + w * 0.5)},{fmt(ty + 4)} Q{fmt(cx)},{fmt(ty + w * 0.28)} {fmt(cx - w * 0.5)},{fmt(ty + 4)} Z",
                 fill="#ff7f9a")
        if "fangs" in extras:
            for side in (-1, 1):
                fx = cx + side * w * 0.45
                svg.path(f"M{fmt(fx - 10)},{fmt(y - 5)} L{fmt(fx)},{fmt(y + 16)} L{fmt(fx + 10)},{fmt(y - 5)} Z", fill="#ffffff")
        _cheeks(svg, body, y, w)
    elif face == "sad":
        svg.path(f"M{fmt(cx - w * 0.6)},{fmt(y + 22)} Q{fmt(cx)},{fmt(y - 12)} {fmt(cx + w * 0.6)},{fmt(y + 22)}",
                 stroke=line, stroke_width=9, fill="none", stroke_linecap="round")
    else:
        svg.path(f"M{fmt(cx - w * 0.7)},{fmt(y)} Q{fmt(cx)},{fmt(y + w * 0.55)} {fmt(cx + w * 0.7)},{fmt(y)}",
                 stroke=line, stroke_width=9, fill="none", stroke_linecap="round")
        if "fangs" in extras:
            for side in (-1, 1):
                fx = cx + side * w * 0.32
                svg.path(f"M{fmt(fx - 9)},{fmt(y + w * 0.18)} L{fmt(fx)},{fmt(y + w * 0.18 + 16)} L{fmt(fx + 9)},{fmt(y + w * 0.18)} Z",
                         fill="#ffffff", stroke=line, stroke_width=3, stroke_linejoin="round")
        if "tongue" in extras:
            svg.path(f"M{fmt(cx + 4)},{fmt(y + w * 0.26)} Q{fmt(cx + 10)},{fmt(y + w * 0.8)} {fmt(cx + 28)},{fmt(y + w * 0.7)} Q{fmt(cx + 34)},{fmt(y + w * 0.35)} {fmt(cx + 30)},{fmt(y + w * 0.2)} Z",
                     fill="#ff7f9a", stroke=line, stroke_width=4, stroke_linejoin="round")


def _cheeks(svg, body, y, w):
    for side in (-1, 1):
        svg.ellipse(body.cx + side * (w + 34), y - 6, 24, 14, fill="#ff6f91", fill_opacity=0.45)


def monster_svg(name, face):
    svg = Svg(512, 512, f"{name}-{face}")
    draw_monster(svg, name, face)
    return svg.text()
