# SPDX-License-Identifier: GPL-3.0-or-later
# The pages of the main menu's Settings panel (each page its own function; menus.py places them).
from ui import *

# The languages the LANGUAGE page offers, in its order; the game hides those whose
# catalogue is not installed and names each in its own language.
LANGUAGES = ["System", "en", "de", "fr", "es", "pt_BR", "pl", "ru", "qps"]


def language_button():
    """The Settings panel's button that opens the LANGUAGE page."""
    return button("Language", "LANGUAGE", rect((0.5, 1), (420, 80), (0, -440)),
                  [call("languagePage", "Open", has_arg=False)], DEEP, size=36)


def language_page():
    """The LANGUAGE page (a panel over Settings) and the object that runs it."""
    buttons = []
    for k, code in enumerate(LANGUAGES):
        col, row = k % 3, k // 3
        b = button("Lang_" + code, "SYSTEM" if code == "System" else "",
                   rect((0.5, 1), (230, 80), (-245 + 245 * col, -150 - 100 * row)),
                   [call("languagePage", "Choose", code)], BLUE, size=30, id="lang_" + code)
        buttons.append(first_focus(b) if code == "System" else b)
    panel = overlay("LanguagePanel", (780, 540), [
        label("Title", "LANGUAGE", rect((0.5, 1), (600, 70), (0, -50)), 52),
        *buttons,
        back(button("LanguageBack", "BACK", rect((0.5, 0), (260, 90), (0, 70)),
                    [call("languagePage", "Close", has_arg=False)], GREEN)),
    ], id="languagePanel")
    runner = obj("LanguagePage", [{"type": "LanguagePage", "panel": "#languagePanel",
                                   "buttons": ["#lang_" + c for c in LANGUAGES], "codes": LANGUAGES,
                                   "chosenColor": GREEN, "otherColor": BLUE}], id="languagePage")
    return panel, runner
