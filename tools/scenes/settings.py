# SPDX-License-Identifier: GPL-3.0-or-later
# The pages of the Settings panel: the row of page buttons, one overlay per
# page, and the page switcher that opens them. Each page has its own function.
from ui import *

PAGES_ID = "settingsPages"
# (object name of the page, button text); a new page adds itself here and to page_panels().
PAGES = [("DisplayPage", "DISPLAY"), ("ReadingPage", "READING")]
ROW_W, ROW_GAP = 900, 12


def page_buttons(y):
    """The row of page buttons on the Settings panel, spread evenly along it."""
    n = len(PAGES)
    w = min(240, (ROW_W - ROW_GAP * (n - 1)) // n)
    first = -(w * n + ROW_GAP * (n - 1)) / 2 + w / 2
    return [button(f"Open{name}", text, rect((0.5, 1), (w, 86), (first + k * (w + ROW_GAP), y)),
                   [call(PAGES_ID, "Open", k)], DEEP, size=30, id=f"open{name}")
            for k, (name, text) in enumerate(PAGES)]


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
                                  "pages": ["#" + name[0].lower() + name[1:] for name, _ in PAGES]}],
               id=PAGES_ID)
