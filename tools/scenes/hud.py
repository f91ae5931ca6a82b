# SPDX-License-Identifier: GPL-3.0-or-later
# Widgets of the driving scenes (the two level sets and free roam): the HUD,
# the panels, the on-screen pedals and buttons. Built on ui.py's building
# blocks and its one palette, which it passes on (`from hud import *`); every
# widget here has a name of its own.
from ui import *

# What a button presses when it names nothing else: the scene's dispatcher,
# with the button itself as the argument. Each generator sets its own.
dispatcher = {"target": "#gm", "method": "PanelButtonClick"}


def click(method=None, target=None, arg="#self"):
    w = {"target": target or dispatcher["target"], "method": method or dispatcher["method"]}
    if arg is not None:
        w["arg"] = arg
    return w


def dispatch_button(name, caption, pos, size=(260, 96), amin=(0.5, 0.5), color=GOLD, ink=NAVY,
                    wiring=None, oid=None, caption_size=40, active=True, back=False):
    """A rounded button wired to the dispatcher with itself as the argument. `back`: the
    back key (Esc, gamepad B / Start) presses it while it can be reached."""
    comps = [rect(amin, size, pos), image(color, min(size) // 2.4),
             {"type": "Button", "onClick": wiring if wiring is not None else [click()]}]
    if back:
        comps.append({"type": "BackButton"})
    caption_obj = obj("Caption", [stretch(), text_comp(caption, caption_size, color=ink,
                                                       outline=0 if ink == NAVY else 3, wrap=False)])
    return obj(name, comps, [caption_obj], id=oid, active=None if active else False)


def panel(name, oid, title, children, size=(760, 460), active=False, extra=None, dim=True):
    # The dim fades in and the card slides up each time the panel opens, on real
    # time: these panels open at time scale 0 (pause) and below 1.
    card = obj("Card", [rect((0.5, 0.5), size), image(BLUE, 40),
                           {"type": "Animator", "animation": "slide"}],
                  [label("Title", title, rect((0.5, 1), (size[0] - 40, 80), (0, -60)), 54, wrap=False)] + children)
    kids = ([obj("Dim", [stretch(), image(DIM), {"type": "Animator", "animation": "fade"}])] if dim else []) + [card]
    return obj(name, [stretch()] + (extra or []), kids, id=oid, active=active)


def pointer(name, caption, pos, size, amin, down, up, color=DEEP, caption_size=44, oid=None):
    """An on-screen pedal or steering button: held down and let go, on the driver's input."""
    return obj(name, [rect(amin, size, pos), image(color + "D0", min(size) // 2.2),
                         {"type": "PointerEvents",
                          "onPointerDown": [{"target": "#racer", "method": down}],
                          "onPointerUp": [{"target": "#racer", "method": up}]}],
                  [obj("Caption", [stretch(), text_comp(caption, caption_size)])], id=oid)


def car_effects():
    """The effects that answer the driver: after the driving camera, so its nod lands on the placed camera."""
    return {"name": "CarEffects",
            "components": [{"type": "CarEffects", "coinSound": "sounds/coin.wav",
                            "checkpointSound": "sounds/checkpoint.wav", "landSound": "sounds/land.wav",
                            "scrapeSound": "sounds/scrape.wav", "wind": "#wind"},
                           {"type": "AudioSource", "volume": 0.9}],
            "children": [{"id": "wind", "name": "Wind",
                          "components": [{"type": "AudioSource", "clip": "sounds/wind_loop.wav", "loop": True,
                                          "volume": 0}]}]}


def steering_wheel():
    """The on-screen wheel of the WHEEL mode, where the left / right buttons sit in the others."""
    knobs = [{"id": "knob%d" % k, "name": "Knob%d" % k,
              "components": [rect((0.5, 0.5), (38, 38)), image(WHITE, 19, raycast=False)]}
             for k in range(3)]
    # A rim, a dark face and a hub; the knobs on the rim show how far it is turned.
    wheel = {"id": "wheel", "name": "Wheel", "active": False,
             "components": [rect((0, 0), (224, 224), (190, 130)), image(DEEP + "E0", 112)],
             "children": [{"name": "Face", "components": [rect((0.5, 0.5), (150, 150)),
                                                          image(NAVY + "B0", 75, raycast=False)]},
                          {"name": "Hub", "components": [rect((0.5, 0.5), (70, 70)),
                                                         image(DEEP + "E0", 35, raycast=False)]}] + knobs}
    return {"name": "SteeringWheel",
            "components": [{"type": "SteeringWheelControl", "input": "#racer", "wheel": "#wheel",
                            "knobs": ["#knob%d" % k for k in range(3)], "knobRadius": 93,
                            "hideInWheelMode": ["#leftbtn", "#rightbtn"]}],
            "children": [wheel]}


def recover_button():
    """The recover button; R and gamepad Y press it where a finger could."""
    return dispatch_button("Recover", "RECOVER", (322, 282), (124, 76), (0, 0), WHITE, caption_size=22,
                           wiring=[click("Press", "#recover", None)], oid="recoverbtn")


def driving_controls(brake_caption_size=44):
    """The driving controls' canvas under the HUD (a level hides it during its intro): the touch
    group of arrows, wheel and pedals, which hides for a player who drives with keys or a gamepad
    (and so does the nitro button's disc, "#nos"), and RECOVER, always there."""
    touch = [pointer("Left", "<", (110, 110), (170, 170), (0, 0), "LeftDown", "LeftUp", oid="leftbtn"),
             pointer("Right", ">", (300, 110), (170, 170), (0, 0), "RightDown", "RightUp", oid="rightbtn"),
             steering_wheel(),
             pointer("Brake", "BRAKE", (-300, 100), (170, 150), (1, 0), "BrakeDown", "BrakeUp", RED,
                     caption_size=brake_caption_size),
             pointer("Gas", "GAS", (-110, 130), (170, 220), (1, 0), "GasDown", "GasUp", GREEN)]
    return {"name": "Controls", "tag": "DrivingControls",
            "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 0}, stretch(),
                           {"type": "TouchControlsSwitch", "controls": "#touchcontrols", "nos": "#nos"}],
            "children": [{"id": "touchcontrols", "name": "Touch", "components": [stretch()], "children": touch},
                         recover_button()]}


def nitro_streaks():
    """The nitro effect: speed streaks over the screen while boosting."""
    return {"name": "NosPartical", "components": [stretch(), image("#7FD4FF30", raycast=False),
                                                  {"type": "Animator", "animation": "pulse", "loop": True}]}


def nos_button(colour):
    """The NOS button: held (or Space / gamepad A) it boosts; its gauge shows the nitro left."""
    return {"id": "nos", "name": "NOS",
            "components": [rect((1, 0), (150, 150), (-110, 330)), image(colour, 75),
                           {"type": "PointerEvents",
                            "onPointerDown": [{"target": "#nos", "method": "OnPointerDown"}],
                            "onPointerUp": [{"target": "#nos", "method": "OnPointerUp"}]},
                           {"type": "Booster", "racer": "#racer", "fillNos": "#nosbar", "fillBg": "#nosbg"},
                           {"type": "AudioSource", "clip": "sounds/nitro.wav", "loop": True, "volume": 0.8}],
            "children": [
                {"id": "nosbg", "name": "NosBg", "active": False,
                 "components": [rect((0.5, 1), (120, 26), (0, 24)), image(NAVY, 13)]},
                {"id": "nosbar", "name": "NosBar",
                 "components": [rect((0.5, 1), (112, 18), (0, 24)), image(GOLD, 9, fill="horizontal", fill_amount=1)]},
                {"name": "Caption", "components": [inset_x(22), text_comp("NOS", 44, wrap=False)]}]}
