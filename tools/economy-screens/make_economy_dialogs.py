#!/usr/bin/env python3
"""Writes the dialogs of the coin economy into content/prefabs/dialogs/: the skin shop, the
purchase confirmation, the unlocked archer, the reward pop-up and the out-of-coins dialog. Built
from the same pieces as the level dialogs (tools/level-scenes/); run it again after
changing a layout:

    python3 tools/economy-screens/make_economy_dialogs.py

The committed economy tour (content/replays/economy_tour.json) taps these buttons by position.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
# The level dialogs' builder: make_prefabs.py where the level scenes are compiled from their
# descriptions, make_levels.py where it also writes the scenes.
PIECES = next(p for p in (os.path.join(HERE, "..", "level-scenes", n) for n in ("make_prefabs.py", "make_levels.py"))
              if os.path.exists(p))
pieces_source = importlib.util.spec_from_file_location("levels", PIECES)
L = importlib.util.module_from_spec(pieces_source)
pieces_source.loader.exec_module(L)
node, image, label, text_node, write, HUD = L.node, L.image, L.label, L.text_node, L.write, L.HUD
UI = "sprites/ui/"
CREAM = "#fff4d8"
FULL = ((0, 0), (1, 1))


def loc(n, key):
    """The node's label shows the text of `key` in the player's language."""
    n["components"].append({"type": "Localize", "localizationKey": key})
    return n


def fit_labels(d):
    # Every label keeps to its box in every language: it shrinks, then wraps, rather than spill.
    for c in d.get("components", []):
        if c["type"] == "Text":
            c["fit"] = True
    for k in d.get("children", []):
        fit_labels(k)
    return d


def button(name, pos, size, sprite, message, children=(), nid=None):
    return node(name, pos, size, image(sprite, True),
                {"type": "Button", "onClick": [{"target": "dialog", "message": message}]},
                {"type": "SoundBtn"}, children=children, nid=nid)


def wide(name, pos, sprite, message, text, key):
    return button(name, pos, (340, 112), HUD + sprite, message,
                  children=[loc(text_node("Label", (0, 6), (300, 90), text, 44, "#ffffff"), key)])


def coins_counter(pos, nid):
    return node("Coins", pos, (260, 84), image(HUD + "hud_counter.svg"), children=[
        node("icon", (-86, 2), (72, 72), image(HUD + "coin.svg")),
        node("value", (34, 2), (160, 70), label("0", 44, CREAM), nid=nid)])


def root(name, cls, fields, children, backdrop=True, anim=("Scale", "OutBack", "InBack"), in_time=0.4):
    comp = {"type": cls}
    comp.update(fields)
    kids = []
    if backdrop:
        kids.append(node("Backdrop", (0, 0), (0, 0), image("", True, color="#1a0f08c8"), anchors=FULL))
    kids.append(node("Panel", (0, 0), (1920, 1080), children=children, nid="panel"))
    for k in kids:
        if k["name"] == "Backdrop":
            del k["components"][1]["sprite"]
    return {"id": "dialog", "name": name,
            "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 100}, comp,
                           {"type": "DialogAnim", "main": "panel",
                            "inOption": {"anim": anim[0], "ease": anim[1]},
                            "outOption": {"anim": anim[0], "ease": anim[2]},
                            "inTime": in_time, "outTime": 0.25}],
            "children": kids}


def plaque(title, key, y=250, width=600, nid=None):
    return node("Plaque", (0, y), (width, 140), image(HUD + "title_plaque.svg"),
                children=[loc(text_node("Title", (0, 4), (width - 120, 80), title, 52, CREAM, nid=nid), key)])


def skin_shop():
    slot = lambda i, x, y, w, h: node("Slot%d" % i, (x, y), (w, h), image(UI + "skins/skin_0_unlocked.svg",
                                                                             preserveAspect=True), nid="slot%d" % i)
    return root("Skin Shop Dialog", "SkinShopDialog", {
        "coinCountingText": "coins", "priceText": "price", "hudItems": ["slot0", "slot1", "slot2"],
        "priceArea": "priceArea", "OwnedText": "owned", "nameText": "name"}, [
        node("Ribbon", (0, 436), (780, 162), image(HUD + "ribbon_win.svg"),
             children=[loc(text_node("Title", (0, 20), (620, 100), "Choose your archer", 56, CREAM), "skin_shop_title")]),
        coins_counter((-600, 276), "coins"),
        node("Stage", (0, -20), (400, 444), image(UI + "skin_stage.svg")),
        slot(0, -370, -20, 190, 240),
        slot(2, 370, -20, 190, 240),
        slot(1, 0, -8, 272, 344),
        node("NamePlate", (0, -250), (520, 110), image(HUD + "ribbon_small.svg"),
             children=[text_node("Name", (0, 8), (420, 80), "Robin", 48, nid="name")]),
        button("Next", (600, -10), (130, 134), UI + "btn_arrow_right.svg", "Next"),
        button("Previous", (-600, -10), (130, 134), UI + "btn_arrow_left.svg", "Prev"),
        node("PriceArea", (0, -370), (360, 120), nid="priceArea", children=[
            button("Buy", (0, 0), (360, 120), HUD + "btn_wide_green.svg", "UnlockSkin", children=[
                node("Coin", (-100, 6), (72, 72), image(HUD + "coin.svg")),
                node("Value", (40, 8), (180, 90), label("0", 52, "#ffffff", "MiddleCenter"), nid="price")])]),
        node("Owned", (0, -370), (420, 110), image(HUD + "ribbon_small.svg"), nid="owned",
             children=[loc(text_node("Label", (0, 8), (360, 80), "Equipped", 46, "#3d7a2a"), "skin_equipped")]),
        button("Close", (-100, -90), (120, 124), HUD + "btn_close.svg", "Close"),
        loc(node("Hint", (0, -475), (1400, 60),
                 label("Browse to an archer you own to play with it", 36, "#fff3d9", "MiddleCenter")),
            "skin_shop_hint"),
    ])


def fix_close(d):
    # The close button sits in the panel's top-right corner.
    for c in d["children"][-1]["children"]:
        if c["name"] == "Close":
            c["components"][0]["anchorMin"] = [1, 1]
            c["components"][0]["anchorMax"] = [1, 1]
    return d


def small_panel(name, cls, fields, children, size=(760, 600)):
    return root(name, cls, fields, [node("Box", (0, 0), size, image(HUD + "panel_small.svg", True),
                                         children=children)])


def confirm():
    return small_panel("Skin Purchase Confirm", "SkinPurchaseConfirmDialog",
                       {"skinHud": "skin", "priceText": "price"}, [
        plaque("Buy this archer?", "buy_title", 270, 640),
        node("Skin", (0, 90), (180, 220), image(UI + "skins/skin_0_unlocked.svg", preserveAspect=True), nid="skin"),
        node("Price", (0, -80), (240, 76), image(HUD + "hud_counter.svg"), children=[
            node("icon", (-80, 0), (64, 64), image(HUD + "coin.svg")),
            node("value", (32, 2), (144, 70), label("0", 46, CREAM), nid="price")]),
        wide("No", (-175, -185), "btn_wide_orange.svg", "Close", "Not now", "btn_not_now"),
        wide("Yes", (175, -185), "btn_wide_green.svg", "Purchase", "Buy", "btn_buy")], size=(800, 600))


def unlocked():
    return root("Skin Unlocked", "SkinUnlockedDialog", {"skinHud": "skin", "message": "message"}, [
        node("Sunburst", (0, 40), (760, 760), image(HUD + "sunburst.svg")),
        node("Ribbon", (0, 330), (820, 170), image(HUD + "ribbon_win.svg"),
             children=[loc(text_node("Title", (0, 20), (600, 100), "New archer!", 64, CREAM), "unlocked_title")]),
        node("Skin", (0, 20), (300, 380), image(UI + "skins/skin_0_unlocked.svg", preserveAspect=True), nid="skin"),
        node("NamePlate", (0, -260), (620, 110), image(HUD + "ribbon_small.svg"),
             children=[text_node("Message", (0, 8), (540, 80), "", 44, nid="message")])])


def reward():
    return root("Reward Popup", "PopupDialog", {"hud": "icon", "message": "message", "timeDelay": 3}, [
        node("Sunburst", (0, 30), (640, 640), image(HUD + "sunburst.svg")),
        node("Ribbon", (0, 290), (780, 162), image(HUD + "ribbon_win.svg"),
             children=[loc(text_node("Title", (0, 20), (600, 100), "Reward!", 64, CREAM), "reward_title")]),
        node("Icon", (0, 40), (220, 220), image(HUD + "coin.svg", preserveAspect=True), nid="icon"),
        node("Plate", (0, -200), (560, 118), image(HUD + "ribbon_small.svg"),
             children=[text_node("Message", (0, 8), (480, 84), "x0", 56, nid="message")])])


def out_of_coins():
    d = small_panel("Out Of Coins", "OutOfCoinsDialog", {"message": "message"}, [
        plaque("Out of coins", "nocoins_title", 270, 600),
        node("Pile", (0, 95), (320, 200), image(UI + "coins_pile.svg")),
        loc(text_node("Message", (0, -50), (620, 120), "Watch a short video and get free coins!", 40, nid="message"),
            "nocoins_message"),
        button("FreeCoins", (0, -185), (400, 120), HUD + "btn_wide_green.svg", "GetFreeCoins", children=[
            node("Icon", (-130, 6), (84, 84), image(UI + "video_coins.svg")),
            loc(text_node("Label", (40, 6), (260, 90), "Free coins", 44, "#ffffff"), "btn_free_coins")]),
        button("Close", (330, 240), (110, 114), HUD + "btn_close.svg", "Close")], size=(760, 620))
    return d


def main():
    write("prefabs/dialogs/skin_shop.json", fit_labels(fix_close(skin_shop())))
    write("prefabs/dialogs/skin_purchase_confirm.json", fit_labels(confirm()))
    write("prefabs/dialogs/skin_unlocked.json", fit_labels(unlocked()))
    write("prefabs/dialogs/reward.json", fit_labels(reward()))
    write("prefabs/dialogs/out_of_coins.json", fit_labels(out_of_coins()))


if __name__ == "__main__":
    main()
