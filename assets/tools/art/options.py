"""Option art: the shapes that answer options sit on. Every piece keeps a
large pale middle so the item's picture or word stays easy to read."""

import math

from svg import Svg, darker, fmt, lighter, radial_points, smooth_closed, star_points

PALE = "#fffaf0"


def _st(c, w=6):
    return {"stroke": darker(c, 0.4), "stroke_width": w, "stroke_linejoin": "round"}


def _label(svg, cx, cy, rx, ry):
    svg.ellipse(cx, cy, rx, ry, fill=PALE, stroke="#e8dcc4", stroke_width=4)


# --- collection treats, one per world ---------------------------------------------------

def _cookie(svg):
    c = "#e0a96d"
    pts = radial_points(128, 132, lambda t: (108 * (1 + 0.03 * math.sin(7 * t)), 104 * (1 + 0.03 * math.sin(7 * t))), 48)
    svg.path(smooth_closed(pts), fill=c, **_st(c))
    for a in range(0, 360, 40):
        r = math.radians(a + 10)
        svg.ellipse(128 + 88 * math.cos(r), 132 + 85 * math.sin(r), 10, 8, fill="#6b3e26")
    _label(svg, 128, 132, 72, 68)


def _apple(svg):
    c = "#ff5a5f"
    svg.path("M128,62 C60,30 6,90 26,160 C42,220 96,246 128,226 C160,246 214,220 230,160 C250,90 196,30 128,62 Z", fill=c, **_st(c))
    svg.path("M128,64 Q124,34 136,16", stroke="#6b3e26", stroke_width=9, fill="none", stroke_linecap="round")
    svg.path("M138,40 Q170,12 196,32 Q170,56 138,40 Z", fill="#51cf66", **_st("#51cf66", 4))
    _label(svg, 128, 146, 76, 62)


def _orange(svg):
    c = "#ffa94d"
    svg.circle(128, 136, 110, fill=c, **_st(c))
    for a in range(0, 360, 30):
        r = math.radians(a)
        svg.circle(128 + 96 * math.cos(r), 136 + 96 * math.sin(r), 3, fill=darker(c, 0.15))
    svg.path("M128,28 Q150,2 180,16 Q156,42 128,28 Z", fill="#51cf66", **_st("#51cf66", 4))
    _label(svg, 128, 138, 78, 74)


def _strawberry(svg):
    c = "#f03e3e"
    svg.path("M128,244 C40,200 14,120 40,70 C70,30 110,48 128,56 C146,48 186,30 216,70 C242,120 216,200 128,244 Z", fill=c, **_st(c))
    for x, y in ((50, 110), (206, 110), (70, 170), (186, 170), (128, 222), (100, 206), (156, 206)):
        svg.ellipse(x, y, 4, 6, fill="#ffe066")
    svg.path("M70,60 L100,40 L128,58 L156,40 L186,60 L156,70 L128,62 L100,70 Z", fill="#40c057", **_st("#40c057", 4))
    _label(svg, 128, 128, 70, 60)


def _cupcake(svg):
    svg.path("M48,150 L208,150 L186,244 L70,244 Z", fill="#74c0fc", **_st("#74c0fc"))
    for x in range(70, 200, 26):
        svg.path(f"M{x},156 L{x + 6},238", stroke="#4dabf7", stroke_width=5, fill="none")
    c = "#ffc9de"
    svg.path("M30,156 C20,110 60,70 100,70 C110,30 150,30 160,70 C200,70 240,110 226,156 Z", fill=c, **_st(c))
    svg.circle(128, 34, 16, fill="#f03e3e", **_st("#f03e3e", 4))
    _label(svg, 128, 118, 80, 40)


def _cheese(svg):
    c = "#ffd43b"
    svg.path("M14,222 L242,222 L242,104 L34,46 Z", fill=c, **_st(c))
    svg.path("M14,222 L34,46 L242,104", fill="none", **_st(c, 5))
    for x, y, r in ((52, 196, 12), (218, 130, 14), (214, 200, 9), (50, 110, 8)):
        svg.circle(x, y, r, fill=darker(c, 0.12))
    _label(svg, 136, 160, 76, 44)


