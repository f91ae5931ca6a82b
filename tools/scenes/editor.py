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
        # From just inside the left end to just short of the key's box.
        obj("Label", [rect((0.5, 0.5), (r["sizeDelta"][0] - 54, r["sizeDelta"][1]), (-21, 0)),
                      text_comp(caption, size, wrap=False)]),
        obj("Key", [rect((1, 0.5), (40, 30), (-24, 0)), image(NAVY, 8, raycast=False)], [
            obj("Text", [stretch(), text_comp(key, 18, GOLD, outline=0, wrap=False)])]),
    ])


def title_field():
    b = button("Title", None, rect((0, 1), (440, 70), (420, -50)), [call(E, "Rename", has_arg=False)], NAVY, 14,
               children=[obj("Value", [stretch(12), text_comp("", 30, align="left", wrap=False)], id="title")])
    b["components"].append({"type": "TextField", "text": "#title", "maxChars": 40})
    b["id"] = "titlefield"
    return b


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
            # The track's name; a press types a new one.
            title_field(),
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
                         text_comp("Drag the view, Q / E or pad LB / RB to turn; wheel or + / - to zoom; Esc or pad B: back", 18,
                                   outline=2, wrap=False)]),
        ]),
        obj("Editor", [{"type": "Editor", "view": "#view", "camera": "#editcam", "titleText": "#title",
                        "titleField": "#titlefield",
                        "pieceText": "#piece", "choiceText": "#choice", "messageText": "#message",
                        "starsText": "#stars"}], id=E),
        obj("ClickSound", [{"type": "AudioSource", "clip": "sounds/click.wav"}, {"type": "ButtonSound"}], id="click"),
    ]
    return {"name": "Editor", "objects": objects}


M = "mytracks"
CARDS = 6  # a page: two rows of three


