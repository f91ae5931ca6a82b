#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the two level scenes (assets/scenes/levels_gt.json, levels_impossible.json)."""
import os
import sys

from hud import *

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def ghost_switch():
    b = dispatch_button("Ghost", "GHOST: ON", (0, -210), (320, 60), color=DEEP, ink=WHITE, caption_size=28,
                        wiring=[click("ToggleGhost", "#bestrun", None)])
    b["children"][0]["id"] = "ghostcaption"
    return b


def level_objects(prefix, track_fmt):
    out = []
    for i in range(15):
        out.append({"id": "level%d" % (i + 1), "name": "Level%d" % (i + 1), "active": False,
                    "components": [{"type": "TrackBuilder", "track": track_fmt % (i + 1)}]})
    return {"name": "Levels", "children": out}


def cars():
    return [{"id": "car%d" % n, "prefab": "prefabs/car%d.json" % n, "active": False,
             "components": [{"type": "Carcontroller"}, {"type": "CarColorChanger"}]} for n in range(10)]


# The world round each set: a midday sun over green islands for the GT set, a
# low evening sun ahead of the start over violet peaks for the stunts. The
# clouds sit below the level's lowest road (Backdrop in game/tracks).
WORLDS = {
    "LevelsScene": {"sun": {"rotation": [44, -35, 0], "color": "#FFF6E8", "intensity": 1.0},
                    "backdrop": {"land": "islands", "cloudTop": "#FFFFFF", "cloudBase": "#B9CDE8",
                                 "landTop": "#6CC24A", "landSide": "#A98456", "sunColor": "#FFF4D6",
                                 "seed": 3}},
    "ImpossibleStunts": {"sun": {"rotation": [9, -165, 0], "color": "#FFC9A0", "intensity": 1.05},
                         "backdrop": {"land": "peaks", "cloudTop": "#FFE6DA", "cloudBase": "#9C8CC8",
                                      "landTop": "#F3E2EA", "landSide": "#5B4A7A", "sunColor": "#FFC88A",
                                      "seed": 11}},
}