def _watermelon(svg):
    svg.path("M6,64 A122,122 0 0 0 250,64 Z", fill="#51cf66", **_st("#51cf66"))
    svg.path("M22,64 A106,106 0 0 0 234,64 Z", fill="#fff5f5")
    svg.path("M32,64 A96,96 0 0 0 224,64 Z", fill="#ff6b6b")
    for x, y in ((60, 100), (92, 138), (164, 138), (196, 100), (128, 152)):
        svg.ellipse(x, y, 5, 8, fill="#343a40")
    _label(svg, 128, 100, 74, 36)


def _pear(svg):
    c = "#a9e34b"
    svg.path("M128,30 C96,30 92,80 78,110 C40,150 40,232 128,236 C216,232 216,150 178,110 C164,80 160,30 128,30 Z", fill=c, **_st(c))
    svg.path("M128,32 Q126,14 134,4", stroke="#6b3e26", stroke_width=8, fill="none", stroke_linecap="round")
    _label(svg, 128, 168, 66, 52)


def _pie(svg):
    c = "#e8a35a"
    svg.circle(128, 132, 112, fill=c, **_st(c))
    svg.circle(128, 132, 92, fill="#c92a2a")
    for k in range(-3, 4):
        half = math.sqrt(92 ** 2 - (k * 26) ** 2)
        svg.path(f"M{128 + k * 26},{fmt(132 - half)} L{128 + k * 26},{fmt(132 + half)}", stroke=lighter(c, 0.1), stroke_width=10, fill="none")
    _label(svg, 128, 132, 70, 62)


def _lemon(svg):
    c = "#ffe066"
    svg.path("M14,130 C30,60 90,40 128,40 C166,40 226,60 242,130 C226,200 166,220 128,220 C90,220 30,200 14,130 Z", fill=c, **_st(c))
    _label(svg, 128, 130, 84, 60)


def _plum(svg):
    c = "#9c36b5"
    svg.ellipse(128, 140, 104, 98, fill=c, **_st(c))
    svg.path("M128,46 Q118,80 128,230", stroke=darker(c, 0.2), stroke_width=5, fill="none")
    svg.path("M128,46 Q160,14 196,30 Q164,60 128,46 Z", fill="#51cf66", **_st("#51cf66", 4))
    _label(svg, 128, 144, 74, 64)


def _muffin(svg):
    svg.path("M54,150 L202,150 L186,240 L70,240 Z", fill="#f5c27a", **_st("#f5c27a"))
    c = "#d9a066"
    svg.path("M28,156 C14,90 80,40 128,40 C176,40 242,90 228,156 Z", fill=c, **_st(c))
    for x, y in ((60, 120), (90, 70), (170, 74), (200, 120), (128, 60)):
        svg.circle(x, y, 9, fill="#4263eb")
    _label(svg, 128, 118, 72, 38)


def _bun(svg):
    svg.ellipse(128, 150, 114, 90, fill="#e8a35a", **_st("#e8a35a"))
    c = "#ff8fab"
    svg.path(smooth_closed(radial_points(128, 138, lambda t: (96 * (1 + 0.06 * math.sin(8 * t)), 70 * (1 + 0.06 * math.sin(8 * t))), 40)), fill=c)
    for k in range(14):
        a = 2 * math.pi * k / 14
        svg.rect(128 + 82 * math.cos(a) - 7, 138 + 58 * math.sin(a) - 3, 14, 6, 3,
                 fill=("#ffe066", "#74c0fc", "#69db7c", "#ffffff")[k % 4], transform=f"rotate({k * 37} {fmt(128 + 82 * math.cos(a))} {fmt(138 + 58 * math.sin(a))})")
    _label(svg, 128, 138, 62, 42)


def _candy(svg):
    c = "#ff6b6b"
    for side in (-1, 1):
        svg.path(f"M{128 + side * 70},128 L{128 + side * 124},78 L{128 + side * 124},178 Z", fill=lighter(c, 0.2), **_st(c))
    svg.circle(128, 128, 84, fill=c, **_st(c))
    _label(svg, 128, 128, 64, 64)


