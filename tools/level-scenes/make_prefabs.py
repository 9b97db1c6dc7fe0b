#!/usr/bin/env python3
"""Writes the prefabs the level scenes place (the archer of each skin, the arrow, the HUD, the
hit burst), their animations and theme 0's level
settings into content/; run it again after changing one:

    python3 tools/level-scenes/make_prefabs.py

The levels themselves are described in content/levels/ and compiled by tools/vellaby-level
(docs/levels.md).
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
ARCHER = "sprites/level/archer/"
HUD = "sprites/hud/"


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def sprite(name, path, order, pos=(0, 0), **extra):
    o = {"name": name, "position": list(pos),
         "components": [dict({"type": "SpriteRenderer", "sprite": path, "sortingOrder": order})]}
    o.update(extra)
    return o


def centred(pivot, size):
    """Offset from a sprite's pivot to its centre (the engine draws sprites about their centre)."""
    return (round((0.5 - pivot[0]) * size[0], 4), round((0.5 - pivot[1]) * size[1], 4))


# --- the archer and its animation ---------------------------------------------------------------

def archer(skin):
    s = ARCHER + "archer_%d_" % skin
    return {
        "id": "archer", "name": "Archer",
        "components": [
            {"type": "Animator", "controller": "anim/archer_%d.json" % skin},
            {"type": "BowManager", "Arrow": "prefabs/level/arrow.json", "head": "head",
             "hand": "hand", "shootingPoint": "shootingPoint", "animArrow": "animArrow",
             "handRotRate": 1},
            {"type": "BowPose", "bow": "archer", "bowRenderer": "bowSprite",
             "rest": s + "bow_rest.svg", "drawn": s + "bow_drawn.svg"},
        ],
        "children": [
            {"name": "body", "children": [
                sprite("sprite", s + "body.svg", 10, centred((0.5, 0), (1.0, 1.24)))]},
            {"id": "head", "name": "head", "position": [0, 0.86], "children": [
                sprite("sprite", s + "head.svg", 11, centred((0.472, 0.056), (0.72, 0.72)))]},
            {"id": "hand", "name": "hand", "position": [0.06, 0.76], "children": [
                sprite("sprite", s + "arm.svg", 12, centred((0.143, 0.5), (0.56, 0.24))),
                {"name": "bow", "position": [0.38, 0], "children": [
                    dict(sprite("sprite", s + "bow_rest.svg", 13,
                                centred((0.763, 0.5), (0.76, 1.12))), id="bowSprite")]},
                {"id": "animArrow", "name": "animArrow", "position": [0.60, 0.10], "active": False,
                 "children": [sprite("sprite", ARCHER + "arrow.svg", 14,
                                     centred((0.8, 0.5), (0.70, 0.14)))]},
                {"id": "shootingPoint", "name": "shootingPoint", "position": [0.795, 0.10]},
            ]},
        ],
    }


def archer_anim(skin):
    s = ARCHER + "archer_%d_" % skin
    write("anim/archer_%d_idle.json" % skin, {
        "name": "archer_idle", "length": 1.0, "loop": True,
        "curves": [{"path": "body", "property": "scale",
                    "keys": [{"time": 0, "value": [1, 1]}, {"time": 0.5, "value": [1, 1.015]},
                             {"time": 1.0, "value": [1, 1]}]}]})
    write("anim/archer_%d_fire.json" % skin, {
        "name": "archer_fire", "length": 0.3, "loop": False,
        "sprites": [{"path": "hand/bow/sprite",
                     "keys": [{"time": 0, "sprite": s + "bow_drawn.svg"},
                              {"time": 0.05, "sprite": s + "bow_rest.svg"}]}],
        "curves": [{"path": "body", "property": "scale",
                    "keys": [{"time": 0, "value": [1, 1]}, {"time": 0.08, "value": [1.03, 0.97]},
                             {"time": 0.3, "value": [1, 1]}]}],
        "events": [{"time": 0.05, "function": "Fire"}, {"time": 0.3, "function": "ResetFire"}]})
    write("anim/archer_%d.json" % skin, {
        "parameters": [{"name": "Firing", "type": "bool"}],
        "layers": [{"name": "Base Layer", "default": "Idle",
                    "states": [{"name": "Idle", "clip": "anim/archer_%d_idle.json" % skin},
                               {"name": "Fire", "clip": "anim/archer_%d_fire.json" % skin}],
                    "transitions": [
                        {"from": "Idle", "to": "Fire",
                         "conditions": [{"parameter": "Firing", "mode": "if"}]},
                        {"from": "Fire", "to": "Idle",
                         "conditions": [{"parameter": "Firing", "mode": "ifNot"}]}]}]})


ARROW = {
    "name": "Arrow", "tag": "Arrow", "active": False,
    "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 0.7, "angularDrag": 2,
         "collisionDetection": "Continuous"},
        # Arrows share a collision group: they pass one another (a helper's arrow leaves
        # through the arrow that struck the helper).
        {"type": "BoxCollider2D", "size": [0.66, 0.06], "offset": [-0.21, 0], "friction": 0.8,
         "group": -1},
        {"type": "Arrow", "hitVfx": "prefabs/level/hit_burst.json"},
    ],
    "children": [sprite("sprite", ARCHER + "arrow.svg", 15, centred((0.8, 0.5), (0.70, 0.14)))],
}