def my_tracks_scene():
    def act(name, caption, x, method, color, y=78, w=162, context=None):
        return button(name, caption, rect((0.5, 0), (w, 64), (x, y)), [call(M, method, has_arg=False)], color, 18,
                      size=28, context=context)

    cards = []
    for i in range(CARDS):
        col, row = i % 3, i // 3
        # Clear of the page arrows at the sides; a name of 40 wide letters takes two lines.
        c = button("Card%d" % (i + 1), None, rect((0.5, 0.5), (340, 160), (-360 + 360 * col, 130 - 170 * row)),
                   [call(M, "Pick", i)], NAVY, 20, children=[
                       # The picked card's gold bar along its top.
                       obj("Picked", [rect((0.5, 1), (300, 10), (0, -6)), image(GOLD, 5, raycast=False)],
                           active=False),
                       label("Name", "", rect((0.5, 1), (316, 60), (0, -50)), 28),
                       label("Best", "", rect((0.5, 0), (316, 32), (0, 58)), 22, "#CFE3FF", outline=0),
                       label("Stars", "", rect((0.5, 0), (316, 36), (0, 20)), 30, GOLD, outline=2)])
        cards.append(c)
    confirm = overlay("Confirm", (620, 300), [
        label("Text", "", rect((0.5, 1), (560, 120), (0, -80)), 36, id="confirmtext"),
        button("Yes", "DELETE", rect((0.5, 0), (220, 80), (-130, 60)), [call(M, "ConfirmDelete", has_arg=False)],
               RED, size=32),
        first_focus(back(button("No", "KEEP", rect((0.5, 0), (220, 80), (130, 60)),
                                [call(M, "CancelDelete", has_arg=False)], BLUE, size=32))),
    ], id="confirm")
    # RENAME: a typed line on its own panel; the panel's buttons end the edit, so a press on
    # CANCEL does not keep what was typed.
    # The field is being typed in all the time the panel is up: a light box with dark letters.
    # Two lines: 40 wide letters do not fit one.
    name_field = obj("Name", [rect((0.5, 1), (700, 110), (0, -145)), image("#EEF3FA", 12, raycast=False),
                              {"type": "TextField", "text": "#namefieldtext", "maxChars": 40, "pressKeeps": False}],
                     [obj("Value", [stretch(14), text_comp("", 30, NAVY, align="left", outline=0)],
                          id="namefieldtext")], id="namefield")
    rename = overlay("RenamePanel", (780, 400), [
        label("Title", "RENAME", rect((0.5, 1), (600, 56), (0, -50)), 40),
        name_field,
        label("Note", "", rect((0.5, 1), (720, 60), (0, -240)), 20, GOLD, id="renamenote", outline=2),
        button("Keep", "KEEP", rect((0.5, 0), (220, 72), (-130, 50)), [call(M, "KeepName", has_arg=False)],
               GREEN, size=30),
        back(button("Cancel", "CANCEL", rect((0.5, 0), (220, 72), (130, 50)),
                    [call(M, "CancelName", has_arg=False)], RED, size=30)),
    ], id="rename")
    # SHARE: where the track's file is, how another computer adds it, and EXPORT.
    share = overlay("SharePanel", (980, 470), [
        label("Title", "SHARE", rect((0.5, 1), (600, 56), (0, -45)), 40),
        label("Text", "", rect((0.5, 1), (900, 200), (0, -185)), 22, align="left", id="sharetext", outline=0),
        label("Note", "", rect((0.5, 0), (900, 60), (0, 140)), 22, GOLD, id="sharenote", outline=2),
        first_focus(button("Export", "EXPORT", rect((0.5, 0), (240, 72), (-140, 50)),
                           [call(M, "Export", has_arg=False)], GREEN, size=30)),
        back(button("Close", "CLOSE", rect((0.5, 0), (240, 72), (140, 50)), [call(M, "CloseShare", has_arg=False)],
                    RED, size=30)),
    ], id="share")
    objects = [obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "menu": True}, stretch()], [
        obj("Background", [stretch(), image(SKY)]),
        back(button("Back", "BACK", rect((0, 1), (200, 90), (120, -65)), [call(M, "Back", has_arg=False)], RED)),
        obj("Title", [rect((0, 1), (420, 90), (244, -20), (0, 1)), text_comp("MY TRACKS", 44, align="left", wrap=False)]),
        # Copy a built-in level as a start: < GT1 > COPY LEVEL.
        button("PrevLevel", "<", rect((1, 1), (60, 64), (-450, -55)), [call(M, "PreviousLevel", has_arg=False)], DEEP, 16),
        obj("Level", [rect((1, 1), (100, 64), (-370, -55)), text_comp("GT1", 30, wrap=False)], id="level"),
        button("NextLevel", ">", rect((1, 1), (60, 64), (-290, -55)), [call(M, "NextLevel", has_arg=False)], DEEP, 16),
        button("CopyLevel", "COPY LEVEL", rect((1, 1), (220, 64), (-135, -55)), [call(M, "CopyLevel", has_arg=False)],
               "#FF8A3D", 18, size=28),
        label("Empty", "", rect((0.5, 0.5), (900, 80), (0, 60)), 32, id="empty"),
    ] + cards + [
        button("PrevPage", "<", rect((0, 0.5), (70, 120), (50, 45)), [call(M, "PreviousPage", has_arg=False)], DEEP, 20),
        button("NextPage", ">", rect((1, 0.5), (70, 120), (-50, 45)), [call(M, "NextPage", has_arg=False)], DEEP, 20),
        label("Page", "1 / 1", rect((0.5, 0), (200, 30), (0, 150)), 22, id="page"),
        first_focus(act("New", "NEW", -516, "NewTrack", GREEN, context="makes a new track")),
        act("Edit", "EDIT", -344, "Edit", BLUE),
        act("Rename", "RENAME", -172, "Rename", BLUE),
        act("Copy", "COPY", 0, "Copy", DEEP),
        act("Share", "SHARE", 172, "Share", "#00A38B"),
        act("Delete", "DELETE", 344, "Delete", RED),
        act("Play", "PLAY", 516, "Play", "#FF8A3D"),
        label("Hint", "Arrows and Enter, d-pad and A, or click: pick a track, press it again to edit. Esc or B: back",
              rect((0.5, 0), (1100, 28), (0, 22)), 20, outline=2),
        confirm, rename, share,
    ]), obj("MyTracks", [{"type": "MyTracksScreen", "cards": ["#card%d" % (i + 1) for i in range(CARDS)],
                          "confirmPanel": "#confirm", "confirmText": "#confirmtext", "pageText": "#page",
                          "levelText": "#level", "emptyText": "#empty", "renamePanel": "#rename",
                          "sharePanel": "#share", "nameField": "#namefield", "renameNote": "#renamenote",
                          "shareText": "#sharetext", "shareNote": "#sharenote"}], id=M),
        obj("ClickSound", [{"type": "AudioSource", "clip": "sounds/click.wav"}, {"type": "ButtonSound"}], id="click")]
    for i, c in enumerate(cards):
        c["id"] = "card%d" % (i + 1)
    return {"name": "MyTracks", "objects": objects}


write(os.path.join(SCENES, "my_tracks.json"), my_tracks_scene())
write(os.path.join(SCENES, "editor.json"), editor_scene())