def _icecream(svg):
    svg.path("M70,130 L128,250 L186,130 Z", fill="#f5c27a", **_st("#f5c27a"))
    for k in range(3):
        svg.path(f"M{84 + k * 30},130 L{128 + k * 12},220", stroke="#d9a066", stroke_width=4, fill="none")
    c = "#b2f2bb"
    svg.path(smooth_closed(radial_points(128, 94, lambda t: (88 * (1 + 0.05 * math.sin(6 * t)), 76 * (1 + 0.05 * math.sin(6 * t))), 40)), fill=c, **_st(c))
    svg.circle(128, 20, 14, fill="#f03e3e", **_st("#f03e3e", 4))
    _label(svg, 128, 96, 66, 52)


def _honey(svg):
    c = "#f59f00"
    svg.path("M40,90 C20,160 40,240 128,240 C216,240 236,160 216,90 Z", fill=c, **_st(c))
    svg.rect(44, 50, 168, 44, 14, fill="#ffd43b", **_st("#ffd43b"))
    svg.path("M44,92 Q70,120 90,92 Q110,130 130,92 Q160,116 212,92", fill="#ffd43b", stroke="none")
    _label(svg, 128, 168, 70, 50)


def _acorn(svg):
    svg.path("M40,110 C40,200 100,244 128,244 C156,244 216,200 216,110 Z", fill="#d9a066", **_st("#d9a066"))
    c = "#8d5a3b"
    svg.path("M26,116 C26,60 80,40 128,40 C176,40 230,60 230,116 Z", fill=c, **_st(c))
    svg.path("M128,42 Q130,20 146,10", stroke="#6b3e26", stroke_width=9, fill="none", stroke_linecap="round")
    for x in range(50, 200, 28):
        svg.path(f"M{x},110 L{x + 14},70", stroke=darker(c, 0.2), stroke_width=4, fill="none")
    _label(svg, 128, 170, 64, 50)


def _pancakes(svg):
    for k, y in enumerate((200, 170, 140)):
        svg.ellipse(128, y, 112 - k * 4, 34, fill="#e8a857", **_st("#e8a857"))
        svg.ellipse(128, y - 8, 108 - k * 4, 26, fill="#f6c987")
    svg.path("M40,120 Q128,84 216,120 Q210,150 178,140 Q168,168 150,146 Q128,150 104,146 Q90,166 78,140 Q48,150 40,120 Z",
             fill="#c77a2a", fill_opacity=0.85)
    svg.rect(108, 86, 40, 26, 6, fill="#fff3bf", **_st("#f2d675", 3))
    _label(svg, 128, 168, 78, 40)


def _egg(svg):
    pts = radial_points(128, 132, lambda t: (112 * (1 + 0.06 * math.sin(5 * t + 1)), 100 * (1 + 0.06 * math.sin(5 * t + 1))), 40)
    svg.path(smooth_closed(pts), fill="#ffffff", **_st("#dee2e6"))
    # The yolk is the pale middle the item sits on.
    svg.circle(128, 134, 74, fill="#fff3bf", stroke="#fcc419", stroke_width=8)
    svg.path("M84,112 Q96,84 124,78", stroke="#ffffff", stroke_width=8, fill="none", stroke_linecap="round")


def _cracker(svg):
    c = "#f2c27a"
    svg.rect(24, 24, 208, 208, 30, fill=c, **_st(c))
    for x in (56, 128, 200):
        for y in (56, 200):
            svg.circle(x, y, 6, fill=darker(c, 0.2))
    _label(svg, 128, 128, 80, 56)


def _peach(svg):
    c = "#ffa8a8"
    svg.path("M128,50 C60,30 14,90 24,150 C36,220 100,244 128,240 C156,244 220,220 232,150 C242,90 196,30 128,50 Z", fill=c, **_st(c))
    svg.path("M128,52 Q110,140 128,238", stroke=darker(c, 0.15), stroke_width=5, fill="none")
    svg.path("M130,46 Q160,10 200,24 Q170,58 130,46 Z", fill="#51cf66", **_st("#51cf66", 4))
    _label(svg, 128, 146, 74, 64)


def _lollipop(svg):
    svg.rect(120, 180, 16, 70, 6, fill="#ffffff", **_st("#dee2e6", 4))
    c = "#cc5de8"
    svg.circle(128, 112, 104, fill=c, **_st(c))
    for k in range(4):
        svg.path(f"M128,112 m{-90 + k * 10},0 a{90 - k * 10},{90 - k * 10} 0 0 1 {180 - k * 20},0", stroke=lighter(c, 0.4), stroke_width=10, fill="none")
    _label(svg, 128, 118, 70, 56)


