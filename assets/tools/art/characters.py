"""Our characters as layered rigs: every part is its own picture on the
same square canvas, so the game stacks the parts at one spot and moves
only what animates (pupils, lids, mouth shapes, symbols). The numbers that
the game needs (eye centres, the top of the eyes) are listed in RIGS and
repeated in audio/characters/rig_layouts.cpp."""

import math

from svg import Svg, darker, lighter, star_points, smooth_closed

S = 512
INK = "#2b2447"

# name: body colour, eye centres, eye radii (rx, ry), pupil radius, mouth centre
RIGS = {
    "Tibo": dict(body="#4cb4e6", eyes=((198, 255), (314, 255)), eye=(50, 58), pupil=27, mouth=(256, 352)),
    "Beaver": dict(body="#a8703e", eyes=((206, 232), (306, 232)), eye=(36, 42), pupil=20, mouth=(256, 366)),
    "Reginald": dict(body="#e8903a", eyes=((214, 298), (298, 298)), eye=(30, 36), pupil=17, mouth=(256, 372)),
}


def _svg(ident):
    return Svg(S, S, ident)


# --- bodies -------------------------------------------------------------------

def tibo_body():
    s = _svg("tibo-body")
    c = RIGS["Tibo"]["body"]
    line = darker(c, 0.35)
    shade = s.radial([(0, lighter(c, 0.25)), (0.7, c), (1, darker(c, 0.12))], cx=0.42, cy=0.35, r=0.7)
    s.ellipse(256, 492, 150, 16, fill="#000000", fill_opacity=0.12)
    for x in (190, 322):  # feet
        s.ellipse(x, 468, 58, 28, fill="#f5a53c", stroke=darker("#f5a53c"), stroke_width=6)
    for x, rot in ((96, -25), (416, 25)):  # arms
        s.group(f"rotate({rot} {x} 340)")
        s.ellipse(x, 340, 34, 62, fill=c, stroke=line, stroke_width=7)
        s.end()
    for x in (146, 366):  # ears
        s.circle(x, 146, 52, fill=c, stroke=line, stroke_width=8)
        s.circle(x, 150, 28, fill="#ffb3c7")
    s.path("M236,146 C228,110 250,90 262,102 C270,86 296,98 284,128 Z", fill="#ffd34d", stroke=darker("#ffd34d"), stroke_width=6)
    s.ellipse(256, 300, 178, 168, fill=shade, stroke=line, stroke_width=9)
    s.ellipse(256, 372, 112, 88, fill=lighter(c, 0.72))
    for x in (150, 362):  # cheeks
        s.ellipse(x, 330, 30, 18, fill="#ff8fb0", fill_opacity=0.55)
    return s.text()


def beaver_body():
    s = _svg("beaver-body")
    c = RIGS["Beaver"]["body"]
    line = darker(c, 0.35)
    s.ellipse(256, 494, 150, 14, fill="#000000", fill_opacity=0.12)
    s.group("rotate(-28 396 420)")  # the flat tail behind
    s.ellipse(396, 420, 112, 46, fill="#6f4526", stroke=darker("#6f4526"), stroke_width=6)
    for dx in (-60, -20, 20, 60):
        s.path(f"M{396 + dx},384 L{396 + dx + 16},456", stroke=darker("#6f4526", 0.2), stroke_width=5, fill="none")
    s.end()
    for x in (150, 362):
        s.circle(x, 152, 32, fill=c, stroke=line, stroke_width=7)
        s.circle(x, 156, 16, fill=darker(c, 0.25))
    for x in (196, 316):
        s.ellipse(x, 470, 50, 24, fill=darker(c, 0.2), stroke=line, stroke_width=6)
    shade = s.radial([(0, lighter(c, 0.2)), (0.75, c), (1, darker(c, 0.12))], cx=0.42, cy=0.35, r=0.7)
    s.ellipse(256, 310, 150, 170, fill=shade, stroke=line, stroke_width=9)
    s.ellipse(256, 400, 92, 72, fill=lighter(c, 0.55))
    s.ellipse(256, 336, 88, 62, fill="#f0d2a8", stroke=darker("#f0d2a8", 0.15), stroke_width=5)
    s.ellipse(256, 306, 28, 19, fill=INK)
    s.ellipse(248, 300, 9, 5, fill="#ffffff", fill_opacity=0.7)
    return s.text()


