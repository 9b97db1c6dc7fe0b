#!/usr/bin/env python3
"""Draws each theme's card for the world map from the theme's own scenery: the background its
levels play in (content/sprites/level/backgrounds/), set into the card's rounded frame, and a
pennant in the colours of that scenery's sky. Run it again after changing a background or the
theme catalogue, naming the themes to draw (all of them without names):

    python3 tools/theme-cards/make_theme_cards.py "Dusk Forest"

Green Valley's and Frozen Peaks' cards are drawn by hand in the same frame, from their meadow and
their peaks; drawing them here replaces that art.

The catalogue (content/config/themes.json) names the card and the flag of each theme; the level
scenes of a theme say which background it plays in.
"""
import glob
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
W, H = 540, 380
INSET = 22  # inside the frame's stroke, so the scenery's square corners stay under it
INK = "#4a2c1d"


def background_of(theme):
    """The background sprite the theme's levels play in (the first level's)."""
    for path in sorted(glob.glob(os.path.join(ROOT, "scenes", "levels", "level_%d_*.json" % theme))):
        found = re.search(r'"(sprites/level/backgrounds/[^"]+\.svg)"', open(path).read())
        if found:
            return found.group(1)
    raise SystemExit("theme %d: no level scene names a background" % theme)


def body_and_defs(svg, prefix):
    """The drawing of an SVG without its outer element, its ids made unique with `prefix`."""
    svg = re.sub(r'id="([^"]+)"', lambda m: 'id="%s%s"' % (prefix, m.group(1)), svg)
    svg = re.sub(r'url\(#([^)]+)\)', lambda m: "url(#%s%s)" % (prefix, m.group(1)), svg)
    svg = re.sub(r'href="#([^"]+)"', lambda m: 'href="#%s%s"' % (prefix, m.group(1)), svg)
    inner = svg[svg.index(">", svg.index("<svg")) + 1:svg.rindex("</svg>")]
    size = re.search(r'viewBox="0 0 ([0-9.]+) ([0-9.]+)"', svg)
    return inner, float(size.group(1)), float(size.group(2))


def sky_stops(svg):
    grad = re.search(r'<linearGradient id="sky".*?</linearGradient>', svg, re.S)
    return re.findall(r'stop-color="(#[0-9a-fA-F]{6})"', grad.group(0)) if grad else ["#8fd8ff", "#d9f3ff"]


def rounded(x, y, w, h, r):
    """A rounded rectangle as path data."""
    return ("M%g,%g H%g A%g,%g 0 0 1 %g,%g V%g A%g,%g 0 0 1 %g,%g H%g A%g,%g 0 0 1 %g,%g V%g A%g,%g 0 0 1 %g,%g Z"
            % (x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h,
               x + r, r, r, x, y + h - r, y + r, r, r, x + r, y))


def card(bg_svg):
    inner, bw, bh = body_and_defs(bg_svg, "bg_")
    stops = sky_stops(bg_svg)
    scale = (W - 2 * INSET) / bw
    top = H - INSET - bh * scale
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H),
        '<defs><linearGradient id="cardsky" x1="0%%" y1="0%%" x2="0%%" y2="100%%">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>' % (stops[0], stops[min(1, len(stops) - 1)]),
        '<rect x="12" y="12" width="%d" height="%d" rx="34" ry="34" fill="url(#cardsky)"/>' % (W - 24, H - 24),
        '<g transform="translate(%.2f,%.2f) scale(%.5f)">' % (INSET, top, scale),
        inner.strip(),
        "</g>",
        # Scenery reaches past its own edges (trees cut by its frame); the card's border covers that.
        '<path fill-rule="evenodd" fill="%s" d="%s %s"/>' % (INK, rounded(0, 0, W, H, 46), rounded(INSET, INSET, W - 2 * INSET, H - 2 * INSET, 24)),
        '<rect x="12" y="12" width="%d" height="%d" rx="34" ry="34" fill="none" stroke="%s" stroke-width="10" '
        'stroke-linejoin="round" stroke-linecap="round"/>' % (W - 24, H - 24, INK),
        '<rect x="21" y="21" width="%d" height="%d" rx="26" ry="26" fill="none" stroke="#ffffff" '
        'stroke-width="3" opacity="0.45"/>' % (W - 42, H - 42),
        "</svg>", ""])


def flag(bg_svg):
    stops = sky_stops(bg_svg)
    dark, light = stops[0], stops[len(stops) // 2]
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" width="124" height="176" viewBox="0 0 124 176">',
        '<defs><linearGradient id="fl" x1="0%%" y1="0%%" x2="0%%" y2="100%%"><stop offset="0" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (light, dark),
        '<rect x="16" y="20" width="12" height="150" rx="5" ry="5" fill="#9a6232" stroke="%s" stroke-width="4" '
        'stroke-linejoin="round" stroke-linecap="round"/>' % INK,
        '<circle cx="22" cy="16" r="10" fill="#ffd24a" stroke="%s" stroke-width="4"/>' % INK,
        '<path d="M28,30 Q70,20 112,38 Q96,58 112,78 Q70,64 28,84 Z" fill="url(#fl)" stroke="%s" '
        'stroke-width="5" stroke-linejoin="round" stroke-linecap="round"/>' % INK,
        '<path d="M34,38 Q68,30 98,40" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" opacity="0.45"/>',
        # A little tree of the scenery on the pennant.
        '<path d="M62,44 L74,62 L68,62 L78,74 L46,74 L56,62 L50,62 Z" fill="#fff4d8" stroke="%s" '
        'stroke-width="3" stroke-linejoin="round"/>' % INK,
        "</svg>", ""])


def main():
    themes = json.load(open(os.path.join(ROOT, "config", "themes.json")))
    names = sys.argv[1:]
    unknown = set(names) - {t["name"] for t in themes}
    if unknown:
        raise SystemExit("no such theme: %s" % ", ".join(sorted(unknown)))
    for i, theme in enumerate(themes):
        if names and theme["name"] not in names:
            continue
        bg = open(os.path.join(ROOT, background_of(i))).read()
        with open(os.path.join(ROOT, theme["themHud"]), "w") as f:
            f.write(card(bg))
        with open(os.path.join(ROOT, theme["flag"]), "w") as f:
            f.write(flag(bg))
        print("%s: %s, %s from %s" % (theme["name"], theme["themHud"], theme["flag"], background_of(i)))


if __name__ == "__main__":
    main()