def _jelly(svg):
    svg.ellipse(128, 226, 118, 22, fill="#dee2e6", **_st("#dee2e6"))
    c = "#ff8787"
    svg.path("M24,222 L40,80 C50,40 206,40 216,80 L232,222 Z", fill=c, **_st(c))
    svg.ellipse(80, 90, 14, 30, fill="#ffffff", fill_opacity=0.5)
    _label(svg, 128, 150, 72, 52)


def _sandwich(svg):
    svg.rect(20, 40, 216, 190, 40, fill="#f2c27a", **_st("#c9a06a"))
    svg.rect(34, 54, 188, 162, 30, fill="#fff4e0")
    svg.path("M30,180 Q60,160 90,186 Q120,160 150,186 Q180,160 226,186", stroke="#69db7c", stroke_width=12, fill="none", stroke_linecap="round")
    _label(svg, 128, 118, 76, 50)


def _cake(svg):
    svg.ellipse(128, 226, 120, 22, fill="#dee2e6")
    svg.path("M28,110 L28,210 Q128,240 228,210 L228,110 Z", fill="#ffc9de", **_st("#f783ac"))
    svg.ellipse(128, 110, 100, 26, fill="#fff0f6", **_st("#f783ac"))
    svg.rect(122, 30, 12, 56, 5, fill="#74c0fc", **_st("#4dabf7", 3))
    svg.path("M128,4 Q142,20 128,30 Q114,20 128,4 Z", fill="#ffd43b", **_st("#f59f00", 3))
    _label(svg, 128, 166, 76, 40)


TREATS = [_cookie, _apple, _orange, _strawberry, _cupcake, _cheese, _watermelon, _pear, _pie, _lemon, _plum,
          _muffin, _bun, _candy, _icecream, _honey, _acorn, _pancakes, _egg, _cracker, _peach, _lollipop,
          _jelly, _sandwich, _cake]


def collection_option(world):
    svg = Svg(256, 256, f"collect{world:02d}")
    TREATS[(world - 1) % len(TREATS)](svg)
    return svg.text()


# --- matching options, one look per theme ------------------------------------------------------

def matching_option(theme):
    svg = Svg(300, 300, f"match-{theme}")
    if theme == "water":
        svg.circle(150, 150, 138, fill=svg.radial([(0, "#e7f8ff"), (0.75, "#bfeaff"), (1, "#7cd0f5")]), stroke="#4aa8d8", stroke_width=8)
        svg.path("M60,100 Q80,56 130,46", stroke="#ffffff", stroke_width=14, fill="none", stroke_linecap="round", stroke_opacity=0.8)
        svg.circle(226, 214, 12, fill="#ffffff", fill_opacity=0.7)
    elif theme == "cave":
        pts = [(150 + 138 * math.cos(math.radians(a)), 150 + 138 * math.sin(math.radians(a))) for a in range(-90, 270, 60)]
        svg.polygon(pts, fill="#b197fc", **_st("#b197fc", 8))
        inner = [(150 + 108 * math.cos(math.radians(a)), 150 + 108 * math.sin(math.radians(a))) for a in range(-90, 270, 60)]
        svg.polygon(inner, fill=PALE)
    elif theme == "forest":
        c = "#69db7c"
        svg.path("M150,10 C250,40 290,130 250,210 C220,270 180,290 150,292 C120,290 80,270 50,210 C10,130 50,40 150,10 Z", fill=c, **_st(c, 8))
        svg.path("M150,30 L150,280", stroke=darker(c, 0.2), stroke_width=6, fill="none")
        _label(svg, 150, 160, 96, 90)
    elif theme == "moor":
        c = "#b8b0c8"
        svg.path(smooth_closed(radial_points(150, 154, lambda t: (136 * (1 + 0.05 * math.sin(3 * t)), 128 * (1 + 0.05 * math.sin(3 * t + 1))), 40)), fill=c, **_st(c, 8))
        for x, y in ((50, 90), (250, 200), (230, 70)):
            svg.circle(x, y, 9, fill="#b06bd6")
        _label(svg, 150, 156, 100, 92)
    elif theme == "sky":
        for bx, by, r in ((80, 170, 70), (150, 120, 92), (222, 170, 70), (150, 200, 80)):
            svg.circle(bx, by, r + 6, fill="#9fc9f0")
        for bx, by, r in ((80, 170, 70), (150, 120, 92), (222, 170, 70), (150, 200, 80)):
            svg.circle(bx, by, r, fill="#ffffff")
    else:
        svg.rect(14, 14, 272, 272, 48, fill=svg.linear([(0, "#e7f5ff"), (1, "#bfe0fb")]), stroke="#74b0e8", stroke_width=8)
        svg.path("M40,60 Q60,36 96,34", stroke="#ffffff", stroke_width=12, fill="none", stroke_linecap="round")
        _label(svg, 150, 154, 104, 100)
    return svg.text()


