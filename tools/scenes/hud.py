# Widgets of the driving scenes (the two level sets and free roam): the HUD,
# the panels, the on-screen pedals and buttons, on the primitives and the one
# palette of ui.py.
import ui

WHITE = ui.WHITE
BLUE = ui.BLUE
GREEN = ui.GREEN
RED = ui.RED
DIM = ui.DIM
# The driving scenes' names for colours of the palette.
INK = ui.NAVY    # outlines, dark text
YELLOW = ui.GOLD
SKY = ui.DEEP
DEEP = ui.NIGHT

dumps = ui.dumps
write = ui.write
first_focus = ui.first_focus

# What a button presses when it names nothing else: the scene's dispatcher,
# with the button itself as the argument. Each generator sets its own.
dispatcher = {"target": "#gm", "method": "PanelButtonClick"}


def rect(amin=(0.5, 0.5), amax=None, size=(100, 100), pos=(0, 0), pivot=None):
    return ui.rect(amin, size, pos, pivot, amax)


def full():
    return ui.stretch()


def image(color, radius=0, **kw):
    c = ui.image(color, radius)
    c.update(kw)
    return c


def text(t, size=32, color=WHITE, outline=3, **kw):
    c = ui.text_comp(t, size, color, outline=outline)
    c.update(kw)
    return c


def label(name, t, size, amin=(0.5, 0.5), box=(400, 60), pos=(0, 0), oid=None, **kw):
    return ui.obj(name, [rect(amin, None, box, pos), text(t, size, **kw)], id=oid)


def click(method=None, target=None, arg="#self"):
    w = {"target": target or dispatcher["target"], "method": method or dispatcher["method"]}
    if arg is not None:
        w["arg"] = arg
    return w


def button(name, caption, pos, size=(260, 96), amin=(0.5, 0.5), color=YELLOW, ink=INK,
           wiring=None, oid=None, caption_size=40, active=True, back=False):
    """A rounded button wired to the dispatcher with itself as the argument. `back`: the
    back key (Esc, gamepad B / Start) presses it while it can be reached."""
    comps = [rect(amin, None, size, pos), image(color, min(size) // 2.4),
             {"type": "Button", "onClick": wiring if wiring is not None else [click()]}]
    if back:
        comps.append({"type": "BackButton"})
    caption_obj = ui.obj("Caption", [full(), text(caption, caption_size, ink, 0 if ink == INK else 3)])
    return ui.obj(name, comps, [caption_obj], id=oid, active=None if active else False)


def panel(name, oid, title, children, size=(760, 460), active=False, extra=None, dim=True):
    # The dim fades in and the card slides up each time the panel opens, on real
    # time: these panels open at time scale 0 (pause) and below 1.
    card = ui.obj("Card", [rect((0.5, 0.5), None, size), image(BLUE, 40),
                           {"type": "Animator", "animation": "slide"}],
                  [label("Title", title, 54, (0.5, 1), (size[0] - 40, 80), (0, -60))] + children)
    kids = ([ui.obj("Dim", [full(), image(DIM), {"type": "Animator", "animation": "fade"}])] if dim else []) + [card]
    return ui.obj(name, [full()] + (extra or []), kids, id=oid, active=active)


def pointer(name, caption, pos, size, amin, down, up, color=SKY, caption_size=44, oid=None):
    """An on-screen pedal or steering button: held down and let go, on the driver's input."""
    return ui.obj(name, [rect(amin, None, size, pos), image(color + "D0", min(size) // 2.2),
                         {"type": "PointerEvents",
                          "onPointerDown": [{"target": "#racer", "method": down}],
                          "onPointerUp": [{"target": "#racer", "method": up}]}],
                  [ui.obj("Caption", [full(), text(caption, caption_size)])], id=oid)


def driving_controls(touch, others):
    """The driving controls' canvas (hidden during the intro): the touch group of pedals,
    arrows and wheel, which hides for a player who drives with keys or a gamepad (and so
    does the nitro button's disc, "#nos"), and `others`, always there."""
    return {"name": "Controls", "tag": "DrivingControls",
            "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 0}, full(),
                           {"type": "TouchControlsSwitch", "controls": "#touchcontrols", "nos": "#nos"}],
            "children": [{"id": "touchcontrols", "name": "Touch", "components": [full()], "children": touch}]
            + others}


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
              "components": [rect((0.5, 0.5), None, (38, 38)), image(WHITE, 19, raycastTarget=False)]}
             for k in range(3)]
    # A rim, a dark face and a hub; the knobs on the rim show how far it is turned.
    wheel = {"id": "wheel", "name": "Wheel", "active": False,
             "components": [rect((0, 0), None, (224, 224), (190, 130)), image(SKY + "E0", 112)],
             "children": [{"name": "Face", "components": [rect((0.5, 0.5), None, (150, 150)),
                                                          image(INK + "B0", 75, raycastTarget=False)]},
                          {"name": "Hub", "components": [rect((0.5, 0.5), None, (70, 70)),
                                                         image(SKY + "E0", 35, raycastTarget=False)]}] + knobs}
    return {"name": "SteeringWheel",
            "components": [{"type": "SteeringWheelControl", "input": "#racer", "wheel": "#wheel",
                            "knobs": ["#knob%d" % k for k in range(3)], "knobRadius": 93,
                            "hideInWheelMode": ["#leftbtn", "#rightbtn"]}],
            "children": [wheel]}
