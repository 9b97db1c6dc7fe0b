#!/usr/bin/env python3
"""Writes the third archer (Dusk: a ranger in a violet hood) from the second archer's drawing with
its own colours and hood, and the skin shop's portraits of every archer (owned: in colour; not
owned: a silhouette) into content/sprites/. Run it again after changing an archer's pieces:

    python3 tools/economy-screens/make_skin_art.py
"""
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
ARCHER = os.path.join(ROOT, "sprites", "level", "archer")
SKINS = os.path.join(ROOT, "sprites", "ui", "skins")

# The second archer's greens become violets; the feathers gold; the skin a warmer brown.
DUSK = {
    "#5aa33e": "#6a54b0", "#35702a": "#3f2f7a", "#8fd164": "#a391e6", "#4f9a37": "#5a47a0",
    "#dc4a3a": "#f0c040", "#a9342b": "#b8902a", "#f0b040": "#efe6d2", "#fff4d8": "#ffe27a",
    "#f8cfa6": "#d39a6c", "#e6a97f": "#b07650", "#f28f7f": "#e0785f",
    "#6e5a44": "#4a4060", "#4e3a2a": "#2f2a45",
}

HOOD = """<path d="M13,46 Q6,16 34,8 Q50,4 58,12 L70,4 Q66,18 62,25 Q56,19 44,19 Q30,21 28,35 Q27,45 21,52 Z" fill="#5a47a0" stroke="#4a2c1d" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"/>
<path d="M22,50 Q26,44 27,34 Q29,21 44,19 Q56,19 62,25" fill="none" stroke="#ffd24a" stroke-width="2.5" stroke-linejoin="round" stroke-linecap="round"/>
<path d="M20,16 Q32,9 46,9" fill="none" stroke="#a391e6" stroke-width="2.5" stroke-linejoin="round" stroke-linecap="round" opacity="0.8"/>
<circle cx="27.00" cy="40.00" r="3.20" fill="#ffd24a" stroke="#4a2c1d" stroke-width="2"/>
"""


def recolour(text, table):
    return re.sub(r"#[0-9a-fA-F]{6}", lambda m: table.get(m.group(0).lower(), m.group(0)), text)


def read(name):
    with open(os.path.join(ARCHER, name)) as f:
        return f.read()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def dusk():
    for part in ("arm", "body", "bow_drawn", "bow_rest"):
        write(os.path.join(ARCHER, "archer_2_%s.svg" % part), recolour(read("archer_1_%s.svg" % part), DUSK))
    head = read("archer_1_head.svg").splitlines()
    # The cap (its last four shapes) gives way to the hood.
    body, cap = head[:-5], head[-5:-1]
    assert all("<path" in line for line in cap), "the second archer's head changed shape"
    write(os.path.join(ARCHER, "archer_2_head.svg"), recolour("\n".join(body), DUSK) + "\n" + HOOD + "</svg>\n")


def inner(svg):
    return "\n".join(line for line in svg.splitlines() if not line.startswith("<svg") and line != "</svg>")


def portrait(skin, locked):
    # Placed as the level's archer prefab places its pieces (100 pixels to a world unit).
    pieces = [("body", 0, 0), ("head", 16, -30), ("arm", 48, 36), ("bow_rest", 36, -8)]
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="324" viewBox="-4 -36 128 162">',
           '<ellipse cx="58" cy="121" rx="40" ry="6" fill="#000000" opacity="0.18"/>']
    for part, x, y in pieces:
        text = inner(read("archer_%d_%s.svg" % (skin, part)))
        if locked:
            text = re.sub(r'fill="#[0-9a-fA-F]{6}"', 'fill="#3c4863"', text)
            text = re.sub(r'stroke="#[0-9a-fA-F]{6}"', 'stroke="#27304a"', text)
        out.append('<g transform="translate(%d,%d)">\n%s\n</g>' % (x, y, text))
    if locked:
        out.append('<g transform="translate(40,52)">'
                   '<path d="M8,16 L8,10 Q8,0 18,0 Q28,0 28,10 L28,16" fill="none" stroke="#fff4d8" stroke-width="5" stroke-linecap="round"/>'
                   '<rect x="2" y="15" width="32" height="26" rx="6" fill="#ffc43a" stroke="#4a2c1d" stroke-width="3"/>'
                   '<circle cx="18" cy="26" r="3.5" fill="#4a2c1d"/><path d="M18,28 L18,34" stroke="#4a2c1d" stroke-width="3" stroke-linecap="round"/></g>')
    out.append("</svg>\n")
    name = "skin_%d_%s.svg" % (skin, "locked" if locked else "unlocked")
    write(os.path.join(SKINS, name), "\n".join(out))


def main():
    dusk()
    for skin in (0, 1, 2):
        portrait(skin, False)
        portrait(skin, True)


if __name__ == "__main__":
    main()