def reginald_body():
    s = _svg("reginald-body")
    c = RIGS["Reginald"]["body"]
    line = darker(c, 0.35)
    s.ellipse(256, 490, 140, 14, fill="#000000", fill_opacity=0.12)
    spikes = []
    for i in range(15):
        a = math.radians(200 + i * 10)
        r = 196 if i % 2 == 0 else 150
        spikes.append((256 + r * math.cos(a), 318 + r * 0.95 * math.sin(a)))
    spikes = [(100, 400)] + spikes + [(412, 400)]
    s.polygon(spikes, fill=darker(c, 0.3), stroke=darker(c, 0.5), stroke_width=6)
    for x in (200, 312):
        s.ellipse(x, 468, 40, 22, fill=darker(c, 0.15), stroke=line, stroke_width=5)
    s.ellipse(256, 330, 150, 138, fill=c, stroke=line, stroke_width=8)
    s.ellipse(256, 352, 112, 96, fill="#fbe3c4")
    s.circle(256, 348, 15, fill=INK)
    s.path("M228,374 Q256,398 284,374", fill="none", stroke=INK, stroke_width=7, stroke_linecap="round")
    for x in (182, 330):
        s.ellipse(x, 356, 20, 12, fill="#ff8fb0", fill_opacity=0.55)
    return s.text()


# --- eyes, pupils, lids -----------------------------------------------------------

def eye_whites(name):
    r = RIGS[name]
    s = _svg(f"{name}-eyes")
    rx, ry = r["eye"]
    for x, y in r["eyes"]:
        s.ellipse(x, y, rx, ry, fill="#ffffff", stroke=INK, stroke_width=6)
    return s.text()


def pupil(name, side):
    r = RIGS[name]
    s = _svg(f"{name}-pupil{side}")
    x, y = r["eyes"][side]
    p = r["pupil"]
    s.circle(x, y + 4, p, fill=INK)
    s.circle(x - p * 0.35, y + 4 - p * 0.4, p * 0.34, fill="#ffffff")
    s.circle(x + p * 0.35, y + 4 + p * 0.3, p * 0.14, fill="#ffffff", fill_opacity=0.8)
    return s.text()


def lids(name):
    r = RIGS[name]
    s = _svg(f"{name}-lids")
    rx, ry = r["eye"]
    c = r["body"]
    for x, y in r["eyes"]:
        s.ellipse(x, y, rx + 4, ry + 4, fill=c, stroke=darker(c, 0.35), stroke_width=6)
        s.path(f"M{x - rx * 0.8},{y + ry * 0.3} Q{x},{y + ry * 0.75} {x + rx * 0.8},{y + ry * 0.3}",
               fill="none", stroke=INK, stroke_width=6, stroke_linecap="round")
    return s.text()


def eye_top(name):
    r = RIGS[name]
    return r["eyes"][0][1] - r["eye"][1] - 4


# --- mouth shapes -------------------------------------------------------------------

def _mouth_fill(s, d):
    s.path(d, fill="#7a2940", stroke=INK, stroke_width=6, stroke_linejoin="round")


def tibo_mouths():
    x, y = RIGS["Tibo"]["mouth"]
    out = []
    # 0 resting smile, 1 small "e", 2 open "a", 3 round "o", 4 wide "ee"
    s = _svg("tibo-mouth0")
    s.path(f"M{x - 46},{y - 8} Q{x},{y + 34} {x + 46},{y - 8}", fill="none", stroke=INK, stroke_width=8, stroke_linecap="round")
    out.append(s.text())
    s = _svg("tibo-mouth1")
    _mouth_fill(s, f"M{x - 34},{y - 6} Q{x},{y + 30} {x + 34},{y - 6} Q{x},{y + 4} {x - 34},{y - 6} Z")
    out.append(s.text())
    s = _svg("tibo-mouth2")
    _mouth_fill(s, f"M{x - 44},{y - 12} Q{x},{y + 66} {x + 44},{y - 12} Q{x},{y - 2} {x - 44},{y - 12} Z")
    s.ellipse(x, y + 28, 22, 11, fill="#ff7b9c")
    out.append(s.text())
    s = _svg("tibo-mouth3")
    s.ellipse(x, y + 10, 24, 30, fill="#7a2940", stroke=INK, stroke_width=6)
    s.ellipse(x, y + 26, 13, 8, fill="#ff7b9c")
    out.append(s.text())
    s = _svg("tibo-mouth4")
    _mouth_fill(s, f"M{x - 52},{y - 10} Q{x},{y + 44} {x + 52},{y - 10} Q{x},{y} {x - 52},{y - 10} Z")
    s.path(f"M{x - 38},{y - 4} Q{x},{y + 6} {x + 38},{y - 4} L{x + 32},{y + 8} Q{x},{y + 16} {x - 32},{y + 8} Z", fill="#ffffff")
    out.append(s.text())
    return out