# --- pairing cards, one look per theme ------------------------------------------------------------

CARD = {"water": "#1c7ed6", "cave": "#c08552", "forest": "#51cf66", "moor": "#b06bd6", "sky": "#ff8fab", "winter": "#66d9e8"}


def motif(svg, theme, x, y, s):
    c = CARD[theme]
    if theme == "water":
        svg.path(f"M{fmt(x - 18 * s)},{fmt(y + 10 * s)} Q{fmt(x - 18 * s)},{fmt(y - 20 * s)} {fmt(x)},{fmt(y - 20 * s)} Q{fmt(x + 18 * s)},{fmt(y - 20 * s)} {fmt(x + 18 * s)},{fmt(y + 10 * s)} Z",
                 fill="#ffb4a2", **_st("#ffb4a2", 3))
    elif theme == "cave":
        svg.polygon([(x, y - 20 * s), (x + 14 * s, y), (x, y + 20 * s), (x - 14 * s, y)], fill="#e599f7", **_st("#e599f7", 3))
    elif theme == "forest":
        svg.path(f"M{fmt(x)},{fmt(y - 20 * s)} Q{fmt(x + 20 * s)},{fmt(y)} {fmt(x)},{fmt(y + 20 * s)} Q{fmt(x - 20 * s)},{fmt(y)} {fmt(x)},{fmt(y - 20 * s)} Z",
                 fill="#8ce99a", **_st("#51cf66", 3))
    elif theme == "moor":
        for dx, dy in ((-8, 4), (8, 4), (0, -8)):
            svg.circle(x + dx * s, y + dy * s, 8 * s, fill="#c38de3")
    elif theme == "sky":
        svg.polygon(star_points(x, y, 20 * s, 9 * s), fill="#ffe066", **_st("#f59f00", 3))
    else:
        for k in range(3):
            a = math.radians(k * 60)
            svg.path(f"M{fmt(x - math.cos(a) * 18 * s)},{fmt(y - math.sin(a) * 18 * s)} L{fmt(x + math.cos(a) * 18 * s)},{fmt(y + math.sin(a) * 18 * s)}",
                     stroke="#74c0fc", stroke_width=5 * s, stroke_linecap="round", fill="none")


def pairing_option(theme):
    svg = Svg(240, 320, f"pair-{theme}")
    c = CARD[theme]
    svg.rect(10, 10, 220, 300, 32, fill=c, **_st(c, 7))
    svg.rect(28, 28, 184, 264, 22, fill=PALE)
    for x, y in ((50, 50), (190, 50), (50, 270), (190, 270)):
        motif(svg, theme, x, y, 0.9)
    return svg.text()


def building_option():
    svg = Svg(256, 256, "build-tile")
    c = "#e8a35a"
    svg.rect(10, 14, 236, 236, 36, fill=darker(c, 0.2))
    svg.rect(10, 6, 236, 230, 36, fill=c, **_st(c, 6))
    svg.rect(30, 24, 196, 190, 26, fill="#fbe3c0")
    for y in (60, 120, 170):
        svg.path(f"M46,{y} Q128,{y - 10} 210,{y}", stroke="#f0cc98", stroke_width=5, fill="none", stroke_linecap="round")
    return svg.text()


# --- matching receptacles -----------------------------------------------------------------------------

