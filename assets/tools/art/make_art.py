#!/usr/bin/env python3
"""Writes every built-in picture as SVG under assets/art/ (the committed
sources that the build copies into build/assets/). Run it again after
changing a recipe; the output is deterministic, so unchanged pictures come
out byte-for-byte the same.

    python3 assets/tools/art/make_art.py [--check]

--check writes nothing and fails when a committed file differs from what the
recipes draw (for a review or a test)."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import avatars  # noqa: E402
import characters  # noqa: E402
import icons  # noqa: E402
import interface  # noqa: E402
import monsters  # noqa: E402
import options  # noqa: E402
import play_pieces  # noqa: E402
import parallax  # noqa: E402
import scenes  # noqa: E402
import theme_layers  # noqa: E402

ART = os.path.normpath(os.path.join(HERE, "..", "..", "art"))


def pictures():
    """Yields (resource path, svg text) for every picture."""
    for theme in scenes.THEMES:
        yield f"ThemeArt/Options/Matching/{theme}", options.matching_option(theme)
        yield f"ThemeArt/Options/Pairing/{theme}", options.pairing_option(theme)
        yield f"ThemeArt/Options/Filling/{theme}", play_pieces.filling_tile(theme)
        yield f"ThemeArt/Options/Sorting/{theme}", play_pieces.sorting_bin(theme)
        yield f"ThemeArt/Options/BubblePop/{theme}", options.bubble_option(theme)
        for game in ("Match", "Pair", "Fill", "TrueOrFalse"):
            yield f"ThemeArt/Icons/{game}/{theme}", icons.icon(game, theme)
    for world in range(1, 26):
        yield f"ThemeArt/Options/Collection/world{world:02d}", options.collection_option(world)
    yield "ThemeArt/Options/Building/tile", options.building_option()
    yield "ThemeArt/Options/BubblePop/heart", options.heart_bubble()
    for game in ("Build", "Identify", "Sorting"):
        yield f"ThemeArt/Icons/{game}", icons.icon(game)
    for name in monsters.ORDER:
        for face in monsters.FACES:
            yield f"ThemeArt/Monsters/{name}/{face}", monsters.monster_svg(name, face)
        yield f"ThemeArt/Icons/Collect/{name}", icons.collect_icon(name)
    for kind in ("water", "cave", "moor", "sky", "winter"):
        yield f"ThemeArt/Receptacles/{kind}", options.receptacle(kind)
    for name in ("marble", "lockGold", "backpack"):
        yield f"Items/{name}", options.item_picture(name)
    yield "Books/cover", options.item_picture("cover")
    for kind in ("landing", "loading"):
        yield f"ThemeArt/Landing/hills_{kind}", scenes.landing_hills(kind)
    yield "ThemeArt/Landing/clouds", scenes.landing_clouds()
    yield from interface.pictures()
    yield from avatars.pictures()
    yield from characters.pictures()
    yield from parallax.pictures()
    yield from theme_layers.pictures()


def main():
    check = "--check" in sys.argv[1:]
    wanted = set()
    stale = []
    for path, text in pictures():
        file = os.path.join(ART, path + ".svg")
        wanted.add(os.path.normpath(file))
        old = None
        if os.path.exists(file):
            with open(file, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(path)
        if not check:
            os.makedirs(os.path.dirname(file), exist_ok=True)
            with open(file, "w", encoding="utf-8") as f:
                f.write(text)
    extra = []
    for root, _, files in os.walk(ART):
        for name in files:
            f = os.path.normpath(os.path.join(root, name))
            if f.endswith(".svg") and f not in wanted:
                extra.append(os.path.relpath(f, ART))
    if check:
        for p in stale:
            print(f"differs from its recipe: {p}.svg")
        for p in extra:
            print(f"made by no recipe: {p}")
        return 1 if stale or extra else 0
    print(f"{len(wanted)} pictures, {len(stale)} written")
    for p in extra:
        print(f"note: {p} is made by no recipe")
    return 0


if __name__ == "__main__":
    sys.exit(main())