def beaver_mouths():
    x, y = RIGS["Beaver"]["mouth"]
    out = []

    def teeth(s, top):
        s.rect(x - 19, top, 18, 26, rx=4, fill="#ffffff", stroke=INK, stroke_width=4)
        s.rect(x + 1, top, 18, 26, rx=4, fill="#ffffff", stroke=INK, stroke_width=4)

    s = _svg("beaver-mouth0")
    s.path(f"M{x - 40},{y - 10} Q{x},{y + 14} {x + 40},{y - 10}", fill="none", stroke=INK, stroke_width=7, stroke_linecap="round")
    teeth(s, y - 2)
    out.append(s.text())
    s = _svg("beaver-mouth1")
    _mouth_fill(s, f"M{x - 36},{y - 8} Q{x},{y + 38} {x + 36},{y - 8} Z")
    teeth(s, y - 8)
    out.append(s.text())
    s = _svg("beaver-mouth2")
    _mouth_fill(s, f"M{x - 42},{y - 10} Q{x},{y + 62} {x + 42},{y - 10} Z")
    s.ellipse(x, y + 30, 18, 9, fill="#ff7b9c")
    teeth(s, y - 10)
    out.append(s.text())
    return out


# --- symbols ----------------------------------------------------------------------

def _heart(s, cx, cy, r, fill):
    s.path(f"M{cx},{cy + r * 0.9} C{cx - r * 1.6},{cy - r * 0.2} {cx - r * 0.7},{cy - r * 1.3} {cx},{cy - r * 0.45} "
           f"C{cx + r * 0.7},{cy - r * 1.3} {cx + r * 1.6},{cy - r * 0.2} {cx},{cy + r * 0.9} Z",
           fill=fill, stroke=darker(fill, 0.3), stroke_width=6, stroke_linejoin="round")


def _star(s, cx, cy, r):
    s.polygon(star_points(cx, cy, r, r * 0.48), fill="#ffd34d", stroke="#d99a1a", stroke_width=6, stroke_linejoin="round")


def _marble(s, cx, cy, r):
    g = s.radial([(0, "#bfe8ff"), (0.6, "#3a8fe0"), (1, "#1d4f9c")], cx=0.38, cy=0.35, r=0.7)
    s.circle(cx, cy, r, fill=g, stroke="#1d4f9c", stroke_width=5)
    s.path(f"M{cx - r * 0.6},{cy + r * 0.1} Q{cx},{cy - r * 0.7} {cx + r * 0.6},{cy + r * 0.2}", fill="none", stroke="#ffffff",
           stroke_width=r * 0.16, stroke_opacity=0.7, stroke_linecap="round")


def _note(s, cx, cy, r):
    s.ellipse(cx - r * 0.35, cy + r * 0.55, r * 0.38, r * 0.28, fill="#8a5cf0", stroke=darker("#8a5cf0"), stroke_width=5)
    s.path(f"M{cx},{cy + r * 0.5} L{cx},{cy - r * 0.8} Q{cx + r * 0.5},{cy - r * 0.5} {cx + r * 0.6},{cy - r * 0.1}",
           fill="none", stroke=darker("#8a5cf0"), stroke_width=9, stroke_linecap="round")


def _drop(s, cx, cy, r):
    s.path(f"M{cx},{cy - r} C{cx + r * 0.9},{cy} {cx + r * 0.7},{cy + r * 0.8} {cx},{cy + r * 0.8} "
           f"C{cx - r * 0.7},{cy + r * 0.8} {cx - r * 0.9},{cy} {cx},{cy - r} Z", fill="#8fd6ff", stroke="#3a8fe0", stroke_width=5)


def _book(s, cx, cy, r):
    s.path(f"M{cx},{cy - r * 0.5} Q{cx - r * 0.6},{cy - r * 0.8} {cx - r * 1.1},{cy - r * 0.6} L{cx - r * 1.1},{cy + r * 0.7} "
           f"Q{cx - r * 0.6},{cy + r * 0.5} {cx},{cy + r * 0.8} Q{cx + r * 0.6},{cy + r * 0.5} {cx + r * 1.1},{cy + r * 0.7} "
           f"L{cx + r * 1.1},{cy - r * 0.6} Q{cx + r * 0.6},{cy - r * 0.8} {cx},{cy - r * 0.5} Z",
           fill="#ffffff", stroke="#e05a47", stroke_width=7, stroke_linejoin="round")
    s.path(f"M{cx},{cy - r * 0.5} L{cx},{cy + r * 0.8}", stroke="#e05a47", stroke_width=6)


