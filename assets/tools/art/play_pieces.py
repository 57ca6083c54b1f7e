"""Art of the filling and sorting games: the word and letter tiles that
are dragged into gaps, and the bins that pictures are sorted into. One
look per theme; every piece keeps a large pale middle (a tile) or a pale
label on its front (a bin) for the letters."""

from svg import Svg, darker, lighter

PALE = "#fffaf0"


def _st(c, w=6):
    return {"stroke": darker(c, 0.4), "stroke_width": w, "stroke_linejoin": "round"}


# --- filling tiles: wide and low, so two rows fit under the text ----------------------------

def filling_tile(theme):
    svg = Svg(320, 136, f"fill-{theme}")
    if theme == "water":  # a bubble pill
        c = "#7cd0f5"
        svg.rect(6, 6, 308, 124, 62, fill=svg.radial([(0, "#e7f8ff"), (0.7, "#c4ecff"), (1, c)]), stroke="#4aa8d8", stroke_width=7)
        svg.path("M40,44 Q56,22 96,18", stroke="#ffffff", stroke_width=10, fill="none", stroke_linecap="round", stroke_opacity=0.8)
        svg.circle(284, 98, 8, fill="#ffffff", fill_opacity=0.7)
    elif theme == "cave":  # a cut crystal slab
        c = "#b197fc"
        svg.polygon([(30, 6), (290, 6), (314, 68), (290, 130), (30, 130), (6, 68)], fill=c, **_st(c, 7))
        svg.polygon([(46, 22), (274, 22), (292, 68), (274, 114), (46, 114), (28, 68)], fill=PALE)
    elif theme == "forest":  # a wooden plank with a leaf
        c = "#c08552"
        svg.rect(6, 10, 308, 118, 26, fill=c, **_st(c, 7))
        svg.rect(22, 24, 276, 90, 18, fill="#fbe9d0")
        svg.path("M262,14 Q300,0 312,30 Q284,42 262,14 Z", fill="#69db7c", **_st("#69db7c", 4))
        svg.circle(30, 110, 5, fill=darker(c, 0.3))
        svg.circle(290, 110, 5, fill=darker(c, 0.3))
    elif theme == "moor":  # a smooth moor stone with heather
        c = "#b8b0c8"
        svg.rect(6, 8, 308, 120, 54, fill=c, **_st(c, 7))
        svg.rect(24, 24, 272, 88, 40, fill=PALE)
        for x, y in ((20, 30), (32, 20), (300, 110)):
            svg.circle(x, y, 8, fill="#b06bd6")
    elif theme == "sky":  # a little cloud
        for x, y, r in ((60, 76, 52), (120, 58, 54), (200, 58, 54), (260, 76, 52)):
            svg.circle(x, y, r + 6, fill="#9fc9f0")
        svg.rect(20, 60, 280, 70, 34, fill="#9fc9f0")
        for x, y, r in ((60, 76, 52), (120, 58, 54), (200, 58, 54), (260, 76, 52)):
            svg.circle(x, y, r, fill="#ffffff")
        svg.rect(26, 66, 268, 58, 28, fill="#ffffff")
    else:  # winter: an ice block
        svg.rect(6, 6, 308, 124, 24, fill=svg.linear([(0, "#e7f5ff"), (1, "#bfe0fb")]), stroke="#74b0e8", stroke_width=7)
        svg.path("M26,34 Q40,18 78,16", stroke="#ffffff", stroke_width=9, fill="none", stroke_linecap="round")
        svg.path("M282,104 L300,114", stroke="#ffffff", stroke_width=6, fill="none", stroke_linecap="round")
    return svg.text()


# --- sorting bins: an open container with a label on its front ------------------------------

def _front_label(svg, cx=160, cy=210, w=176, h=108):
    svg.rect(cx - w / 2, cy - h / 2, w, h, 30, fill=PALE, stroke="#e8dcc4", stroke_width=5)


def sorting_bin(theme):
    svg = Svg(320, 300, f"sort-{theme}")
    if theme == "water":  # a sand bucket
        c = "#ffd43b"
        svg.path("M34,96 Q160,-10 286,96", stroke=darker(c, 0.3), stroke_width=11, fill="none")
        svg.path("M26,100 L294,100 L262,292 L58,292 Z", fill=c, **_st(c, 7))
        svg.ellipse(160, 100, 134, 26, fill="#5c4a1e", **_st(c, 7))
        svg.path("M40,150 L280,150", stroke="#ff8787", stroke_width=16, fill="none")
    elif theme == "cave":  # a mine cart
        c = "#a1887f"
        svg.path("M20,96 L300,96 L276,258 L44,258 Z", fill=c, **_st(c, 7))
        svg.rect(12, 84, 296, 24, 10, fill=lighter(c, 0.2), **_st(c, 6))
        for x in (92, 228):
            svg.circle(x, 268, 26, fill="#495057", stroke="#212529", stroke_width=6)
            svg.circle(x, 268, 8, fill="#adb5bd")
        svg.polygon([(60, 84), (84, 56), (104, 84)], fill="#e599f7", **_st("#e599f7", 4))
    elif theme == "forest":  # a wooden crate with leaves
        c = "#c08552"
        svg.rect(24, 92, 272, 196, 18, fill=c, **_st(c, 7))
        for y in (140, 250):
            svg.path(f"M30,{y} L290,{y}", stroke=darker(c, 0.25), stroke_width=6, fill="none")
        svg.rect(14, 80, 292, 26, 10, fill=lighter(c, 0.15), **_st(c, 6))
        for x, r in ((40, -30), (280, 30)):
            svg.path(f"M{x},80 q-18,-40 10,-60 q22,30 -10,60 Z", fill="#69db7c", **_st("#69db7c", 4), transform=f"rotate({r} {x} 80)")
    elif theme == "moor":  # a wicker basket
        c = "#d9a066"
        svg.path("M50,110 Q160,-30 270,110", stroke=darker(c, 0.2), stroke_width=15, fill="none")
        svg.path("M24,110 L296,110 L262,290 L58,290 Z", fill=c, **_st(c, 7))
        for y in (150, 270):
            svg.path(f"M40,{y} Q160,{y + 14} 280,{y}", stroke=darker(c, 0.2), stroke_width=5, fill="none")
        svg.rect(14, 94, 292, 28, 14, fill=lighter(c, 0.2), **_st(c, 7))
    elif theme == "sky":  # a balloon basket
        svg.ellipse(160, 56, 110, 52, fill="#ff8fab", **_st("#ff8fab", 6))
        svg.path("M80,98 L70,122 M240,98 L250,122", stroke="#868e96", stroke_width=5, fill="none")
        c = "#d9a066"
        svg.path("M30,120 L290,120 L266,292 L54,292 Z", fill=c, **_st(c, 7))
        svg.rect(20, 110, 280, 24, 12, fill=lighter(c, 0.2), **_st(c, 6))
        svg.path("M90,44 Q160,20 230,44", stroke="#ffffff", stroke_width=10, fill="none", stroke_opacity=0.6, stroke_linecap="round")
    else:  # winter: a sleigh box
        c = "#ff6b6b"
        svg.path("M20,288 L272,288 Q312,288 304,252", stroke="#adb5bd", stroke_width=12, fill="none", stroke_linecap="round")
        svg.path("M70,288 L70,266 M250,288 L250,266", stroke="#adb5bd", stroke_width=10, fill="none")
        svg.path("M26,266 L294,266 L306,100 L14,100 Z", fill=c, **_st(c, 7))
        svg.path("M20,140 L300,140", stroke="#ffe066", stroke_width=12, fill="none")
    _front_label(svg)
    return svg.text()
