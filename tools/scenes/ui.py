# SPDX-License-Identifier: GPL-3.0-or-later
# Scene-building helpers for the menu scenes (throwaway generator; the JSON is the asset).
import json
import os

WHITE = "#FFFFFF"
NAVY = "#1B3A6B"
BLUE = "#1E6FD9"
SKY = "#3FA7F0"
DEEP = "#2E8BDA"
NIGHT = "#123E7A"
GOLD = "#FFC83D"
GREEN = "#2FBF71"
RED = "#E5484D"
DIM = "#0B1B33B3"
PANEL = "#1B3A6B"


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=None, anchor_max=None):
    r = {"type": "Rect", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max if anchor_max else anchor), "sizeDelta": list(size)}
    if tuple(pos) != (0, 0):
        r["anchoredPosition"] = list(pos)
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch(inset=0):
    return {"type": "Rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-2 * inset, -2 * inset]}


def inset_x(inset):
    """The parent's whole height, `inset` in from its left and right (clear of rounded ends)."""
    return {"type": "Rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-2 * inset, 0]}


def obj(name, comps=None, children=None, id=None, active=None, transform=None, tag=None):
    o = {}
    if id:
        o["id"] = id
    o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if transform:
        o["transform"] = transform
    o["components"] = comps or []
    if children:
        o["children"] = children
    return o


def text_comp(txt, size=36, color=WHITE, align="center", outline=3, wrap=True, context=None):
    t = {"type": "Text", "text": txt, "fontSize": size}
    if context:
        # For translators: what this English means here, where it means more than one thing.
        t["context"] = context
    if color != WHITE:
        t["color"] = color
    if align != "center":
        t["alignment"] = align
    if outline:
        t["outline"] = outline
        t["outlineColor"] = NAVY
    if not wrap:
        t["wrap"] = False
    return t


def image(color, radius=0, raycast=True, sprite=None, fill=None, fill_amount=None):
    i = {"type": "Image", "color": color}
    if radius:
        i["cornerRadius"] = radius
    if not raycast:
        i["raycastTarget"] = False
    if sprite:
        i["sprite"] = sprite
    if fill:
        i["fillMethod"] = fill
    if fill_amount is not None:
        i["fillAmount"] = fill_amount
    return i


def label(name, txt, r, size=36, color=WHITE, align="center", id=None, active=None, outline=3, wrap=True,
          context=None):
    return obj(name, [r, text_comp(txt, size, color, align, outline, wrap, context)], id=id, active=active)


def call(target, method, arg=None, has_arg=True):
    w = {"target": "#" + target, "method": method}
    if has_arg:
        w["arg"] = arg
    return w


def button(name, txt, r, wiring, color=BLUE, radius=24, size=40, id=None, active=None,
           children=None, text_color=WHITE, sprite=None, context=None):
    """A rounded button: image, button and a label child. `wiring` is a list of calls."""
    kids = []
    if txt is not None:
        # One line (or the caption's own lines): a longer translation is set smaller
        # instead of breaking onto a line the rounded button has no room for.
        kids.append(obj("Label", [inset_x(radius // 3),
                                  text_comp(txt, size, text_color, wrap=False, context=context)]))
    kids += children or []
    img = image(color, radius, sprite=sprite)
    return obj(name, [r, img, {"type": "Button", "onClick": wiring}], kids, id=id, active=active)


def back(o):
    """Marks a button as what the back key (Esc, gamepad B / Start) presses on its screen."""
    o["components"].append({"type": "BackButton"})
    return o


def hint(o):
    """Marks a first-run hint: while it shows, the back key does nothing on the screen."""
    o["components"].append({"type": "BackKeyBlocker"})
    return o


def first_focus(o):
    """Marks a button as the one the keyboard focus lands on when its screen or panel comes up."""
    o["components"][2]["firstFocus"] = True
    return o


def control_hint(o, text_id, touch, button):
    """Makes a first-run hint name the player's controls: the on-screen press for
    touch and mouse, the key or pad button bound to Confirm on the focused `button` otherwise."""
    keyboard = "Press {Confirm} on %s" % button
    gamepad = "Press {Pad.Confirm} on %s" % button
    o["components"].append({"type": "ControlHint", "text": "#" + text_id, "touch": touch,
                            "keyboard": touch.replace("Tap " + button, keyboard),
                            "gamepad": touch.replace("Tap " + button, gamepad)})
    return o


def overlay(name, box_size, children, id=None, box_color=PANEL):
    """A modal panel: a dim full-screen cover that takes every hit, and a box in the middle."""
    # The cover fades in and the box slides up into place each time it opens.
    box = obj("Box", [rect(size=box_size), image(box_color, 28), {"type": "Animator", "animation": "slide"}],
              children)
    return obj(name, [stretch(), image(DIM), {"type": "Animator", "animation": "fade"}], [box], id=id,
               active=False)


def chip(name, caption, value_id, value, anchor, pos, pivot=(1, 1), size=(200, 76), value_name=None):
    """A small caption + value box (coins, score, stars)."""
    return obj(name, [rect(anchor, size, pos, pivot), image(NAVY + "CC", 20, raycast=False)], [
        label("Caption", caption, rect((0.5, 1), (size[0], 26), (0, -16)), 20, GOLD, outline=0),
        label(value_name or "Value", value, rect((0.5, 0), (size[0], 44), (0, 24)), 32, id=value_id),
    ])


def write(path, scene):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(scene))
        f.write("\n")


def dumps(value, indent=0):
    """JSON with one object per line where it fits, so the files read and diff well."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= 132 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