def build(scene_name, track_fmt, title, sky_colors, accent):
    objs = []
    world = WORLDS[scene_name]
    sun = world["sun"]
    objs.append({"name": "Sun", "transform": {"rotation": sun["rotation"]},
                 "components": [{"type": "Light", "color": sun["color"], "intensity": sun["intensity"]}]})
    objs.append({"name": "Backdrop",
                 "components": [dict({"type": "Backdrop", "far": "materials/backdrop.json", "clouds": "materials/clouds.json"}, **world["backdrop"])]})
    objs.append(level_objects(scene_name, track_fmt))
    objs.append({"name": "CarTemplates", "children": cars()})
    # The on-screen input the cars read; the control buttons and the nitro button press it.
    objs.append({"id": "racer", "name": "Racer", "components": [{"type": "VehicleInput"}]})
    objs.append({"id": "drivecam", "name": "DrivingCamera", "active": False,
                 "transform": {"position": [0, 45, -8]},
                 # High and far behind on a long lens: the road ahead shows over the car's
                 # roof, and the car keeps about a fifth of the screen's height, nitro
                 # pull-back included.
                 "components": [{"type": "Camera", "fieldOfView": 29, "farClip": 1500},
                                {"type": "FollowCamera"}],
                 "children": [{"id": "coinsmover", "name": "CoinsMover",
                               "transform": {"position": [-2.4, 1.6, 4.0]}}]})
    objs.append({"id": "finishcam", "name": "FinishCamera", "active": False,
                 "components": [{"type": "Camera", "fieldOfView": 55, "farClip": 1500, "depth": 1}]})
    objs.append({"id": "click", "name": "SoundPlay",
                 "components": [{"type": "AudioSource", "clip": "sounds/click.wav", "volume": 0.8},
                                {"type": "ButtonSound"}]})
    objs.append({"id": "bg", "name": "BG", "components": [
        {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": True, "music": True},
        {"type": "LevelMusic"}]})
    objs.append(car_effects())

    gm = {"type": "GamePlay",
          "vehicals": ["#car%d" % n for n in range(10)],
          "levels": ["#level%d" % (i + 1) for i in range(15)],
          "skyboxes": sky_colors,
          "completePanel": "#complete", "onClaimActiveButtons": "#afterclaim",
          "hideClaimButton": "#claimbuttons",
          "failPanel": "#fail", "pausPanel": "#pause", "RevivePanel": "#revive", "reviveButton": "#revivebtn",
          "rateusPanel": "#rateus", "likePanel": "#like", "CivicUnlockPanel": "#civic",
          "coinsText": "#coinstext", "scoreText": "#scoretext", "StarText": "#totalstars",
          "levelNumber": "#caption", "levelCoins": "#levelcoins",
          "starsprite": ["#star1", "#star2", "#star3"],
          "cliamText": ["#claimtext", "#claim2text"],
          "tutStates": ["#tut0", "#tut1", "#tut2", "#tut3"],
          "tildaybtn": "#tilday", "steeringbtn": "#steering", "LRbtn": "#lrbtn",
          "completesound": "sounds/jingle.wav", "onClaimSound": "sounds/star.wav",
          "scoreCountSound": "sounds/coin.wav",
          "drivingCamera": "#drivecam", "FinishCamera": "#finishcam",
          "soundPlay": "#click", "bg": "#bg", "upperBar": "#upperbar",
          "hudTopRow": ["#coinbox", "#topbox", "#paus", "#tilday", "#steering", "#lrbtn"],
          "timetext": "#timetext", "totalScorShow": "#totalscore", "totalCoinsShow": "#totalcoins",
          "loading": "#loading", "clockText": "#clock",
          "storeLink": "https://play.skyramp.example/store/skyramp"}
    objs.append({"id": "gm", "name": "GamePlay",
                 "components": [gm, {"type": "AudioSource", "volume": 0.9}]})
    # Best time, splits and the ghost; after GamePlay, whose start makes the car.
    objs.append({"id": "bestrun", "name": "BestRun",
                 "components": [{"type": "BestRun", "bestText": "#besttext", "splitBox": "#splitbox",
                                 "splitTime": "#splittime", "splitGap": "#splitgap",
                                 "resultText": "#bestresult", "ghostCaption": "#ghostcaption",
                                 "rivalName": "#rivalname"}]})
    # The recover and restart keys (the recover button presses it too).
    objs.append({"id": "recover", "name": "Recover",
                 "components": [{"type": "Recover", "button": "#recoverbtn", "restartButton": "#pauserestart",
                                 "fade": "#recoverfade"}]})

    # The level intro: a slowly turning camera over the start until the driving camera takes over.
    objs.append({"name": "IntroRig", "transform": {"position": [0, 40, 30]},
                 "components": [{"type": "SceneCameraRotator", "timer": 3, "_sprite": "#introsprite",
                                 "drivingCamera": "#drivecam", "canvasTag": "DrivingControls"},
                                {"type": "Rotator", "direction": [0, 1, 0], "speed": 0.35}],
                 "children": [
                     {"name": "IntroCamera", "transform": {"position": [0, 14, -46], "rotation": [14, 0, 0]},
                      "components": [{"type": "Camera", "fieldOfView": 55, "farClip": 1500, "depth": 2}]},
                     {"name": "IntroCanvas",
                      "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 2},
                                     stretch()],
                      "children": [
                          {"id": "introsprite", "name": "IntroSprite",
                           # A fixed height over the bottom edge, as the HUD is placed, so a
                           # taller canvas does not lift it onto the steering buttons.
                           "components": [rect((0.5, 0), (560, 100), (0, 152)), image(WHITE, 50)],
                           "children": [label("Ready", "GET READY!", rect((0.5, 0.5), (540, 90)), 60, color=accent)]},
                          {"name": "IntroTitle",
                           "components": [rect((0.5, 0.72), (620, 90)), image(NAVY + "C0", 45)],
                           "children": [label("Caption", title, rect((0.5, 0.5), (560, 80)), 52, wrap=False)]}]}]})

    # --- the HUD: always on while driving ---------------------------------------------
    # The road ahead runs up the screen from the car's roof, and swings to the sides
    # in the bends: the HUD keeps below the roof, beside the car and over the pedals,
    # and leaves the top of the screen to the road.
    hud_children = [
        # The rival's name over its ghost car; BestRun moves it there each frame.
        {"id": "rivalname", "name": "RivalName", "active": False,
         "components": [rect((0.5, 0.5), (360, 34), (0, 0), (0.5, 0)),
                        text_comp("", 24, color=GOLD, outline=3, wrap=False)]},
        {"id": "coinbox", "name": "CoinBox",
         "components": [rect((0, 0), (230, 70), (135, 279)), image(NAVY + "C0", 32)],
         "children": [{"name": "CoinIcon", "components": [rect((0, 0.5), (50, 50), (42, 0)),
                                                         image(GOLD, 25)]},
                      {"id": "levelcoins", "name": "levelCoins",
                       "components": [rect((0, 0.5), (130, 70), (140, 0)), text_comp("0", 44, align="left")]}]},
        # The level and its clock over the coins and the best time.
        {"id": "topbox", "name": "TopBox",
         "components": [rect((0, 0), (180, 78), (110, 393)), image(NAVY + "C0", 24)],
         "children": [{"id": "caption", "name": "LevelCaption",
                       "components": [rect((0.5, 0.5), (170, 38), (0, 17)), text_comp("Level : 1", 30, color=GOLD)]},
                      {"id": "clock", "name": "Time",
                       "components": [rect((0.5, 0.5), (170, 36), (0, -18)), text_comp("0 : 00", 28)]}]},
        # This level's best, over the coins.
        {"name": "BestBox",
         "components": [rect((0, 0), (230, 34), (135, 333)), image(NAVY + "A0", 17)],
         "children": [{"id": "besttext", "name": "Best",
                       # Clear of the rounded ends, however long the translation.
                       "components": [inset_x(14), text_comp("BEST --", 22, color=GOLD, outline=2)]}]},
        # The split at a checkpoint: the time, and the gap to the best run there; under
        # the car, over the advert banner's place.
        {"id": "splitbox", "name": "Split", "active": False,
         "components": [rect((0.5, 0), (320, 56), (0, 110)), image(NAVY + "D0", 28)],
         "children": [{"id": "splittime", "name": "Time",
                       "components": [rect((0, 0), (-28, 0), anchor_max=(0.55, 1)), text_comp("0 : 00.00", 32, wrap=False)]},
                      {"id": "splitgap", "name": "Gap",
                       "components": [rect((0.55, 0), (-28, 0), anchor_max=(1, 1)), text_comp("", 32, wrap=False)]}]},
        # Over the brake pedal, beside the nitro button; clear of the car on a 4:3 screen too.
        dispatch_button("Paus", "II", (-250, 250), (96, 96), (1, 0), DEEP, WHITE, caption_size=44, oid="paus",
                        back=True),
        dispatch_button("Tilday", "TILT", (-260, 350), (124, 84), (1, 0), WHITE, caption_size=28, oid="tilday"),
        dispatch_button("Steering", "WHEEL", (-385, 250), (124, 84), (1, 0), WHITE, caption_size=26, oid="steering"),
        dispatch_button("LRbtn", "BUTTONS", (-260, 350), (124, 84), (1, 0), WHITE, caption_size=22, oid="lrbtn",
                        active=False),
        nitro_streaks(),
        nos_button(accent),
        # The recover fade: over the HUD and the controls, under the panels.
        {"id": "recoverfade", "name": "RecoverFade", "active": False,
         "components": [stretch(), image(NIGHT + "00", raycast=False)]},
    ]
    objs.append({"name": "HUD",
                 "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 1}, stretch()],
                 "children": hud_children})

    # --- the driving controls (hidden during the intro) ------------------------------------
    objs.append(driving_controls(brake_caption_size=34))

    # --- panels ------------------------------------------------------------------------------
    stars = []
    for k, x in enumerate((-150, 0, 150)):
        stars.append({"name": "StarSlot%d" % (k + 1),
                      "components": [rect((0.5, 1), (120, 120), (x, -156)),
                                     image("#FFFFFFB3", sprite="star_empty")],
                      "children": [{"id": "star%d" % (k + 1), "name": "Star%d" % (k + 1), "active": False,
                                    "components": [stretch(), image(GOLD, sprite="star"),
                                                   {"type": "Animator", "animation": "pop"}]}]})
    complete_children = stars + [
        label("TimeCaption", "TIME", rect((0.5, 1), (150, 40), (-265, -240)), 30, color=GOLD),
        label("TimeText", "0 : 00", rect((0.5, 1), (190, 50), (-105, -240)), 40, id="timetext"),
        # This run against the best: "NEW BEST!" and the gain, or the best and the gap.
        label("BestResult", "", rect((0.5, 1), (390, 44), (190, -240)), 28, id="bestresult"),
        {"name": "CoinIcon", "components": [rect((0.5, 1), (44, 44), (-250, -295)), image(GOLD, 22)]},
        label("Coins", "", rect((0.5, 1), (200, 50), (-130, -295)), 40, color=GOLD, id="coinstext"),
        label("ScoreCaption", "SCORE", rect((0.5, 1), (140, 40), (70, -295)), 28, color=GOLD),
        label("Score", "", rect((0.5, 1), (160, 50), (200, -295)), 40, id="scoretext"),
        {"id": "claimbuttons", "name": "ClaimButtons", "components": [rect((0.5, 0), (700, 110), (0, 80))],
         "children": [
             first_focus(dispatch_button("Claim", "CLAIM", (-170, 0), (300, 100), color=GOLD)),
             dispatch_button("Claim*2", "CLAIM x2", (170, 0), (300, 100), color=GREEN, ink=WHITE),
             # What each claim pays: the coins, and the coins doubled by watching a video.
             label("RewardCaption", "COINS", rect((0.5, 1), (150, 40), (-235, 40)), 26, color=GOLD, align="right"),
             label("ClaimReward", "0", rect((0.5, 1), (140, 40), (-85, 40)), 34, align="left", id="claimtext"),
             label("DoubleCaption", "WITH VIDEO", rect((0.5, 1), (170, 40), (95, 40)), 26, color=GOLD, align="right"),
             label("ClaimDouble", "0", rect((0.5, 1), (140, 40), (255, 40)), 34, align="left", id="claim2text")]},
        {"id": "afterclaim", "name": "AfterClaim", "active": False,
         "components": [rect((0.5, 0), (700, 110), (0, 80))],
         # BOARD, the level's board on the scores server, shows only when one is set.
         "children": [dispatch_button("Home", "HOME", (-270, 0), (170, 100), color=WHITE),
                      dispatch_button("Restart", "RETRY", (-90, 0), (170, 100), color=WHITE),
                      dispatch_button("Board", "BOARD", (90, 0), (170, 100), color=WHITE, oid="boardbtn",
                                      active=False),
                      first_focus(dispatch_button("Next", "NEXT", (270, 0), (170, 100), color=GOLD))]},
    ]
    panels = [
        panel("CompletePanel", "complete", "LEVEL COMPLETE!", complete_children, (820, 520),
              extra=[{"type": "Animator", "animation": "pop"}]),
        panel("PausePanel", "pause", "PAUSED",
              [dispatch_button("Resume", "RESUME", (0, 40), (320, 100), back=True),
               dispatch_button("Restart", "RESTART", (-170, -110), (300, 96), color=WHITE, oid="pauserestart"),
               dispatch_button("Home", "HOME", (170, -110), (300, 96), color=WHITE),
               ghost_switch()], (760, 520)),
        # Revive (a rewarded video back to the last checkpoint) shows only once a checkpoint was passed.
        panel("FailPanel", "fail", "YOU FELL!",
              [label("Hint", "Hold on to the road and try again", rect((0.5, 0.5), (640, 50), (0, 80)), 30),
               dispatch_button("Revive", "REVIVE: WATCH VIDEO", (0, -10), (460, 84), color=GREEN, ink=WHITE,
                               caption_size=32, oid="revivebtn", active=False),
               dispatch_button("Restart", "RETRY", (-170, -125), (300, 96)),
               dispatch_button("Home", "HOME", (170, -125), (300, 96), color=WHITE)]),
        panel("RevivePanel", "revive", "CONTINUE?",
              [label("Hint", "Watch a video to go back to your last checkpoint",
                     rect((0.5, 0.5), (640, 80), (0, 40)), 28),
               dispatch_button("Revive", "REVIVE", (0, -110), (320, 96), color=GREEN, ink=WHITE)]),
        panel("RateUsPanel", "rateus", "RATE US",
              [label("Hint", "Enjoying the ride? Give us five stars!", rect((0.5, 0.5), (640, 60), (0, 40)), 30),
               dispatch_button("Yes", "YES", (-170, -110), (300, 96)),
               dispatch_button("No", "LATER", (170, -110), (300, 96), color=WHITE, back=True)], (720, 420)),
        panel("LikePanel", "like", "DO YOU LIKE IT?",
              [label("Hint", "Tell us if you like the game", rect((0.5, 0.5), (640, 60), (0, 40)), 30),
               dispatch_button("LikeYes", "YES", (-170, -110), (300, 96)),
               dispatch_button("LikeNo", "NO", (170, -110), (300, 96), color=WHITE, back=True)], (720, 420)),
        panel("CivicUnlockPanel", "civic", "NEW CAR!",
              [label("Hint", "You can afford car 2 now. Go to the garage?", rect((0.5, 0.5), (640, 80), (0, 40)), 30),
               dispatch_button("CivicYes", "GARAGE", (-170, -110), (300, 96)),
               dispatch_button("CivicNo", "NOT NOW", (170, -110), (300, 96), color=WHITE, back=True)], (720, 420)),
    ]
    tut_texts = ["Hold GAS to drive!", "You got nitro! Hold NOS to boost!",
                 "Tap CLAIM to collect your coins", "Tap NEXT for the next level"]
    # The hints name the keys or the gamepad buttons of a player who uses them (focus starts on CLAIM).
    # "{Up}" names the keys bound to it in the player's layout ("W / Up", "Z / Up" on AZERTY),
    # "{Pad.Up}" the pad inputs bound to it ("RT");
    # the last two name the keys and buttons alone, once the on-screen controls are hidden.
    tut_controls = [("Hold GAS or {Up} to drive!", "Hold GAS or {Pad.Up} to drive!",
                     "Hold {Up} to drive!", "Hold {Pad.Up} to drive!"),
                    ("You got nitro! Hold NOS or {Boost} to boost!", "You got nitro! Hold NOS or {Pad.Boost} to boost!",
                     "You got nitro! Hold {Boost} to boost!", "You got nitro! Hold {Pad.Boost} to boost!"),
                    ("Press {Confirm} to collect your coins", "Press {Pad.Confirm} to collect your coins", "", ""),
                    ("Press {Confirm} on NEXT for the next level", "Press {Pad.Confirm} on NEXT for the next level",
                     "", "")]
    # The driving hints sit top right, under the unlock pop-ups' place and clear of the
    # car and the road ahead (and towards the pedals and the nitro button); the claim
    # and next hints below the complete panel.
    tut_rects = [rect((1, 1), (460, 110), (-250, -170)), rect((1, 1), (460, 110), (-250, -170)),
                 rect((0.5, 0), (700, 70), (0, 40)), rect((0.5, 0), (700, 70), (0, 40))]
    tuts = []
    for k, (t, r, controls) in enumerate(zip(tut_texts, tut_rects, tut_controls)):
        comps = [r, image(NAVY + "E0", 30, raycast=False),
                 {"type": "Animator", "animation": "pulse", "loop": True},
                 # While a hint shows, the back key does nothing.
                 {"type": "BackKeyBlocker"}]
        if controls:
            hint = {"type": "ControlHint", "text": "#tuttext%d" % k, "touch": t,
                    "keyboard": controls[0], "gamepad": controls[1]}
            if controls[2]:
                hint.update({"keyboardAlone": controls[2], "gamepadAlone": controls[3]})
            comps.append(hint)
        tuts.append({"id": "tut%d" % k, "name": "TutPanel%d" % k, "active": False,
                     "components": comps,
                     "children": [{"id": "tuttext%d" % k, "name": "Hint",
                                   "components": [{"type": "Rect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                   "sizeDelta": [-32, -26]}, text_comp(t, 32 if k < 2 else 36, color=GOLD,
                                                                         wrap=k < 2)]}]})
    upper = {"id": "upperbar", "name": "UpperBar", "active": False,
             "components": [rect((0.5, 1), (900, 70), (0, -44), anchor_max=(0.5, 1)), image(NAVY + "E8", 35)],
             "children": [
                 {"name": "CoinIcon", "components": [rect((0, 0.5), (50, 50), (50, 0)), image(GOLD, 25)]},
                 {"id": "totalcoins", "name": "TotalCoins",
                  "components": [rect((0, 0.5), (200, 60), (180, 0)), text_comp("0", 36, align="left")]},
                 label("ScoreCaption", "SCORE", rect((0.5, 0.5), (120, 40), (-80, 0)), 28, color=GOLD),
                 {"id": "totalscore", "name": "TotalScore",
                  "components": [rect((0.5, 0.5), (160, 60), (100, 0)), text_comp("0", 36, align="left")]},
                 {"name": "StarIcon", "components": [rect((1, 0.5), (50, 50), (-170, 0)),
                                                     image(GOLD, sprite="star")]},
                 {"id": "totalstars", "name": "TotalStars",
                  "components": [rect((1, 0.5), (120, 60), (-80, 0)), text_comp("0", 36, align="left")]}]}
    objs.append({"name": "Panels",
                 "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 3}, stretch()],
                 # The driving hints under the panels (a pause opened over one covers it and
                 # closes with the back key); the claim and next hints over the complete panel.
                 "children": tuts[:2] + panels + tuts[2:] + [upper]})

    # --- the loading overlay -------------------------------------------------------------------
    captions = [("LoadLeave", "Loading..."), ("LoadFinish", "Finish!"),
                ("LoadPause", "Pausing..."), ("LoadGameOver", "Game over")]
    lpanels = []
    for i, (name, caption) in enumerate(captions):
        lpanels.append({
            "id": "lp%d" % i, "name": name, "active": False,
            "components": [stretch(), image(NIGHT + "F0")],
            "children": [
                label("Caption", caption, rect((0.5, 0.6), (900, 110)), 72),
                {"name": "BarBack", "components": [rect((0.5, 0.35), (640, 32)), image(NAVY, 16)],
                 "children": [{"id": "lb%d" % i, "name": "Bar",
                               "components": [rect((0, 0), (-8, -8), anchor_max=(1, 1)),
                                              image(GOLD, 12, fill="horizontal", fill_amount=0)]}]},
                {"id": "lt%d" % i, "name": "Percent",
                 "components": [rect((0.5, 0.27), (200, 44)), text_comp("0%", 30)]}]})
    objs.append({"id": "loading", "name": "Loading", "active": False,
                 "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 10}, stretch(),
                                {"type": "LoadingScript",
                                 "LoadingPanels": ["#lp%d" % i for i in range(4)],
                                 "slider": ["#lb%d" % i for i in range(4)],
                                 "ProgressText": ["#lt%d" % i for i in range(4)]}],
                 "children": lpanels})

    # --- props -------------------------------------------------------------------------------------
    objs.append({"name": "StuntEnabler", "components": [{"type": "StuntEnabler"}]})
    objs.append({"name": "Scenery", "children": [
        {"name": "Balloon%d" % k, "transform": {"position": list(p), "scale": [6, 6, 6]},
         "components": [{"type": "MeshRenderer", "shape": "sphere", "color": c},
                        {"type": "Rotator", "direction": [0, 1, 0], "speed": 0.2}]}
        for k, (p, c) in enumerate([((-60, 70, 120), "#FF6B6B"), ((70, 85, 260), "#FFC83D"),
                                    ((-90, 95, 420), "#4DD0E1")])]})
    return {"name": scene_name,
            "comment": "A level scene: fifteen levels of one set, the car templates, the driving and "
                       "finish cameras, the intro, the HUD and controls, the panels and the loading overlay.",
            "objects": objs}


