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


def controls_page():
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
                                   [call(C, "Slot", 2 * a + slot)], DEEP, 8, 22, id=f"bind{a}_{slot}"))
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
                      context="how the car is steered: buttons, wheel or tilt",
                      outline=2))
    for k, (caption, mode) in enumerate(STEERING_MODES):
        rows.append(button(f"Steering{caption.title()}", caption, rect((0.5, 1), (180, 46), (-300 + 190 * k, mode_y)),
                           [call(C, "SteeringMode", mode)], DEEP, 10, 24, id=f"steering{mode}"))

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
                                 {"type": "ControlsPage", "keyboardTab": "#controlsKeyboard", "gamepadTab": "#controlsGamepad",
                                  "bindings": [f"#bind{a}_{s}" for a in range(len(CONTROL_ACTIONS)) for s in range(2)],
                                  "deadZoneParts": ["#deadZoneLabel", "#deadZoneDown", "#deadZoneUp"],
                                  "deadZoneValue": "#deadZoneValue",
                                  "steeringButtons": [f"#steering{m}" for _, m in STEERING_MODES],
                                  "prompt": "#prompt", "promptMessage": "#promptMessage",
                                  "promptSwap": "#promptSwap", "promptClear": "#promptClear"}], [
        obj("Box", [rect(size=(1240, 690)), image(PANEL, 28)], [
            label("Title", "CONTROLS", rect((0.5, 1), (400, 56), (0, -36)), 44),
            first_focus(button("Keyboard", "KEYBOARD", rect((0.5, 1), (220, 52), (-130, -95)),
                               [call(C, "ShowDevice", 0)], BLUE, 18, 26, id="controlsKeyboard")),
            button("Gamepad", "GAMEPAD", rect((0.5, 1), (220, 52), (130, -95)), [call(C, "ShowDevice", 1)], DEEP,
                   18, 26, id="controlsGamepad"),
            *rows,
            button("Reset", "RESET TO DEFAULTS", rect((0.5, 0), (340, 64), (-200, 40)),
                   [call(C, "ResetDevice", has_arg=False)], RED, 20, 26),
            back(button("ControlsBack", "BACK", rect((0.5, 0), (220, 64), (200, 40)),
                        [call(PAGES_ID, "Close", has_arg=False)], GREEN, 20, 30)),
        ]),
        prompt,
    ], id="controlsPanel", active=False)




def scores_server_page(page_id="scoresPage"):
    """SCORES SERVER: sharing on or off, the server's address, the player's name
    there, and how the link is doing."""
    P = page_id

    def field(name, field_id, button_id, y, method, placeholder, max_chars):
        # A light field with dark letters: it reads as a place to type.
        b = button(name, None, rect((0.5, 1), (540, 64), (110, y)), [call(P, method, has_arg=False)],
                   "#EEF3FA", 12, id=button_id, children=[
                       obj("Value", [stretch(14), text_comp(placeholder, 26, NAVY, align="left", outline=0,
                                                            wrap=False)], id=field_id + "Text")])
        b["components"].append({"type": "TextField", "text": "#" + field_id + "Text",
                                "placeholder": placeholder, "maxChars": max_chars})
        b["id"] = button_id
        return b

    page = overlay("ScoresServerPage", (940, 600), [
        label("Title", "SCORES SERVER", rect((0.5, 1), (700, 64), (0, -45)), 46),
        label("ShareLabel", "SHARE RUNS", rect((0.5, 1), (260, 50), (-300, -120)), 28, align="left"),
        first_focus(button("Toggle", None, rect((0.5, 1), (200, 64), (-50, -120)), [call(P, "Toggle", has_arg=False)],
                           GREEN, 16, id="scoresToggle", children=[
                               label("Label", "ON", stretch(), 30, id="scoresOnOff")])),
        label("AddressLabel", "ADDRESS", rect((0.5, 1), (260, 50), (-300, -200)), 28, align="left"),
        field("Address", "scoresAddress", "scoresAddressButton", -200, "EditAddress", "none: press to type one", 200),
        label("AddressNote", "", rect((0.5, 1), (820, 30), (0, -248)), 20, GOLD, id="scoresAddressNote", outline=2),
        label("NameLabel", "YOUR NAME", rect((0.5, 1), (260, 50), (-300, -305)), 28, align="left"),
        field("Name", "scoresName", "scoresNameButton", -305, "EditName", "", 24),
        label("NameNote", "", rect((0.5, 1), (820, 30), (0, -353)), 20, GOLD, id="scoresNameNote", outline=2),
        obj("State", [rect((0.5, 1), (840, 100), (0, -440)), image(NAVY + "99", 14, raycast=False)], [
            label("Text", "", stretch(10), 22, id="scoresState", outline=0)]),
        back(button("Back", "BACK", rect((0.5, 0), (220, 76), (0, 50)), [call(PAGES_ID, "Close", has_arg=False)],
                    RED, size=32)),
    ], id=page_id)
    page["components"].append({
        "type": "ScoresServerPage",
        "toggleButton": "#scoresToggle", "addressButton": "#scoresAddressButton", "onOffText": "#scoresOnOff",
        "address": "#scoresAddressButton", "name": "#scoresNameButton",
        "addressNote": "#scoresAddressNote", "nameNote": "#scoresNameNote", "state": "#scoresState"})
    return page



