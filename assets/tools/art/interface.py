"""In-stage interface pictures: hearts for the lives, the big true and
false answer buttons, the loudspeaker of a sound-only option and the
round play button that closes a demonstration."""

from svg import Svg, darker, fmt, lighter, star_points

RED = "#ff6b6b"
GREEN = "#51cf66"
CORAL = "#ff8787"
BLUE = "#4dabf7"


def _heart_path(x, y, s):
    return (f"M{fmt(x)},{fmt(y + s * 0.9)} C{fmt(x - s * 1.5)},{fmt(y - s * 0.1)} {fmt(x - s * 0.8)},{fmt(y - s * 1.1)} "
            f"{fmt(x)},{fmt(y - s * 0.35)} C{fmt(x + s * 0.8)},{fmt(y - s * 1.1)} {fmt(x + s * 1.5)},{fmt(y - s * 0.1)} "
            f"{fmt(x)},{fmt(y + s * 0.9)} Z")


def heart(filled):
    svg = Svg(128, 128, "ui-heart" + ("" if filled else "-outline"))
    if filled:
        svg.path(_heart_path(64, 70, 52), fill=darker(RED, 0.3))
        svg.path(_heart_path(64, 64, 52), fill=svg.radial([(0, lighter(RED, 0.35)), (1, RED)], cx=0.35, cy=0.3, r=0.75),
                 stroke=darker(RED, 0.35), stroke_width=6, stroke_linejoin="round")
        svg.ellipse(44, 42, 12, 8, fill="#ffffff", fill_opacity=0.7)
    else:
        svg.path(_heart_path(64, 64, 52), fill="#ffffff", fill_opacity=0.55, stroke="#8d7f99", stroke_width=7,
                 stroke_linejoin="round")
    return svg.text()


def _round_button(svg, colour):
    svg.circle(160, 170, 148, fill=darker(colour, 0.3))
    svg.circle(160, 158, 148, fill=svg.radial([(0, lighter(colour, 0.35)), (1, colour)], cx=0.4, cy=0.3, r=0.75),
               stroke=darker(colour, 0.35), stroke_width=8)
    svg.ellipse(112, 84, 48, 22, fill="#ffffff", fill_opacity=0.35)


def true_button():
    svg = Svg(320, 320, "ui-true")
    _round_button(svg, GREEN)
    svg.path("M92,164 L140,214 L230,110", stroke="#ffffff", stroke_width=38, fill="none", stroke_linecap="round",
             stroke_linejoin="round")
    return svg.text()


def false_button():
    svg = Svg(320, 320, "ui-false")
    _round_button(svg, CORAL)
    svg.path("M104,102 L216,214 M216,102 L104,214", stroke="#ffffff", stroke_width=38, fill="none",
             stroke_linecap="round")
    return svg.text()


def play_button():
    svg = Svg(320, 320, "ui-play")
    _round_button(svg, BLUE)
    svg.path("M126,92 L236,158 L126,224 Z", fill="#ffffff", stroke="#ffffff", stroke_width=18, stroke_linejoin="round")
    return svg.text()


def speaker():
    svg = Svg(256, 256, "ui-speaker")
    ink = "#3a2a4a"
    svg.path("M44,100 L92,100 L150,52 L150,204 L92,156 L44,156 Z", fill=BLUE, stroke=darker(BLUE, 0.4), stroke_width=10,
             stroke_linejoin="round")
    for r in (40, 72):
        svg.path(f"M{170},{128 - r} A{r},{r} 0 0 1 {170},{128 + r}", stroke=ink, stroke_width=14, fill="none",
                 stroke_linecap="round")
    return svg.text()


def star():
    svg = Svg(128, 128, "ui-star")
    gold = "#fcc419"
    svg.polygon(star_points(64, 70, 58, 26), fill=darker(gold, 0.3))
    svg.polygon(star_points(64, 64, 58, 26), fill=gold, stroke=darker(gold, 0.35), stroke_width=6,
                stroke_linejoin="round")
    return svg.text()


def back_arrow():
    svg = Svg(256, 256, "ui-back")
    svg.path("M150,48 L70,128 L150,208", fill="none", stroke="#ffffff", stroke_width=40, stroke_linecap="round",
             stroke_linejoin="round")
    return svg.text()


def leave_door():
    svg = Svg(256, 256, "ui-leave")
    svg.rect(70, 40, 110, 176, 10, fill="none", stroke="#ffffff", stroke_width=22)
    svg.path("M150,128 L40,128 M80,88 L40,128 L80,168", fill="none", stroke="#ffffff", stroke_width=24,
             stroke_linecap="round", stroke_linejoin="round")
    return svg.text()


def music_note():
    svg = Svg(256, 256, "ui-music")
    svg.path("M100,190 L100,60 L200,40 L200,170", fill="none", stroke="#ffffff", stroke_width=20,
             stroke_linejoin="round")
    svg.ellipse(78, 192, 32, 24, fill="#ffffff")
    svg.ellipse(178, 172, 32, 24, fill="#ffffff")
    return svg.text()


def music_off():
    svg = Svg(256, 256, "ui-music-off")
    svg.path("M40,40 L216,216", stroke="#e64646", stroke_width=30, stroke_linecap="round")
    return svg.text()


def pictures():
    yield "Interface/back", back_arrow()
    yield "Interface/leave", leave_door()
    yield "Interface/music", music_note()
    yield "Interface/musicOff", music_off()
    yield "Interface/heart", heart(True)
    yield "Interface/heartOutline", heart(False)
    yield "Interface/trueButton", true_button()
    yield "Interface/falseButton", false_button()
    yield "Interface/playButton", play_button()
    yield "Interface/speaker", speaker()
    yield "Interface/star", star()