# --- the HUD -------------------------------------------------------------------------------------

def rect(amin, amax, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def image(path, raycast=False, **extra):
    d = {"type": "Image", "sprite": path, "raycastTarget": raycast}
    d.update(extra)
    return d


def label(text, size, color="#4a2c1d", align="MiddleLeft", wrap=False):
    return {"type": "Text", "text": text, "fontSize": size, "color": color, "alignment": align,
            "raycastTarget": False, "wrap": wrap}


def counter(name, pos, icon, text_id):
    tl = ((0, 1), (0, 1))
    return {"name": name, "components": [rect(*tl, pos, (240, 76)), image(HUD + "hud_counter.svg")],
            "children": [
                {"name": "icon", "components": [rect((0.5, 0.5), (0.5, 0.5), (-80, 0), (64, 64)),
                                                image(HUD + icon)]},
                {"id": text_id, "name": "value",
                 "components": [rect((0.5, 0.5), (0.5, 0.5), (32, 2), (144, 70)), label("0", 46, color="#fff4d8")]}]}


HUD_PREFAB = {
    "id": "hud", "name": "HUD",
    "components": [{"type": "Canvas", "sortingOrder": 10},
                   {"type": "GUIManager", "canvas": "hud", "timer": "timeFill",
                    "coinsCountingText": "coins", "arrowCountingText": "arrows"}],
    "children": [
        counter("Coins", (170, -60), "coin.svg", "coins"),
        counter("Arrows", (430, -60), "arrow_icon.svg", "arrows"),
        {"name": "TimeBar", "components": [rect((0.5, 1), (0.5, 1), (0, -60), (560, 64)),
                                           image(HUD + "timebar_frame.svg")],
         "children": [{"id": "timeFill", "name": "fill",
                       "components": [rect((0.5, 0.5), (0.5, 0.5), (26, 0), (476, 28)),
                                      image(HUD + "timebar_fill.svg", imageType="Filled",
                                            fillMethod="Horizontal", fillOrigin=0),
                                      {"type": "ImageFilled", "filledImg": "timeFill"}]}]},
        {"name": "PauseButton", "components": [
            rect((1, 1), (1, 1), (-80, -70), (104, 108)), image(HUD + "btn_pause.svg", True),
            {"type": "Button"},
            {"type": "OpenDialogBtn", "dialogType": "Pause", "dialogShow": "NOT_SHOW_WHEN_OTHER_ACTIVE"}]},
    ],
}


def main():
    for skin in (0, 1, 2):
        write("prefabs/level/archer_%d.json" % skin, archer(skin))
        archer_anim(skin)
    write("prefabs/level/arrow.json", ARROW)
    write("prefabs/level/hud.json", HUD_PREFAB)
    write("config/game_setting_0.json", {
        "timeLimit": 35, "victimLife": 3,
        "arrowLimits": [3, 4, 4, 5, 5, 5, 6, 6, 6, 6],
        "goals": [{"lifeRate": 1.0, "timeRequire": 0.5, "stars": 3},
                  {"lifeRate": 0.5, "timeRequire": 0.8, "stars": 2},
                  {"lifeRate": 0.0, "timeRequire": 1.0, "stars": 1}],
        # The book opens in the level that first shows its topic.
        "tutorials": [{"level": 3, "type": "LifeBar"}, {"level": 4, "type": "Sheep"},
                      {"level": 5, "type": "ArrowHelper"}, {"level": 6, "type": "Bomb"}]})
    # The end-of-level, pause, tutorial and book dialogs are kept as plain files now: their
    # labels are localised and the tutorial and book have pages.
    write_effects()




# --- effects --------------------------------------------------------------------------------

FX = "sprites/level/fx/"

def write_effects():
    # Where an arrow strikes: a spark and a ring of chips that pop out and are gone in 0.3 s,
    # each burst drawn over the ones before it.
    write("prefabs/level/hit_burst.json", {
        "name": "HitBurst", "scale": 1.3,
        "components": [{"type": "Animator", "controller": "anim/hit_burst.json"},
                       {"type": "SpritesAutoOrder", "renderers": ["ring", "spark"]},
                       {"type": "AutoDestroy", "delay": 0.3}],
        "children": [dict(sprite("ring", FX + "fx_hit_ring.svg", 30), id="ring", scale=0.5),
                     dict(sprite("spark", FX + "fx_hit_spark.svg", 31), id="spark", scale=0.35)]})
    write("anim/hit_burst_pop.json", {
        "name": "hit_burst_pop", "length": 0.3, "loop": False,
        "curves": [{"path": "spark", "property": "scale",
                    "keys": [{"time": 0, "value": [0.35, 0.35]}, {"time": 0.07, "value": [1.0, 1.0]},
                             {"time": 0.3, "value": [0.4, 0.4]}]},
                   {"path": "spark", "property": "rotation",
                    "keys": [{"time": 0, "value": 0}, {"time": 0.3, "value": 35}]},
                   {"path": "ring", "property": "scale",
                    "keys": [{"time": 0, "value": [0.5, 0.5]}, {"time": 0.3, "value": [1.3, 1.3]}]}]})
    write("anim/hit_burst.json", {
        "parameters": [],
        "layers": [{"name": "Base Layer", "default": "Pop",
                    "states": [{"name": "Pop", "clip": "anim/hit_burst_pop.json"}],
                    "transitions": []}]})


# --- end-of-level, pause and tutorial dialogs -------------------------------------------------

CENTRE = ((0.5, 0.5), (0.5, 0.5))


def node(name, pos, size, *components, children=(), nid=None, anchors=CENTRE):
    o = {"name": name, "components": [rect(*anchors, pos, size)] + list(components)}
    if children:
        o["children"] = list(children)
    if nid:
        o["id"] = nid
    return o


def text_node(name, pos, size, text, font, color="#4a2c1d", nid=None):
    return node(name, pos, size, label(text, font, color, "MiddleCenter", wrap=True), nid=nid)


def round_button(name, pos, sprite_name, message):
    return node(name, pos, (140, 144), image(HUD + sprite_name, True),
                {"type": "Button", "onClick": [{"target": "dialog", "message": message}]})


def wide_button(name, pos, sprite_name, message, text):
    return node(name, pos, (340, 112), image(HUD + sprite_name, True),
                {"type": "Button", "onClick": [{"target": "dialog", "message": message}]},
                children=[text_node("Label", (0, 6), (320, 90), text, 44, "#ffffff")])


def dialog(name, cls, fields, panel_sprite, panel_size, children):
    comp = {"type": cls}
    comp.update(fields)
    return {"id": "dialog", "name": name,
            "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 100}, comp,
                           {"type": "DialogAnim", "main": "panel",
                            "inOption": {"anim": "Scale", "ease": "OutBack"},
                            "outOption": {"anim": "Scale", "ease": "InBack"},
                            "inTime": 0.4, "outTime": 0.25}],
            "children": [node("Panel", (0, 0), panel_size, image(HUD + panel_sprite, True),
                              children=children, nid="panel")]}