def _apple(s, cx, cy, r):
    s.circle(cx, cy + r * 0.1, r * 0.85, fill="#ef4b4b", stroke="#a82a2a", stroke_width=6)
    s.path(f"M{cx},{cy - r * 0.6} Q{cx + r * 0.1},{cy - r} {cx + r * 0.3},{cy - r * 1.05}", fill="none", stroke="#6b3e1f", stroke_width=7)
    s.ellipse(cx + r * 0.4, cy - r * 0.8, r * 0.3, r * 0.14, fill="#5cc45c")


EMOTES = {"heart": lambda s, x, y: _heart(s, x, y, 40, "#ff5c8a"), "star": lambda s, x, y: _star(s, x, y, 46),
          "note": lambda s, x, y: _note(s, x, y, 48), "drop": lambda s, x, y: _drop(s, x, y, 36)}
THOUGHTS = {"marble": lambda s, x, y: _marble(s, x, y, 66), "star": lambda s, x, y: _star(s, x, y, 78),
            "heart": lambda s, x, y: _heart(s, x, y, 62, "#ff5c8a"), "book": lambda s, x, y: _book(s, x, y, 62),
            "apple": lambda s, x, y: _apple(s, x, y, 72)}


def emote(name):
    s = _svg(f"tibo-emote-{name}")
    EMOTES[name](s, 430, 86)
    return s.text()


def thought(name):
    s = _svg(f"bubble-{name}")
    THOUGHTS[name](s, 270, 212)
    return s.text()


def bubble():
    s = _svg("bubble")
    puffs = [(270, 212, 130), (160, 200, 78), (380, 196, 84), (220, 120, 78), (330, 118, 80), (200, 290, 70),
             (340, 290, 74), (270, 310, 64)]
    tail = [(118, 418, 30), (70, 470, 18)]
    for x, y, r in puffs + tail:
        s.circle(x, y, r + 8, fill="#9cc8ea")
    for x, y, r in puffs + tail:
        s.circle(x, y, r, fill="#ffffff")
    s.ellipse(230, 150, 60, 26, fill="#ffffff", fill_opacity=0.8)
    return s.text()


# --- props ------------------------------------------------------------------------

def log():
    s = _svg("log")
    bark = "#8a5a32"
    s.ellipse(256, 352, 210, 18, fill="#000000", fill_opacity=0.12)
    s.rect(56, 196, 400, 150, rx=70, fill=bark, stroke=darker(bark), stroke_width=8)
    for y in (236, 272, 306):
        s.path(f"M96,{y} Q200,{y - 10} 320,{y + 4}", fill="none", stroke=darker(bark, 0.2), stroke_width=6, stroke_linecap="round")
    s.ellipse(430, 271, 44, 72, fill="#e8c48e", stroke=darker(bark), stroke_width=8)
    for r in (30, 18, 7):
        s.ellipse(430, 271, r * 0.6, r, fill="none", stroke="#b8864e", stroke_width=4)
    s.ellipse(180, 180, 22, 12, fill="#5cc45c")
    return s.text()


def jar():
    s = _svg("jar")
    s.ellipse(256, 472, 130, 14, fill="#000000", fill_opacity=0.12)
    s.rect(150, 150, 212, 318, rx=60, fill="#cfefff", fill_opacity=0.55, stroke="#6fb3d9", stroke_width=8)
    s.rect(136, 108, 240, 56, rx=18, fill="#b07a44", stroke=darker("#b07a44"), stroke_width=7)
    s.path("M188,210 Q176,300 190,400", fill="none", stroke="#ffffff", stroke_width=14, stroke_opacity=0.8, stroke_linecap="round")
    return s.text()


def glow(ident, cx=256, cy=300, r=230, colour="#fff2a8"):
    s = _svg(ident)
    g = s.radial([(0, colour, 0.95), (0.45, colour, 0.5), (1, colour, 0)])
    s.circle(cx, cy, r, fill=g)
    return s.text()


def firefly():
    s = _svg("firefly")
    body = "#5a3e8c"
    s.circle(256, 330, 52, fill="#fff06a", stroke="#e0b52a", stroke_width=6)
    s.ellipse(256, 250, 48, 62, fill=body, stroke=darker(body), stroke_width=6)
    s.circle(256, 176, 40, fill=body, stroke=darker(body), stroke_width=6)
    for side in (-1, 1):
        s.path(f"M{256 + side * 14},{142} Q{256 + side * 30},{96} {256 + side * 52},{92}", fill="none", stroke=darker(body), stroke_width=6,
               stroke_linecap="round")
        s.circle(256 + side * 54, 92, 9, fill="#fff06a")
        s.circle(256 + side * 16, 172, 11, fill="#ffffff")
        s.circle(256 + side * 16, 174, 6, fill=INK)
    return s.text()