# The languages the LANGUAGE page offers, in its order; the game hides those whose
# catalogue is not installed and names each in its own language.
LANGUAGES = ["System", "en", "de", "fr", "es", "pt_BR", "pl", "ru", "qps"]


def language_page():
    """The LANGUAGE page: a panel in the Settings panel's place."""
    buttons = []
    for k, code in enumerate(LANGUAGES):
        col, row = k % 3, k // 3
        b = button("Lang_" + code, "SYSTEM" if code == "System" else "",
                   rect((0.5, 1), (230, 80), (-245 + 245 * col, -150 - 100 * row)),
                   [call("languagePanel", "Choose", code)], BLUE, size=30, id="lang_" + code)
        buttons.append(first_focus(b) if code == "System" else b)
    panel = overlay("LanguagePanel", (780, 540), [
        label("Title", "LANGUAGE", rect((0.5, 1), (600, 70), (0, -50)), 52),
        *buttons,
        back(button("LanguageBack", "BACK", rect((0.5, 0), (260, 90), (0, 70)),
                    [call(PAGES_ID, "Close", has_arg=False)], GREEN)),
    ], id="languagePanel")
    panel["components"].append({"type": "LanguagePage", "buttons": ["#lang_" + c for c in LANGUAGES],
                                "codes": LANGUAGES, "chosenColor": GREEN, "otherColor": BLUE})
    return panel


PAGES_ID = "settingsPages"
# (button name, text, the page's object id): each opens in the Settings panel's
# place through the page switcher, in this order.
PAGES = [("Controls", "CONTROLS", "controlsPanel"), ("OpenDisplayPage", "DISPLAY", "displayPage"),
         ("OpenReadingPage", "READING", "readingPage"), ("Language", "LANGUAGE", "languagePanel"),
         ("ScoresServer", "SCORES SERVER", "scoresPage")]
ROW_W, ROW_GAP = 900, 12
PAGE_W = (ROW_W - 2 * ROW_GAP) // 3


def page_x(k):
    """Where the k-th of three buttons in a row of the Settings panel sits."""
    return (k - 1) * (PAGE_W + ROW_GAP)


def page_buttons(y):
    """The page buttons of the Settings panel, three to a row: the first row at `y` from the
    top, the rest on the bottom row, whose third place is the panel's CLOSE (close_button)."""
    buttons = []
    for k, (name, text, _) in enumerate(PAGES):
        wiring = [call(PAGES_ID, "Open", k)]
        r = rect((0.5, 1), (PAGE_W, 86), (page_x(k), y)) if k < 3 else rect((0.5, 0), (PAGE_W, 90), (page_x(k - 3), 70))
        buttons.append(button(name, text, r, wiring, DEEP, size=30))
    return buttons


def close_button(wiring):
    """CLOSE, the last place of the Settings panel's bottom row."""
    return back(button("SettingExit", "CLOSE", rect((0.5, 0), (PAGE_W, 90), (page_x(2), 70)), wiring, GREEN))


