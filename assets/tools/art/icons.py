"""Stage-button icons: a round badge in the theme's colour with a picture
of the game on it. Letters are drawn as strokes (the game's rasteriser
draws no text)."""

import math

import monsters
from options import CARD, motif
from svg import Svg, darker, fmt, lighter, star_points

GOLD = "#fcc419"
INK = "#3a2a4a"


def _badge(svg, colour):
    svg.circle(128, 134, 118, fill=darker(colour, 0.25))
    svg.circle(128, 126, 118, fill=svg.radial([(0, lighter(colour, 0.35)), (1, colour)], cx=0.4, cy=0.35, r=0.7),
               stroke=darker(colour, 0.35), stroke_width=6)
    svg.circle(128, 126, 96, fill="#fffaf0", fill_opacity=0.9)


def _letter(svg, ch, x, y, size, colour=INK, width=None):
    """Lower-case letter centred on (x, y), drawn with round strokes."""
    w = width or size * 0.16
    s = size / 2
    st = {"stroke": colour, "stroke_width": fmt(w), "fill": "none", "stroke_linecap": "round", "stroke_linejoin": "round"}
    if ch == "a":
        svg.circle(x - s * 0.1, y + s * 0.2, s * 0.45, **st)
        svg.path(f"M{fmt(x + s * 0.35)},{fmt(y - s * 0.3)} L{fmt(x + s * 0.35)},{fmt(y + s * 0.65)}", **st)
    elif ch == "b":
        svg.path(f"M{fmt(x - s * 0.4)},{fmt(y - s * 0.8)} L{fmt(x - s * 0.4)},{fmt(y + s * 0.65)}", **st)
        svg.circle(x + s * 0.05, y + s * 0.2, s * 0.45, **st)
    elif ch == "c":
        svg.path(f"M{fmt(x + s * 0.4)},{fmt(y - s * 0.15)} A{fmt(s * 0.48)},{fmt(s * 0.48)} 0 1 0 {fmt(x + s * 0.4)},{fmt(y + s * 0.55)}", **st)
    elif ch == "t":
        svg.path(f"M{fmt(x)},{fmt(y - s * 0.75)} L{fmt(x)},{fmt(y + s * 0.45)} Q{fmt(x)},{fmt(y + s * 0.65)} {fmt(x + s * 0.3)},{fmt(y + s * 0.6)}", **st)
        svg.path(f"M{fmt(x - s * 0.35)},{fmt(y - s * 0.3)} L{fmt(x + s * 0.35)},{fmt(y - s * 0.3)}", **st)


def _tile(svg, x, y, size, colour, ch=None):
    svg.rect(x - size / 2, y - size / 2 + 6, size, size, size * 0.2, fill=darker(colour, 0.25))
    svg.rect(x - size / 2, y - size / 2, size, size, size * 0.2, fill=colour, stroke=darker(colour, 0.35), stroke_width=5)
    if ch:
        _letter(svg, ch, x, y - size * 0.05, size * 0.6, "#ffffff")


def _glyph_build(svg, theme):
    _tile(svg, 80, 168, 64, "#ff8787", "c")
    _tile(svg, 150, 168, 64, "#69db7c", "a")
    _tile(svg, 115, 100, 64, "#4dabf7", "b")
    svg.polygon(star_points(186, 84, 22, 9), fill="#ffd43b", stroke="#e8a200", stroke_width=4, stroke_linejoin="round")


def _card(svg, x, y, w, h, colour, rot=0):
    svg.group(f"rotate({rot} {fmt(x)} {fmt(y)})")
    svg.rect(x - w / 2, y - h / 2, w, h, 14, fill="#ffffff", stroke=darker(colour, 0.3), stroke_width=6)
    svg.rect(x - w / 2 + 8, y - h / 2 + 8, w - 16, h - 16, 10, fill=lighter(colour, 0.65))
    svg.end()


def _glyph_match(svg, theme):
    # A letter tile carried along an arrow onto the target with the same
    # letter: matching, not cards (those are Pair's).
    c = CARD[theme]
    svg.circle(170, 160, 48, fill=lighter(c, 0.6), stroke=darker(c, 0.3), stroke_width=6)
    svg.circle(170, 160, 30, fill="#ffffff", stroke=darker(c, 0.3), stroke_width=4, stroke_dasharray="8 6")
    _letter(svg, "a", 170, 156, 40)
    svg.path("M92,126 Q112,178 140,174", stroke=INK, stroke_width=8, fill="none", stroke_linecap="round")
    svg.polygon([(150, 170), (134, 160), (136, 186)], fill=INK, stroke=INK, stroke_width=4, stroke_linejoin="round")
    _tile(svg, 84, 92, 64, GOLD, "a")


def _glyph_bubbles(svg, theme):
    for x, y, r, c in ((92, 150, 46, "#74c0fc"), (164, 108, 40, "#f783ac"), (168, 178, 26, "#8ce99a")):
        svg.circle(x, y, r, fill=lighter(c, 0.55), fill_opacity=0.85, stroke=c, stroke_width=6)
        svg.path(f"M{fmt(x - r * 0.55)},{fmt(y - r * 0.2)} A{fmt(r * 0.6)},{fmt(r * 0.6)} 0 0 1 {fmt(x - r * 0.1)},{fmt(y - r * 0.6)}",
                 stroke="#ffffff", stroke_width=7, fill="none", stroke_linecap="round")
    for a in range(0, 360, 60):
        r = math.radians(a)
        svg.path(f"M{fmt(100 + 14 * math.cos(r))},{fmt(68 + 14 * math.sin(r))} L{fmt(100 + 26 * math.cos(r))},{fmt(68 + 26 * math.sin(r))}",
                 stroke="#fcc419", stroke_width=6, stroke_linecap="round", fill="none")