def receptacle(kind):
    svg = Svg(400, 400, f"receptacle-{kind}")
    if kind == "water":  # a sand bucket
        c = "#ffd43b"
        svg.path("M40,120 Q200,10 360,120", stroke=darker(c, 0.3), stroke_width=12, fill="none")
        svg.path("M50,130 L350,130 L310,380 L90,380 Z", fill=c, **_st(c, 8))
        svg.ellipse(200, 130, 150, 34, fill="#f2cd78", **_st(c, 8))
        svg.path("M70,220 L330,220", stroke="#ff8787", stroke_width=22, fill="none")
        motif(svg, "water", 200, 300, 2.2)
    elif kind == "cave":  # a glass jar
        svg.rect(110, 30, 180, 50, 16, fill="#a1887f", **_st("#a1887f", 8))
        svg.path("M100,80 L300,80 Q360,110 350,200 L340,340 Q330,380 290,380 L110,380 Q70,380 60,340 L50,200 Q40,110 100,80 Z",
                 fill="#d0ebff", fill_opacity=0.75, stroke="#74a9d8", stroke_width=8)
        svg.path("M90,150 Q80,240 96,330", stroke="#ffffff", stroke_width=16, fill="none", stroke_linecap="round", stroke_opacity=0.8)
    elif kind == "moor":  # a wicker basket
        c = "#d9a066"
        svg.path("M60,150 Q200,-40 340,150", stroke=darker(c, 0.2), stroke_width=18, fill="none")
        svg.path("M30,150 L370,150 L330,370 L70,370 Z", fill=c, **_st(c, 8))
        for y in (200, 250, 300, 340):
            svg.path(f"M50,{y} Q200,{y + 20} 350,{y}", stroke=darker(c, 0.2), stroke_width=6, fill="none")
        svg.rect(20, 130, 360, 34, 16, fill=lighter(c, 0.2), **_st(c, 8))
    elif kind == "sky":  # a balloon basket
        svg.ellipse(200, 110, 150, 100, fill="#ff8fab", **_st("#ff8fab", 8))
        svg.path("M110,190 L140,250 M290,190 L260,250", stroke="#868e96", stroke_width=6, fill="none")
        c = "#d9a066"
        svg.path("M100,250 L300,250 L280,380 L120,380 Z", fill=c, **_st(c, 8))
        svg.path("M110,300 L290,300 M115,340 L285,340", stroke=darker(c, 0.2), stroke_width=6, fill="none")
        svg.path("M90,110 Q200,60 310,110", stroke="#ffffff", stroke_width=14, fill="none", stroke_opacity=0.6, stroke_linecap="round")
    else:  # winter: a little sleigh
        c = "#ff6b6b"
        svg.path("M40,360 L340,360 Q390,360 380,320", stroke="#adb5bd", stroke_width=14, fill="none", stroke_linecap="round")
        svg.path("M80,360 L80,330 M300,360 L300,330", stroke="#adb5bd", stroke_width=12, fill="none")
        svg.path("M50,330 L350,330 L370,170 Q300,200 200,190 L60,190 Z", fill=c, **_st(c, 8))
        svg.path("M70,230 L345,230", stroke="#ffe066", stroke_width=14, fill="none")
        motif(svg, "winter", 200, 290, 1.8)
    return svg.text()


# --- store pictures ---------------------------------------------------------------------------------------