def stepper(name, caption, y, target, method, value_id, value="", size=30):
    """One row of a page: a caption, "<", the value and ">", by key, mouse and pad."""
    return [
        label(f"{name}Label", caption, rect((0.5, 1), (300, 60), (-290, y)), 32, align="left"),
        button(f"{name}Down", "<", rect((0.5, 1), (88, 80), (-60, y)), [call(target, method, -1)], size=48),
        label(f"{name}Value", value, rect((0.5, 1), (300, 60), (130, y)), size, GOLD, id=value_id),
        button(f"{name}Up", ">", rect((0.5, 1), (88, 80), (320, y)), [call(target, method, 1)], size=48),
    ]


def page(name, title, rows, extra=None, components=None, id=None):
    """A page panel: its title, its rows and BACK (Esc, pad B) to the Settings panel."""
    o = overlay(name, (1000, 660), [
        label("Title", title, rect((0.5, 1), (600, 64), (0, -44)), 48),
        *rows,
        back(button("PageBack", "BACK", rect((0.5, 0), (260, 86), (0, 76)), [call(PAGES_ID, "Close", has_arg=False)],
                    GREEN)),
    ], id=id)
    o["components"] += components or []
    o["children"] += extra or []
    return o


def display_page():
    T = "displayPage"
    rows = [
        *stepper("Mode", "MODE", -130, T, "StepMode", "dispMode", "Window"),
        *stepper("Resolution", "RESOLUTION", -220, T, "StepSize", "dispSize", "Desktop"),
        *stepper("Vsync", "VSYNC", -310, T, "StepVsync", "dispVsync", "On"),
        *stepper("FrameCap", "FRAME CAP", -400, T, "StepFrameCap", "dispCap", "Off"),
        *stepper("RenderScale", "3D SCALE", -490, T, "StepRenderScale", "dispScale", "100 %"),
    ]
    rows[1] = first_focus(rows[1])
    # KEEP / REVERT after a mode change, over the page; the mode reverts by itself when the time runs out.
    confirm = overlay("DisplayConfirm", (720, 380), [
        label("Question", "Keep this display mode?", rect((0.5, 1), (660, 70), (0, -60)), 42),
        label("Countdown", "Reverting in 10 s", rect((0.5, 1), (660, 50), (0, -140)), 32, GOLD, id="dispCountdown"),
        first_focus(button("Keep", "KEEP", rect((0.5, 0), (240, 96), (-140, 60)),
                           [call(T, "Keep", has_arg=False)], GREEN)),
        back(button("Revert", "REVERT", rect((0.5, 0), (240, 96), (140, 60)),
                    [call(T, "Revert", has_arg=False)], RED)),
    ], id="dispConfirm")
    comp = {"type": "DisplayPage", "modeText": "#dispMode", "sizeText": "#dispSize", "vsyncText": "#dispVsync",
            "frameCapText": "#dispCap", "renderScaleText": "#dispScale", "confirmPanel": "#dispConfirm",
            "countdownText": "#dispCountdown"}
    return [page("DisplayPage", "DISPLAY", rows, components=[comp], id=T), confirm]


def reading_page():
    T = "readingPage"
    rows = [
        *stepper("InterfaceScale", "INTERFACE", -140, T, "StepInterfaceScale", "readScale", "100 %"),
        *stepper("TextSize", "TEXT SIZE", -240, T, "StepTextSize", "readText", "100 %"),
        *stepper("Colours", "COLOURS", -340, T, "StepColours", "readColours", "Standard"),
        # What the colour-safe palette changes, and that a sign always says it too.
        label("ColoursNote", "Gaps to your best run: green and red, or blue and orange; the + or - sign is always there.",
              rect((0.5, 1), (860, 100), (0, -450)), 26, outline=2),
    ]
    rows[1] = first_focus(rows[1])
    comp = {"type": "ReadingPage", "interfaceScaleText": "#readScale", "textSizeText": "#readText", "coloursText": "#readColours"}
    return [page("ReadingPage", "READING", rows, components=[comp], id=T)]


def page_panels():
    """The page overlays, drawn over the Settings panel (in the canvas just after it)."""
    return display_page() + reading_page()


def settings_pages():
    """The page switcher: opens a page from its button and comes back to the Settings panel."""
    return obj("SettingsPages", [{"type": "SettingsPages", "settingPanel": "#settingPanel",
                                  "pages": ["#" + page_id for _, _, page_id in PAGES]}],
               id=PAGES_ID)