def stars_row():
    out = []
    for i, (x, y) in enumerate(((-200, 90), (0, 130), (200, 90))):
        out.append(node("Slot%d" % i, (x, y), (160, 164), image(HUD + "star_empty.svg")))
        out.append(node("Star%d" % i, (x, y), (160, 164), image(HUD + "star_filled.svg"),
                        nid="star%d" % i))
    return out


def end_dialog(name, cls, ribbon, title, buttons):
    children = [
        node("Sunburst", (0, 110), (520, 520), image(HUD + "sunburst.svg")),
        node("Ribbon", (0, 330), (820, 170), image(HUD + ribbon),
             children=[text_node("Title", (0, 20), (600, 100), title, 64, "#fff4d8")]),
        *stars_row(),
        node("LevelPlate", (0, -55), (520, 110), image(HUD + "ribbon_small.svg"),
             children=[text_node("Level", (0, 8), (400, 80), "Level 1", 48, nid="levelText")]),
        node("Coins", (0, -160), (240, 76), image(HUD + "hud_counter.svg"), children=[
            node("icon", (-80, 0), (64, 64), image(HUD + "coin.svg")),
            node("value", (32, 2), (144, 70), label("0", 46, "#fff4d8"), nid="coinsText")]),
        *buttons,
    ]
    if cls == "GameoverDialog":
        children = [c for c in children if c["name"] != "Sunburst"]
    return dialog(name, cls, {"levelText": "levelText", "coinsText": "coinsText",
                              "stars": ["star0", "star1", "star2"]},
                  "panel.svg", (960, 720), children)


def slider(name, y, icon, sid, message):
    return node("%sRow" % name, (30, y), (600, 80), children=[
        node("Icon", (-300, 0), (72, 72), image(HUD + icon)),
        node(name, (30, 0), (480, 36), image(HUD + "slider_track.svg", True),
             {"type": "Slider", "fillRect": sid + "_fill", "handleRect": sid + "_handle",
              "minValue": 0, "maxValue": 1, "value": 1,
              "onValueChanged": [{"target": "dialog", "message": message}]},
             nid=sid, children=[
                 node("Fill Area", (0, 0), (-12, -18), children=[
                     node("Fill", (0, 0), (0, 0), image(HUD + "slider_fill.svg"), nid=sid + "_fill",
                          anchors=((0, 0), (1, 1)))], anchors=((0, 0), (1, 1))),
                 node("Handle Area", (0, 0), (-64, 0), children=[
                     node("Handle", (0, 0), (64, 64), image(HUD + "slider_handle.svg", True),
                          nid=sid + "_handle", anchors=((0, 0.5), (0, 0.5)))],
                      anchors=((0, 0), (1, 1)))])])


if __name__ == "__main__":
    main()
