#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the track editor's scenes: MY TRACKS (assets/scenes/my_tracks.json)
and the editor (assets/scenes/editor.json)."""
import os
import sys

from ui import *

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SCENES = os.path.join(ASSETS, "scenes")

E = "editor"
# The catalogue, in PieceKind's order (game/editor/TrackEditor.h); keys 1..7.
PIECES = ["STRAIGHT", "LEFT CURVE", "RIGHT CURVE", "SLOPE UP", "SLOPE DOWN", "RAMP + GAP", "BEAM"]
PANEL_BG = NAVY + "CC"


def key_button(name, caption, key, r, method, color=BLUE, arg=None, size=22):
    """A button whose caption names its key: "STRAIGHT" over a small "1"."""
    wiring = [call(E, method, arg)] if arg is not None else [call(E, method, has_arg=False)]
    return button(name, None, r, wiring, color, 14, children=[
        obj("Label", [rect((0.5, 0.5), (r["sizeDelta"][0] - 44, r["sizeDelta"][1]), (-14, 0)),
                      text_comp(caption, size, wrap=False)]),
        obj("Key", [rect((1, 0.5), (40, 30), (-24, 0)), image(NAVY, 8, raycast=False)], [
            obj("Text", [stretch(), text_comp(key, 18, GOLD, outline=0, wrap=False)])]),
    ])


def editor_scene():
    left = []
    for i, name in enumerate(PIECES):
        b = key_button("Add%d" % (i + 1), name, str(i + 1), rect((0, 1), (260, 50), (150, -140 - 58 * i)),
                       "Choose", BLUE, arg=i)
        left.append(first_focus(b) if i == 0 else b)
    left.append(key_button("Size", "SIZE", "X", rect((0, 1), (260, 50), (150, -140 - 58 * 7)), "NextSize", DEEP))
    edits = [("Previous", "< PIECE", ",", "SelectPrevious", DEEP), ("Next", "PIECE >", ".", "SelectNext", DEEP),
             ("MoveEarlier", "MOVE <", "[", "MoveEarlier", DEEP), ("MoveLater", "MOVE >", "]", "MoveLater", DEEP),
             ("Resize", "RESIZE", "C", "ChangePiece", BLUE), ("Delete", "DELETE", "Del", "DeletePiece", RED),
             ("Coins", "COINS", "G", "Coins", "#B8860B"), ("Nitro", "NITRO", "N", "Nitro", "#1E88E5"),
             ("Checkpoint", "GATE", "K", "Checkpoint", "#00A38B"), ("Prop", "PROP", "P", "Prop", "#7A4FD8"),
             ("Undo", "UNDO", "Z", "Undo", NAVY), ("Redo", "REDO", "Y", "Redo", NAVY)]
    right = []
    for i, (name, caption, key, method, color) in enumerate(edits):
        col, row = i % 2, i // 2
        right.append(key_button(name, caption, key, rect((1, 1), (190, 50), (-310 + 200 * col, -140 - 58 * row)),
                                method, color, size=20))
    camera = [key_button("TurnLeft", "TURN", "Q", rect((0.5, 0), (130, 50), (-420, 66)), "TurnLeft", DEEP, size=20),
              key_button("TurnRight", "TURN", "E", rect((0.5, 0), (130, 50), (-280, 66)), "TurnRight", DEEP, size=20),
              key_button("ZoomIn", "ZOOM", "+", rect((0.5, 0), (130, 50), (-140, 66)), "ZoomIn", DEEP, size=20),
              key_button("ZoomOut", "ZOOM", "-", rect((0.5, 0), (130, 50), (0, 66)), "ZoomOut", DEEP, size=20)]
    objects = [
        {"name": "Sun", "transform": {"rotation": [44, -35, 0]},
         "components": [{"type": "Light", "color": "#FFF6E8", "intensity": 1.0}]},
        {"id": "editcam", "name": "EditorCamera", "transform": {"position": [0, 80, -80]},
         "components": [{"type": "Camera", "fieldOfView": 50, "farClip": 3000}]},
        {"id": "view", "name": "View", "components": []},
        obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "menu": True}, stretch()], [
            obj("TopBar", [rect((0, 1), (1280, 100), (0, 0), (0, 1), (1, 1)), image(PANEL_BG, raycast=False)]),
            back(button("Back", "BACK", rect((0, 1), (160, 70), (100, -50)), [call(E, "Back", has_arg=False)],
                        RED, size=32)),
            obj("Title", [rect((0, 1), (440, 70), (420, -50)), text_comp("", 34, align="left", wrap=False)],
                id="title"),
            obj("Stars", [rect((1, 1), (520, 84), (-280, -50)), text_comp("", 22, GOLD, align="right")],
                id="stars"),
        ] + left + right + camera + [
            obj("PieceBox", [rect((0.5, 0), (480, 80), (0, 152)), image(PANEL_BG, 16, raycast=False)], [
                obj("Piece", [rect((0.5, 1), (460, 36), (0, -22)), text_comp("", 26, wrap=False)], id="piece"),
                obj("Choice", [rect((0.5, 0), (460, 30), (0, 20)), text_comp("", 22, GOLD, wrap=False)],
                    id="choice"),
            ]),
            obj("Message", [rect((0.5, 0), (560, 60), (0, 222)), text_comp("", 24, "#FFB3B3")], id="message"),
            key_button("TestDrive", "TEST DRIVE", "T", rect((1, 0), (260, 64), (-410, 70)), "TestDrive", GREEN,
                       size=26),
            key_button("Verify", "VERIFY", "V", rect((1, 0), (240, 64), (-140, 70)), "Verify", "#FF8A3D",
                       size=26),
            obj("Hint", [rect((0.5, 0), (1000, 26), (0, 18)),
                         text_comp("Drag the view or Q / E to turn, wheel or + / - to zoom, Esc: back", 18,
                                   outline=2, wrap=False)]),
        ]),
        obj("Editor", [{"type": "Editor", "view": "#view", "camera": "#editcam", "titleText": "#title",
                        "pieceText": "#piece", "choiceText": "#choice", "messageText": "#message",
                        "starsText": "#stars"}], id=E),
        obj("ClickSound", [{"type": "AudioSource", "clip": "sounds/click.wav"}, {"type": "ButtonSound"}], id="click"),
    ]
    return {"name": "Editor", "objects": objects}


write(os.path.join(SCENES, "editor.json"), editor_scene())