# Each set draws its own skies (the last of a list is never drawn: the game's range excludes it).
write(ROOT + "/assets/scenes/levels_gt.json",
      build("LevelsScene", "tracks/gt%02d.json", "GT RACING",
            ["materials/sky_clear.json", "materials/sky_haze.json", "materials/sky_park.json"], GOLD))
write(ROOT + "/assets/scenes/levels_impossible.json",
      build("ImpossibleStunts", "tracks/imp%02d.json", "IMPOSSIBLE STUNTS",
            ["materials/sky_dusk.json", "materials/sky_sunset.json", "materials/sky_violet.json"], "#FF7A3D"))
write(ROOT + "/assets/materials/sky_sunset.json", {"color": "#3B2F7A", "horizonColor": "#FF9A76"})
write(ROOT + "/assets/materials/sky_violet.json", {"color": "#24184F", "horizonColor": "#C86FA0"})
# The horizon and the sun: shaded and hazed by the Backdrop itself.
write(ROOT + "/assets/materials/backdrop.json", {"unlit": True, "fog": False})
# Coins light themselves, so they read as gold with the sun behind them too.
write(ROOT + "/assets/materials/coin.json", {"unlit": True})
# The clouds cover much of the frame: fog per vertex costs each pixel less.
write(ROOT + "/assets/materials/clouds.json", {"vertexFog": True})
