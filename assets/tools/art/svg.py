"""A tiny SVG writer that keeps to what the game's SVG rasteriser draws:
paths and basic shapes, solid fills, linear and radial gradients, group
transforms and opacities. No text, filters, masks, clip paths, <use> or
style sheets. Gradients go into <defs> at the top of the file (the
rasteriser resolves references in document order) and get ids that are
unique to the file, so pictures can be pasted into one page safely."""

import math


def fmt(v):
    if isinstance(v, float):
        s = f"{v:.1f}"
        return s[:-2] if s.endswith(".0") else s
    return str(v)


def attrs(d):
    out = []
    for k, v in d.items():
        if v is None:
            continue
        out.append(f'{k.replace("_", "-")}="{fmt(v)}"')
    return " ".join(out)


class Svg:
    def __init__(self, width, height, ident):
        self.w, self.h = width, height
        self.ident = ident.replace("/", "-")
        self.defs = []
        self.body = []
        self.n = 0

    # --- paint servers -------------------------------------------------------
    def _id(self, kind):
        self.n += 1
        return f"{self.ident}-{kind}{self.n}"

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        gid = self._id("lg")
        s = "".join(f'<stop offset="{fmt(o)}" stop-color="{c}"{_op(a)}/>' for o, c, *a in stops)
        self.defs.append(f'<linearGradient id="{gid}" x1="{pct(x1)}" y1="{pct(y1)}" x2="{pct(x2)}" y2="{pct(y2)}">{s}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        gid = self._id("rg")
        s = "".join(f'<stop offset="{fmt(o)}" stop-color="{c}"{_op(a)}/>' for o, c, *a in stops)
        f = ""
        if fx is not None:
            f = f' fx="{pct(fx)}" fy="{pct(fy)}"'
        self.defs.append(f'<radialGradient id="{gid}" cx="{pct(cx)}" cy="{pct(cy)}" r="{pct(r)}"{f}>{s}</radialGradient>')
        return f"url(#{gid})"

    # --- shapes -----------------------------------------------------------------
    def add(self, text):
        self.body.append(text)

    def circle(self, cx, cy, r, **a):
        self.add(f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" {attrs(a)}/>')

    def ellipse(self, cx, cy, rx, ry, **a):
        self.add(f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" {attrs(a)}/>')

    def rect(self, x, y, w, h, rx=0, **a):
        r = f' rx="{fmt(rx)}" ry="{fmt(rx)}"' if rx else ""
        self.add(f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"{r} {attrs(a)}/>')

    def path(self, d, **a):
        self.add(f'<path d="{d}" {attrs(a)}/>')

    def polygon(self, pts, **a):
        p = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in pts)
        self.add(f'<polygon points="{p}" {attrs(a)}/>')

    def group(self, transform=None, **a):
        t = f' transform="{transform}"' if transform else ""
        self.add(f"<g{t} {attrs(a)}>")

    def end(self):
        self.add("</g>")

    def text(self):
        d = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">\n{d}\n' + "\n".join(self.body) + "\n</svg>\n")


def pct(v):
    """Gradient geometry as percentages: the game's rasteriser reads bare
    numbers as pixels even in bounding-box units."""
    return f"{fmt(float(v) * 100)}%"


def _op(a):
    return f' stop-opacity="{fmt(a[0])}"' if a else ""


# --- geometry helpers -----------------------------------------------------------

def smooth_closed(pts, tension=1.0):
    """A closed path through the points, smoothed with Catmull-Rom curves."""
    n = len(pts)
    d = [f"M{fmt(pts[0][0])},{fmt(pts[0][1])}"]
    for i in range(n):
        p0, p1, p2, p3 = pts[(i - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        d.append(f"C{fmt(c1[0])},{fmt(c1[1])} {fmt(c2[0])},{fmt(c2[1])} {fmt(p2[0])},{fmt(p2[1])}")
    return " ".join(d) + "Z"


def smooth_open(pts, tension=1.0):
    n = len(pts)
    d = [f"M{fmt(pts[0][0])},{fmt(pts[0][1])}"]
    for i in range(n - 1):
        p0, p1, p2 = pts[max(i - 1, 0)], pts[i], pts[i + 1]
        p3 = pts[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        d.append(f"C{fmt(c1[0])},{fmt(c1[1])} {fmt(c2[0])},{fmt(c2[1])} {fmt(p2[0])},{fmt(p2[1])}")
    return " ".join(d)


def radial_points(cx, cy, radius_at, count=48):
    """Points around a centre; radius_at(theta) gives (rx, ry) scale at theta."""
    pts = []
    for i in range(count):
        t = 2 * math.pi * i / count
        rx, ry = radius_at(t)
        pts.append((cx + rx * math.cos(t), cy + ry * math.sin(t)))
    return pts


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mix(c1, c2, t):
    """Blend two #rrggbb colours."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(a, b))


def lighter(c, t=0.35):
    return mix(c, "#ffffff", t)


def darker(c, t=0.3):
    return mix(c, "#1a1030", t)
