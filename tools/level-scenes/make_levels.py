#!/usr/bin/env python3
"""Writes the level scenes of theme 0, the archer, arrow, HUD and effect prefabs and their
animations into content/. Rope characters are laid out segment by segment, so a level's file is
made here rather than by hand; run it again after changing a layout:

    python3 tools/level-scenes/make_levels.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
ARCHER = "sprites/level/archer/"
CHAR = "sprites/level/characters/"
WORLD = "sprites/level/world/"
HUD = "sprites/hud/"
GROUND_Y = -4.2
SEG = 0.25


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


# --- world pieces --------------------------------------------------------------------------------

def scenery(background="bg_meadow", ground="ground_meadow"):
    objs = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0],
         "components": [{"type": "Camera", "orthographicSize": 5.4, "backgroundColor": "#8fd3f2"},
                        {"type": "CamController"}]},
        sprite("Background", "sprites/level/backgrounds/%s.svg" % background, -100),
        sprite("Cloud A", WORLD + "cloud_0.svg", -50, (-5.5, 3.7)),
        sprite("Cloud B", WORLD + "cloud_1.svg", -50, (6.8, 4.2)),
        sprite("Cloud C", WORLD + "cloud_2.svg", -50, (0.8, 2.9), scale=0.7),
    ]
    tiles = [sprite("tile%d" % i, WORLD + ground + ".svg", 0, (-8.96 + 2.56 * i, -0.64))
             for i in range(8)]
    objs.append({"name": "Ground", "static": True, "position": [0, GROUND_Y],
                 "components": [{"type": "BoxCollider2D", "size": [24, 2], "offset": [0, -0.9],
                                 "friction": 0.9}],
                 "children": tiles})
    return objs


def wall(name, x, bottom, height):
    bricks = [sprite("brick%d" % i, WORLD + "wall_stone.svg", 0, (0, 0.5 + i)) for i in range(height)]
    return {"name": name, "static": True, "position": [x, bottom],
            "components": [{"type": "BoxCollider2D", "size": [1, height],
                            "offset": [0, height / 2]}],
            "children": bricks}


def ledge(name, x, y, tiles):
    parts = [sprite("plank%d" % i, WORLD + "platform_grass.svg", 0,
                    (-(tiles - 1) * 0.64 + 1.28 * i, 0)) for i in range(tiles)]
    return {"name": name, "static": True, "position": [x, y],
            "components": [{"type": "BoxCollider2D", "size": [1.28 * tiles, 0.36]}],
            "children": parts}


def character(cid, kind, anchor, segments):
    """A character hanging from `segments` hinged rope pieces below a ring at `anchor`."""
    ax, ay = anchor
    segs = []
    for k in range(segments):
        seg = {"id": "%s_seg%d" % (cid, k), "name": "seg%d" % k, "tag": "Rope",
               "position": [0, -SEG * k],
               "components": [
                   {"type": "Rigidbody2D", "mass": 0.15, "angularDrag": 0.6, "drag": 0.1},
                   {"type": "BoxCollider2D", "isTrigger": True, "size": [0.14, SEG],
                    "offset": [0, -SEG / 2]},
                   {"type": "HingeJoint2D", "anchor": [0, 0]}],
               "children": [sprite("sprite", CHAR + "rope_segment.svg", 20, (0, -SEG / 2))]}
        if k > 0:
            seg["components"][2]["connectedBody"] = "%s_seg%d" % (cid, k - 1)
        segs.append(seg)
    hands_y = -SEG * segments
    hearts = [dict(sprite("heart%d" % i, CHAR + "heart_full.svg", 24, (-0.32 + 0.32 * i, 0)),
                   id="%s_heart%d" % (cid, i)) for i in range(3)]
    for i, h in enumerate(hearts):
        h["components"].append({"type": "ToggleSprite", "on": CHAR + "heart_full.svg",
                                "off": CHAR + "heart_empty.svg"})
    torso = {
        "id": "%s_torso" % cid, "name": "torso", "tag": "Body", "position": [0, hands_y],
        "components": [
            {"type": "Rigidbody2D", "mass": 1.6, "angularDrag": 0.8, "drag": 0.05},
            {"type": "BoxCollider2D", "size": [0.38, 0.62], "offset": [0, -0.78], "friction": 0.7},
            {"type": "CircleCollider2D", "radius": 0.22, "offset": [0, -0.36]},
            {"type": "HingeJoint2D", "connectedBody": "%s_seg%d" % (cid, segments - 1),
             "anchor": [0, 0]}],
        "children": [
            dict(sprite("sprite", CHAR + kind + "_body.svg", 21, centred((0.5, 0.966), (0.72, 1.16))),
                 id="%s_bodysprite" % cid),
            dict(sprite("face", CHAR + kind + "_face_normal.svg", 22, (0, -0.36)),
                 id="%s_face" % cid),
            dict(sprite("lifebar", CHAR + "lifebar_back.svg", 23, (0, 0.42), children=hearts),
                 id="%s_hp" % cid),
        ]}
    return {
        "id": cid, "name": kind.capitalize(), "position": [ax, ay], "scale": 1.25,
        "components": [{
            "type": "HangingCharacter", "firstRope": "%s_torso" % cid, "hpBar": "%s_hp" % cid,
            "sp": "%s_face" % cid, "body": "%s_torso" % cid,
            "damageSprites": [CHAR + kind + "_face_hurt.svg", CHAR + kind + "_face_hurt2.svg",
                              CHAR + kind + "_face_dead.svg"],
            "lifeUis": ["%s_heart%d" % (cid, i) for i in range(3)]},
            # Blinks white from the first hit until the character has fallen.
            {"type": "SpriteFlasher", "flashTime": 0.9, "flashRate": 0.12, "flashamount": 0.85,
             "spriteRenderers": ["%s_bodysprite" % cid, "%s_face" % cid]}],
        "children": [
            sprite("anchor", CHAR + "rope_anchor.svg", 19, centred((0.5, 0.167), (0.64, 0.60))),
            {"name": "rope", "children": segs},
            {"name": "parts", "children": [torso]},
        ]}


def level(name, characters, extra=()):
    objs = scenery()
    objs.extend(extra)
    objs.append({"name": "GameManager",
                 "components": [{"type": "GameManager", "data": "config/game_setting_0.json"}]})
    # One archer per skin; the equipped one is switched on when the level starts.
    for skin in (0, 1, 2):
        objs.append({"prefab": "prefabs/level/archer_%d.json" % skin, "id": "archer%d" % skin,
                     "position": [-7.2, GROUND_Y], "scale": 1.25})
    objs.append({"name": "Characters", "components": [
        {"type": "CharacterManager", "characters": ["archer0", "archer1", "archer2"]}]})
    objs.extend(characters)
    objs.append({"prefab": "prefabs/level/hud.json", "id": "hud"})
    objs.append(POOLERS)
    return {"name": name, "objects": objs}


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
        "tutorials": []})
    write("scenes/levels/level_0_0.json",
          level("Level_0_0", [character("girl", "girl", (3.6, 4.3), 8)]))
    write("scenes/levels/level_0_1.json",
          level("Level_0_1", [character("girl", "girl", (0.2, 3.2), 5),
                              character("farmer", "farmer", (4.8, 4.3), 9)]))
    write("scenes/levels/level_0_2.json",
          level("Level_0_2", [character("farmer", "farmer", (3.4, 4.3), 7),
                              character("girl", "girl", (7.2, 3.6), 6)],
                extra=[wall("Wall", -2.5, GROUND_Y, 4), ledge("Ledge", 7.2, -1.6, 2)]))
    write_dialogs()
    write_effects()




# --- effects --------------------------------------------------------------------------------

FX = "sprites/level/fx/"

# The run-long pool keeper; the first level played keeps it and later copies give way.
POOLERS = {
    "name": "PoolersManager",
    "components": [{"type": "PoolersManager", "objectPoolers": [{
        "id": "effects", "target": "VFX", "categories": [{"name": "Hits", "id": "hits"}],
        "pools": [{"poolName": "Hit burst", "id": "hit_burst",
                   "prefab": "prefabs/level/hit_burst.json", "category": "hits"}]}]}]}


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


def write_dialogs():
    write("prefabs/dialogs/win.json", end_dialog("Win Dialog", "WinDialog", "ribbon_win.svg",
        "Level complete!", [
            round_button("ListButton", (-220, -300), "btn_list.svg", "LevelList"),
            round_button("ReplayButton", (0, -300), "btn_replay.svg", "Replay"),
            round_button("NextButton", (220, -300), "btn_next.svg", "Next")]))
    write("prefabs/dialogs/gameover.json", end_dialog("Gameover Dialog", "GameoverDialog",
        "ribbon_fail.svg", "Oh no!", [
            round_button("HomeButton", (-220, -300), "btn_home.svg", "BackHome"),
            round_button("ListButton", (0, -300), "btn_list.svg", "LevelList"),
            round_button("ReplayButton", (220, -300), "btn_replay.svg", "Replay")]))
    write("prefabs/dialogs/pause.json", dialog("Pause Dialog", "PauseDialog",
        {"musicSlider": "music", "soundSlider": "sound"}, "panel_small.svg", (760, 560), [
            node("Plaque", (0, 250), (600, 140), image(HUD + "title_plaque.svg"),
                 children=[text_node("Title", (0, 4), (480, 80), "Paused", 56, "#fff4d8")]),
            slider("Music", 90, "icon_music.svg", "music", "OnMusicChange"),
            slider("Sound", -20, "icon_sound.svg", "sound", "OnSoundChange"),
            round_button("HomeButton", (-200, -170), "btn_home.svg", "BackHome"),
            round_button("ReplayButton", (0, -170), "btn_replay.svg", "Replay"),
            round_button("ResumeButton", (200, -170), "btn_play.svg", "Resume")]))
    write("prefabs/dialogs/first_tutorial.json", dialog("First Tutorial", "FirstTutorialDialog",
        {"title": "title", "message": "message", "enableEscape": False}, "panel_small.svg",
        (760, 560), [
            node("Plaque", (0, 250), (600, 140), image(HUD + "title_plaque.svg"),
                 children=[text_node("Title", (0, 4), (480, 80), "How to shoot", 52, "#fff4d8",
                                     nid="title")]),
            node("Arrow", (0, 110), (64, 64), image(HUD + "arrow_icon.svg")),
            text_node("Message", (0, 10), (640, 180),
                      "Press anywhere, pull back and let go. Cut every rope to save them all!",
                      38, nid="message"),
            # The button sits at (0.5, 0.3) of the screen, where the level scripts tap.
            wide_button("PlayButton", (0, -216), "btn_wide_green.svg", "Close", "Play")]))
    write("prefabs/dialogs/book.json", dialog("Book", "BookDialog", {"title": "title"},
        "panel_small.svg", (760, 560), [
            node("Plaque", (0, 250), (600, 140), image(HUD + "title_plaque.svg"),
                 children=[text_node("Title", (0, 4), (480, 80), "Tip", 52, "#fff4d8", nid="title")]),
            wide_button("CloseButton", (0, -216), "btn_wide_orange.svg", "Close", "Got it")]))



if __name__ == "__main__":
    main()