def firefly_wings():
    s = _svg("firefly-wings")
    for side in (-1, 1):
        s.ellipse(256 + side * 78, 214, 62, 34, fill="#e8f6ff", fill_opacity=0.75, stroke="#9cc8ea", stroke_width=5)
    return s.text()


def marker():
    s = _svg("marker")
    s.ellipse(256, 450, 120, 34, fill="none", stroke="#ff9a3c", stroke_width=14)
    s.ellipse(256, 450, 70, 18, fill="#ff9a3c", fill_opacity=0.35)
    s.path("M256,380 L176,270 L224,270 L224,150 L288,150 L288,270 L336,270 Z", fill="#ff9a3c", stroke="#ffffff",
           stroke_width=12, stroke_linejoin="round")
    return s.text()


# --- hiding places (the caves game) ------------------------------------------------------

def hide_spot(kind):
    s = _svg(f"hide-{kind}")
    s.ellipse(256, 480, 200, 22, fill="#000000", fill_opacity=0.18)
    if kind == "rock":
        c = "#8d8aa6"
        s.path(smooth_closed([(60, 470), (70, 330), (150, 250), (270, 230), (380, 270), (450, 360), (452, 470)]),
               fill=c, stroke=darker(c), stroke_width=9)
        s.path("M140,320 Q200,280 260,290", fill="none", stroke=lighter(c), stroke_width=10, stroke_linecap="round")
    elif kind == "mushroom":
        s.rect(196, 300, 120, 180, rx=40, fill="#fbe8cf", stroke="#c9a57a", stroke_width=8)
        s.path("M48,330 Q70,150 256,140 Q442,150 464,330 Q256,370 48,330 Z", fill="#e2574c", stroke="#9c2f28", stroke_width=9)
        for x, y, r in ((150, 250, 26), (256, 200, 30), (360, 250, 24), (220, 300, 14), (310, 300, 16)):
            s.circle(x, y, r, fill="#ffffff")
    else:  # crystals
        for pts, c in (([(90, 470), (130, 250), (190, 230), (220, 470)], "#a17cf0"),
                       ([(190, 470), (230, 170), (280, 120), (330, 190), (350, 470)], "#6fc8f0"),
                       ([(320, 470), (360, 280), (410, 260), (440, 470)], "#f07cc8")):
            s.polygon(pts, fill=c, stroke=darker(c), stroke_width=8, stroke_linejoin="round")
            s.polygon(pts[:2] + [((pts[1][0] + pts[-1][0]) / 2, 470)], fill=lighter(c, 0.3), fill_opacity=0.6)
    return s.text()


def pictures():
    yield "Characters/Tibo/body", tibo_body()
    yield "Characters/Beaver/body", beaver_body()
    yield "Characters/Reginald/body", reginald_body()
    for name in RIGS:
        yield f"Characters/{name}/eyes", eye_whites(name)
        yield f"Characters/{name}/pupilLeft", pupil(name, 0)
        yield f"Characters/{name}/pupilRight", pupil(name, 1)
        yield f"Characters/{name}/lids", lids(name)
    for i, m in enumerate(tibo_mouths()):
        yield f"Characters/Tibo/mouth{i}", m
    for i, m in enumerate(beaver_mouths()):
        yield f"Characters/Beaver/mouth{i}", m
    for name in EMOTES:
        yield f"Characters/Tibo/emote_{name}", emote(name)
    yield "Characters/ThoughtBubble/bubble", bubble()
    for name in THOUGHTS:
        yield f"Characters/ThoughtBubble/{name}", thought(name)
    yield "Characters/Props/log", log()
    yield "Characters/Props/jar", jar()
    yield "Characters/Props/jarGlow", glow("jar-glow")
    yield "Characters/Props/firefly", firefly()
    yield "Characters/Props/fireflyWings", firefly_wings()
    yield "Characters/Props/fireflyGlow", glow("firefly-glow", 256, 330, 150, "#fff36a")
    yield "Characters/Props/positionMarker", marker()
    for kind in ("rock", "mushroom", "crystals"):
        yield f"Characters/HideSpots/{kind}", hide_spot(kind)
