"""The 25 avatar creatures: a head picture for buttons and lists
(Avatars/Small) and a full-body picture for the store (Avatars/Full). Each
creature is one head shape (five) with one kind of ears (five) in a colour
of its own, so no two share all three."""
import colorsys

COUNT = 25
INK = "#3a2a4a"


def hexcolor(h, s, l):
    r, g, b = colorsys.hls_to_rgb(h % 1.0, l, s)
    return "#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255))


def palette(i):
    hue = (i * 0.381966) % 1.0  # golden-ratio steps keep neighbours apart
    light = 0.62 if i % 2 else 0.55
    return hexcolor(hue, 0.72, light), hexcolor(hue, 0.6, light - 0.16), hexcolor(hue + 0.5, 0.7, 0.8)


def head_shape(kind, cx, cy, r, fill):
    stroke = f'stroke="{INK}" stroke-width="{r * 0.07:.1f}" stroke-linejoin="round"'
    if kind == 0:  # round
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" {stroke}/>'
    if kind == 1:  # wide
        return f'<ellipse cx="{cx}" cy="{cy + r * 0.08:.1f}" rx="{r * 1.12:.1f}" ry="{r * 0.86:.1f}" fill="{fill}" {stroke}/>'
    if kind == 2:  # tall egg
        return (f'<path d="M{cx},{cy - r * 1.1:.1f} C{cx + r * 1.05:.1f},{cy - r * 1.1:.1f} {cx + r * 1.05:.1f},{cy + r:.1f} {cx},{cy + r:.1f} '
                f'C{cx - r * 1.05:.1f},{cy + r:.1f} {cx - r * 1.05:.1f},{cy - r * 1.1:.1f} {cx},{cy - r * 1.1:.1f} Z" fill="{fill}" {stroke}/>')
    if kind == 3:  # rounded square
        return f'<rect x="{cx - r:.1f}" y="{cy - r * 0.92:.1f}" width="{2 * r:.1f}" height="{1.84 * r:.1f}" rx="{r * 0.42:.1f}" fill="{fill}" {stroke}/>'
    # pear: a drop with the point up
    return (f'<path d="M{cx},{cy - r * 1.15:.1f} C{cx + r * 0.35:.1f},{cy - r * 0.6:.1f} {cx + r * 1.05:.1f},{cy - r * 0.3:.1f} {cx + r * 1.0:.1f},{cy + r * 0.25:.1f} '
            f'C{cx + r * 0.95:.1f},{cy + r:.1f} {cx - r * 0.95:.1f},{cy + r:.1f} {cx - r * 1.0:.1f},{cy + r * 0.25:.1f} '
            f'C{cx - r * 1.05:.1f},{cy - r * 0.3:.1f} {cx - r * 0.35:.1f},{cy - r * 0.6:.1f} {cx},{cy - r * 1.15:.1f} Z" fill="{fill}" {stroke}/>')


def ears(kind, cx, cy, r, fill, dark, accent):
    sw = f'stroke="{INK}" stroke-width="{r * 0.07:.1f}" stroke-linejoin="round"'
    out = []
    for side in (-1, 1):
        x = cx + side * r * 0.62
        y = cy - r * 0.78
        if kind == 0:  # round bear ears
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r * 0.3:.1f}" fill="{fill}" {sw}/>')
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r * 0.15:.1f}" fill="{accent}"/>')
        elif kind == 1:  # little horns
            out.append(f'<path d="M{x - side * r * 0.18:.1f},{y + r * 0.15:.1f} Q{x + side * r * 0.1:.1f},{y - r * 0.25:.1f} {x + side * r * 0.2:.1f},{y - r * 0.55:.1f} '
                       f'Q{x + side * r * 0.3:.1f},{y - r * 0.05:.1f} {x + side * r * 0.2:.1f},{y + r * 0.2:.1f} Z" fill="#fff3cf" {sw}/>')
        elif kind == 2:  # antennae with balls
            out.append(f'<path d="M{cx + side * r * 0.25:.1f},{cy - r * 0.9:.1f} Q{x:.1f},{y - r * 0.3:.1f} {x + side * r * 0.2:.1f},{y - r * 0.55:.1f}" fill="none" {sw}/>')
            out.append(f'<circle cx="{x + side * r * 0.2:.1f}" cy="{y - r * 0.55:.1f}" r="{r * 0.14:.1f}" fill="{accent}" {sw}/>')
        elif kind == 3:  # pointed cat ears
            out.append(f'<path d="M{x - r * 0.28:.1f},{y + r * 0.25:.1f} L{x + side * r * 0.12:.1f},{y - r * 0.45:.1f} L{x + r * 0.3:.1f},{y + r * 0.2:.1f} Z" fill="{fill}" {sw}/>')
            out.append(f'<path d="M{x - r * 0.13:.1f},{y + r * 0.15:.1f} L{x + side * r * 0.1:.1f},{y - r * 0.22:.1f} L{x + r * 0.15:.1f},{y + r * 0.12:.1f} Z" fill="{accent}"/>')
        else:  # long floppy ears at the sides
            ex = cx + side * r * 1.0
            out.append(f'<ellipse cx="{ex:.1f}" cy="{cy + r * 0.05:.1f}" rx="{r * 0.22:.1f}" ry="{r * 0.5:.1f}" fill="{dark}" {sw} '
                       f'transform="rotate({side * 18} {ex:.1f} {cy:.1f})"/>')
    if kind == 1:  # a tuft between the horns
        out.append(f'<path d="M{cx - r * 0.2:.1f},{cy - r * 0.88:.1f} Q{cx},{cy - r * 1.3:.1f} {cx + r * 0.2:.1f},{cy - r * 0.88:.1f}" fill="{dark}" {sw}/>')
    return out


