# SPDX-License-Identifier: GPL-3.0-or-later
# The settings pages opened from the Settings panel of the main menu, each in
# its own function (menus.py puts them on the menu's canvas).
from ui import *


def scores_server_page(page_id="scoresPage", behaviour="scorespage"):
    """SCORES SERVER: sharing on or off, the server's address, the player's name
    there, and how the link is doing."""
    P = behaviour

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
        back(button("Back", "BACK", rect((0.5, 0), (220, 76), (0, 50)), [call(P, "Close", has_arg=False)], RED,
                    size=32)),
    ], id=page_id)
    page_behaviour = obj("ScoresServerPage", [{
        "type": "ScoresServerPage", "page": "#" + page_id, "settingsPanel": "#settingPanel",
        "toggleButton": "#scoresToggle", "addressButton": "#scoresAddressButton", "onOffText": "#scoresOnOff",
        "address": "#scoresAddressButton", "name": "#scoresNameButton",
        "addressNote": "#scoresAddressNote", "nameNote": "#scoresNameNote", "state": "#scoresState"}], id=P)
    return page, page_behaviour