def _glyph_truefalse(svg, theme):
    svg.circle(88, 128, 46, fill="#69db7c", stroke="#2f9e44", stroke_width=6)
    svg.path("M66,130 L82,148 L112,108", stroke="#ffffff", stroke_width=13, fill="none", stroke_linecap="round", stroke_linejoin="round")
    svg.circle(170, 128, 46, fill="#ff8787", stroke="#e03131", stroke_width=6)
    svg.path("M152,110 L188,146 M188,110 L152,146", stroke="#ffffff", stroke_width=13, fill="none", stroke_linecap="round")


def _glyph_sorting(svg, theme):
    for x, c in ((86, "#4dabf7"), (170, "#ff922b")):
        svg.path(f"M{x - 40},140 L{x + 40},140 L{x + 32},206 L{x - 32},206 Z", fill=c, stroke=darker(c, 0.35), stroke_width=6, stroke_linejoin="round")
        svg.rect(x - 46, 130, 92, 16, 8, fill=lighter(c, 0.2), stroke=darker(c, 0.35), stroke_width=5)
    svg.circle(86, 84, 22, fill="#74c0fc", stroke="#1c7ed6", stroke_width=5)
    svg.polygon([(170, 60), (194, 104), (146, 104)], fill="#ffa94d", stroke="#e8590c", stroke_width=5, stroke_linejoin="round")
    svg.path("M86,112 L86,122 M170,112 L170,122", stroke=INK, stroke_width=6, stroke_linecap="round", fill="none")


def _heart(svg, x, y, s, c):
    svg.path(f"M{fmt(x)},{fmt(y + s * 0.9)} C{fmt(x - s * 1.5)},{fmt(y - s * 0.1)} {fmt(x - s * 0.8)},{fmt(y - s * 1.1)} {fmt(x)},{fmt(y - s * 0.35)} "
             f"C{fmt(x + s * 0.8)},{fmt(y - s * 1.1)} {fmt(x + s * 1.5)},{fmt(y - s * 0.1)} {fmt(x)},{fmt(y + s * 0.9)} Z",
             fill=c, stroke=darker(c, 0.35), stroke_width=4, stroke_linejoin="round")


def _glyph_pair(svg, theme):
    c = CARD[theme]
    _card(svg, 100, 134, 78, 104, c, -14)
    _card(svg, 156, 124, 78, 104, c, 12)
    _heart(svg, 98, 136, 22, "#ff6b8a")
    _heart(svg, 158, 124, 22, "#ff6b8a")


def _glyph_fill(svg, theme):
    c = CARD[theme]
    for i, x in enumerate((66, 128, 190)):
        if i == 1:
            svg.rect(x - 28, 138, 56, 64, 12, fill="#ffffff", stroke=darker(c, 0.2), stroke_width=5, stroke_dasharray="10 8")
        else:
            svg.rect(x - 28, 138, 56, 64, 12, fill=lighter(c, 0.6), stroke=darker(c, 0.3), stroke_width=5)
            _letter(svg, "c" if i == 0 else "t", x, 168, 40)
    _tile(svg, 128, 80, 54, GOLD, "a")
    svg.path("M128,112 L128,126", stroke=INK, stroke_width=6, stroke_linecap="round", fill="none")


def _glyph_collect(svg, monster):
    svg.group("translate(40 26) scale(0.34)")
    monsters.draw_monster(svg, monster, "happy")
    svg.end()
    # A small basket of treats at its side.
    svg.path("M150,172 L222,172 L212,214 L160,214 Z", fill="#d9a066", stroke="#8d5a3b", stroke_width=5, stroke_linejoin="round")
    for x, c in ((168, "#ff6b6b"), (186, "#ffd43b"), (204, "#69db7c")):
        svg.circle(x, 164, 11, fill=c, stroke=darker(c, 0.35), stroke_width=3)


GLYPHS = {"Build": _glyph_build, "Match": _glyph_match, "Identify": _glyph_bubbles, "TrueOrFalse": _glyph_truefalse,
          "Sorting": _glyph_sorting, "Pair": _glyph_pair, "Fill": _glyph_fill}


def icon(game, theme=None):
    ident = f"icon-{game}-{theme or 'all'}"
    svg = Svg(256, 256, ident)
    _badge(svg, CARD[theme] if theme else GOLD)
    GLYPHS[game](svg, theme or "moor")
    if theme:
        motif(svg, theme, 128, 228, 1.0)
    return svg.text()


def collect_icon(monster):
    svg = Svg(256, 256, f"icon-Collect-{monster}")
    colour = monsters.MONSTERS[monster][0]
    if sum(int(colour[i:i + 2], 16) for i in (1, 3, 5)) > 3 * 225:
        colour = "#8f9bd6"  # a ring that shows around a very pale monster
    _badge(svg, colour)
    _glyph_collect(svg, monster)
    return svg.text()