def face(i, cx, cy, r, accent):
    out = []
    eyes = 1 if i % 7 == 3 else (3 if i % 7 == 5 else 2)
    spots = {1: [0], 2: [-0.36, 0.36], 3: [-0.48, 0, 0.48]}[eyes]
    er = r * (0.3 if eyes == 1 else 0.2 if eyes == 2 else 0.16)
    for k, dx in enumerate(spots):
        ex, ey = cx + dx * r, cy - r * (0.12 if eyes != 3 or k == 1 else 0.02)
        out.append(f'<circle cx="{ex:.1f}" cy="{ey:.1f}" r="{er:.1f}" fill="#ffffff" stroke="{INK}" stroke-width="{r * 0.05:.1f}"/>')
        out.append(f'<circle cx="{ex + er * 0.15:.1f}" cy="{ey + er * 0.1:.1f}" r="{er * 0.55:.1f}" fill="{INK}"/>')
        out.append(f'<circle cx="{ex + er * 0.35:.1f}" cy="{ey - er * 0.2:.1f}" r="{er * 0.2:.1f}" fill="#ffffff"/>')
    # cheeks and a smile; every third creature shows a tooth
    for side in (-1, 1):
        out.append(f'<ellipse cx="{cx + side * r * 0.62:.1f}" cy="{cy + r * 0.28:.1f}" rx="{r * 0.14:.1f}" ry="{r * 0.09:.1f}" fill="#ff8fa3" fill-opacity="0.7"/>')
    w = r * (0.42 if i % 2 else 0.32)
    out.append(f'<path d="M{cx - w:.1f},{cy + r * 0.3:.1f} Q{cx},{cy + r * 0.72:.1f} {cx + w:.1f},{cy + r * 0.3:.1f} Z" fill="#7a2a3a" stroke="{INK}" '
               f'stroke-width="{r * 0.05:.1f}" stroke-linejoin="round"/>')
    if i % 3 == 0:
        out.append(f'<rect x="{cx - r * 0.08:.1f}" y="{cy + r * 0.3:.1f}" width="{r * 0.16:.1f}" height="{r * 0.13:.1f}" fill="#ffffff"/>')
    if i % 4 == 2:  # a spot on the forehead
        out.append(f'<circle cx="{cx + r * 0.35:.1f}" cy="{cy - r * 0.55:.1f}" r="{r * 0.1:.1f}" fill="{accent}" fill-opacity="0.8"/>')
    return out


def creature_head(i, cx, cy, r):
    fill, dark, accent = palette(i)
    shape, ear = i // 5, i % 5
    parts = ears(ear, cx, cy, r, fill, dark, accent) if ear != 4 else []
    parts.append(head_shape(shape, cx, cy, r, fill))
    if ear == 4:
        parts = [head_shape(shape, cx, cy, r, fill)] + ears(ear, cx, cy, r, fill, dark, accent)
    parts += face(i, cx, cy, r, accent)
    return parts


def small(i):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    parts += creature_head(i, 128, 142, 82)
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def full(i):
    fill, dark, accent = palette(i)
    sw = f'stroke="{INK}" stroke-width="7" stroke-linejoin="round"'
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">']
    parts.append('<ellipse cx="256" cy="478" rx="150" ry="16" fill="#2a1a3a" fill-opacity="0.2"/>')
    for side in (-1, 1):  # feet and arms
        parts.append(f'<ellipse cx="{256 + side * 62}" cy="458" rx="52" ry="26" fill="{dark}" {sw}/>')
        parts.append(f'<ellipse cx="{256 + side * 132}" cy="330" rx="30" ry="56" fill="{fill}" {sw} transform="rotate({side * -28} {256 + side * 132} 330)"/>')
    parts.append(f'<ellipse cx="256" cy="360" rx="118" ry="110" fill="{fill}" {sw}/>')
    parts.append(f'<ellipse cx="256" cy="378" rx="70" ry="66" fill="{accent}" fill-opacity="0.55"/>')
    parts += creature_head(i, 256, 176, 108)
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def pictures():
    """Yields (resource path, svg text) for every avatar."""
    for i in range(COUNT):
        yield f"Avatars/Small/avatar-{i + 1}", small(i)
        yield f"Avatars/Full/avatar-{i + 1}", full(i)
