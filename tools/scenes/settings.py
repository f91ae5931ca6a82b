# SPDX-License-Identifier: GPL-3.0-or-later
# The pages the settings panel of the main menu opens, one function each.
from ui import *

# The actions in the order of the game's table (platform/bindings.h): the
# driving ones on the left, the menu ones on the right.
CONTROL_ACTIONS = ["THROTTLE", "BRAKE", "STEER LEFT", "STEER RIGHT", "NITRO", "PAUSE / BACK", "RECOVER",
                   "RESTART", "CONFIRM", "FOCUS UP", "FOCUS DOWN", "FOCUS LEFT", "FOCUS RIGHT"]
LEFT_COLUMN = [0, 1, 2, 3, 4, 6, 7]
RIGHT_COLUMN = [5, 8, 9, 10, 11, 12]
STEERING_MODES = [("BUTTONS", 0), ("WHEEL", 3), ("TILT", 1)]


def controls_page(settings_panel_id):
    """The CONTROLS page: two bindings per action for the keyboard or the pad,
    the pad's dead zone, the steering mode, and the prompt a binding waits in."""
    C = "controlsPanel"
    rows = []
    row_y = lambda i: -150 - 52 * i
    for column, x in ((LEFT_COLUMN, -300), (RIGHT_COLUMN, 300)):
        for i, a in enumerate(column):
            rows.append(label(f"Action{a}", CONTROL_ACTIONS[a], rect((0.5, 1), (200, 46), (x - 200, row_y(i))), 24,
                              align="left", outline=2))
            for slot in range(2):
                rows.append(button(f"Bind{a}_{slot}", "-", rect((0.5, 1), (180, 46), (x + 190 * slot, row_y(i))),
                                   [call(C, "Slot", 2 * a + slot)], DEEP, 14, 22, id=f"bind{a}_{slot}"))
    # The pad's dead zone fills the right column's last row; the steering mode the left's next.
    dz_y = row_y(len(RIGHT_COLUMN))
    rows += [
        label("DeadZoneLabel", "DEAD ZONE", rect((0.5, 1), (200, 46), (100, dz_y)), 24, align="left", outline=2,
              id="deadZoneLabel"),
        button("DeadZoneDown", "<", rect((0.5, 1), (60, 46), (240, dz_y)), [call(C, "DeadZone", -1)], BLUE, 14,
               30, id="deadZoneDown"),
        label("DeadZoneValue", "20 %", rect((0.5, 1), (110, 46), (345, dz_y)), 26, GOLD, id="deadZoneValue"),
        button("DeadZoneUp", ">", rect((0.5, 1), (60, 46), (450, dz_y)), [call(C, "DeadZone", 1)], BLUE, 14, 30,
               id="deadZoneUp"),
    ]
    mode_y = row_y(len(LEFT_COLUMN)) - 8
    rows.append(label("SteeringLabel", "STEERING", rect((0.5, 1), (200, 46), (-500, mode_y)), 24, align="left",
                      outline=2))
    for k, (caption, mode) in enumerate(STEERING_MODES):
        rows.append(button(f"Steering{caption.title()}", caption, rect((0.5, 1), (180, 46), (-300 + 190 * k, mode_y)),
                           [call(C, "SteeringMode", mode)], DEEP, 14, 24, id=f"steering{mode}"))

    prompt = overlay("Prompt", (720, 300), [
        label("Message", "Press a key", rect((0.5, 1), (660, 120), (0, -80)), 32, id="promptMessage"),
        button("Swap", "SWAP", rect((0.5, 0), (200, 80), (-220, 50)), [call(C, "Swap", has_arg=False)], GREEN,
               id="promptSwap"),
        button("Clear", "CLEAR", rect((0.5, 0), (200, 80), (0, 50)), [call(C, "Clear", has_arg=False)], RED,
               id="promptClear"),
        first_focus(back(button("Cancel", "CANCEL", rect((0.5, 0), (200, 80), (220, 50)),
                                [call(C, "Cancel", has_arg=False)], BLUE, id="promptCancel"))),
    ], id="prompt")

    return obj("ControlsPanel", [stretch(), image(DIM), {"type": "Animator", "animation": "fade"},
                                 {"type": "ControlsPage", "settingsPanel": "#" + settings_panel_id,
                                  "keyboardTab": "#controlsKeyboard", "gamepadTab": "#controlsGamepad",
                                  "bindings": [f"#bind{a}_{s}" for a in range(len(CONTROL_ACTIONS)) for s in range(2)],
                                  "deadZoneParts": ["#deadZoneLabel", "#deadZoneDown", "#deadZoneUp"],
                                  "deadZoneValue": "#deadZoneValue",
                                  "steeringButtons": [f"#steering{m}" for _, m in STEERING_MODES],
                                  "prompt": "#prompt", "promptMessage": "#promptMessage",
                                  "promptSwap": "#promptSwap", "promptClear": "#promptClear"}], [
        obj("Box", [rect(size=(1240, 690)), image(PANEL, 28)], [
            label("Title", "CONTROLS", rect((0.5, 1), (400, 60), (0, -40)), 44),
            first_focus(button("Keyboard", "KEYBOARD", rect((0.5, 1), (220, 52), (-130, -95)),
                               [call(C, "ShowDevice", 0)], BLUE, 18, 26, id="controlsKeyboard")),
            button("Gamepad", "GAMEPAD", rect((0.5, 1), (220, 52), (130, -95)), [call(C, "ShowDevice", 1)], DEEP,
                   18, 26, id="controlsGamepad"),
            *rows,
            button("Reset", "RESET TO DEFAULTS", rect((0.5, 0), (340, 64), (-200, 40)),
                   [call(C, "ResetDevice", has_arg=False)], RED, 20, 26),
            back(button("ControlsBack", "BACK", rect((0.5, 0), (220, 64), (200, 40)),
                        [call(C, "Close", has_arg=False)], GREEN, 20, 30)),
        ]),
        prompt,
    ], id="controlsPanel", active=False)