def item_picture(name):
    svg = Svg(256, 256, f"item-{name}")
    if name == "marble":
        svg.circle(128, 128, 108, fill=svg.radial([(0, "#d0f4ff"), (0.55, "#4dabf7"), (1, "#1c6fb8")], cx=0.38, cy=0.32, r=0.75), stroke="#1c5f9c", stroke_width=6)
        svg.path("M70,150 C100,90 150,190 190,110", stroke="#ffe066", stroke_width=16, fill="none", stroke_linecap="round")
        svg.path("M80,180 C120,130 160,210 200,150", stroke="#ff6b6b", stroke_width=12, fill="none", stroke_linecap="round")
        svg.ellipse(92, 78, 26, 16, fill="#ffffff", fill_opacity=0.8, transform="rotate(-30 92 78)")
    elif name == "lockGold":
        svg.path("M76,120 L76,80 A52,52 0 0 1 180,80 L180,120", stroke="#adb5bd", stroke_width=22, fill="none")
        svg.rect(40, 110, 176, 130, 28, fill=svg.linear([(0, "#ffe066"), (1, "#f59f00")]), stroke="#c77d00", stroke_width=6)
        svg.circle(128, 166, 20, fill="#7a4a00")
        svg.rect(120, 170, 16, 40, 6, fill="#7a4a00")
    elif name == "cover":  # a closed picture book: a berry cover with a sun and a hill
        svg.rect(52, 30, 166, 200, 18, fill="#f4f1e6", stroke="#33334d", stroke_width=6)
        svg.rect(38, 22, 166, 204, 18, fill="#e65078", stroke="#33334d", stroke_width=8)
        svg.rect(38, 22, 30, 204, 12, fill="#b83c5e", stroke="#33334d", stroke_width=8)
        svg.rect(84, 54, 100, 100, 14, fill="#78c8f5", stroke="#ffffff", stroke_width=6)
        svg.circle(156, 84, 16, fill="#ffcd46")
        svg.path("M87,150 Q120,104 152,130 Q168,120 181,136 L181,151 L87,151 Z", fill="#76c462")
        svg.rect(90, 176, 88, 14, 7, fill="#ffffff")
        svg.rect(102, 198, 64, 10, 5, fill="#ffffff", fill_opacity=0.8)
    else:  # backpack
        c = "#ff922b"
        svg.path("M90,60 Q90,20 128,20 Q166,20 166,60", stroke=darker(c, 0.3), stroke_width=14, fill="none")
        svg.rect(40, 52, 176, 190, 50, fill=c, **_st(c, 6))
        svg.rect(70, 140, 116, 80, 22, fill=lighter(c, 0.25), **_st(c, 5))
        svg.rect(70, 52, 116, 60, 30, fill=darker(c, 0.1))
        svg.circle(128, 112, 9, fill="#ffe066", **_st("#f59f00", 3))
    return svg.text()


# --- bubble-pop bubbles: a soap bubble tinted by theme, and the recovery heart ---------------

BUBBLE_TINT = {"water": "#74c0fc", "cave": "#b197fc", "forest": "#8ce99a", "moor": "#da77f2", "sky": "#ffa8c5",
               "winter": "#99e9f2"}


def _bubble(svg, tint):
    # A clear middle (the word sits there), a coloured rim and a bright sheen.
    svg.circle(150, 150, 140, fill=svg.radial([(0, "#ffffff", 0.9), (0.62, "#ffffff", 0.82), (0.86, lighter(tint, 0.45), 0.85),
                                              (1, tint, 0.95)]), stroke=darker(tint, 0.25), stroke_width=7)
    svg.path("M58,108 Q76,58 132,42", stroke="#ffffff", stroke_width=16, fill="none", stroke_linecap="round",
             stroke_opacity=0.9)
    svg.circle(64, 138, 8, fill="#ffffff", fill_opacity=0.85)
    svg.path("M236,196 Q222,232 188,248", stroke="#ffffff", stroke_width=9, fill="none", stroke_linecap="round",
             stroke_opacity=0.6)


def bubble_option(theme):
    svg = Svg(300, 300, f"bubble-{theme}")
    _bubble(svg, BUBBLE_TINT[theme])
    return svg.text()


def heart_bubble():
    svg = Svg(300, 300, "bubble-heart")
    _bubble(svg, "#ff8787")
    s = 62
    x, y = 150, 156
    heart = (f"M{fmt(x)},{fmt(y + s * 0.9)} C{fmt(x - s * 1.5)},{fmt(y - s * 0.1)} {fmt(x - s * 0.8)},{fmt(y - s * 1.1)} "
             f"{fmt(x)},{fmt(y - s * 0.35)} C{fmt(x + s * 0.8)},{fmt(y - s * 1.1)} {fmt(x + s * 1.5)},{fmt(y - s * 0.1)} "
             f"{fmt(x)},{fmt(y + s * 0.9)} Z")
    svg.path(heart, fill=svg.radial([(0, "#ffa8a8"), (1, "#ff5c5c")], cx=0.35, cy=0.3, r=0.75), stroke="#c92a2a",
             stroke_width=7, stroke_linejoin="round")
    svg.ellipse(120, 122, 14, 9, fill="#ffffff", fill_opacity=0.75)
    return svg.text()
