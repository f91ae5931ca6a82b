# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the menu scenes: Main, ModeSelection, the two level grids and the
# vehicle selection screen.
import os
import sys

from settings import controls_page, language_page, scores_server_page
from ui import *
from settings import close_button, page_buttons, page_panels, settings_pages

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SCENES = os.path.join(ASSETS, "scenes")

CAR_NAMES = ["Ramp Rat", "Jet Pup", "Stunt Bug", "Drift Fox", "Cloud Runner",
             "Loop King", "Storm Rider", "Night Owl", "Sky Hopper", "Sky Titan"]
# Coins. Car 1 is in reach after the first three GT levels; the last car takes
# most of what both level sets pay on a first run.
PRICES = [0, 3000, 6000, 9000, 13000, 18000, 24000, 31000, 40000, 55000]
CAR_COLORS = ["#E5484D", "#FFC83D", "#2FBF71", "#3FA7F0", "#A05CE0",
              "#FF8A3D", "#1BC7C7", "#2B2F3A", "#F25CA2", "#C9D2DD"]
# Upgrade prices per car: speed, nitro, accel, steering (the first-run values).
UPGRADE_PRICES = [
    (300, 500, 200, 500), (400, 700, 200, 600), (500, 800, 300, 700), (600, 800, 300, 500),
    (700, 900, 400, 400), (800, 1000, 400, 500), (900, 1500, 500, 600), (1000, 2000, 500, 700),
    (1100, 2200, 600, 800), (1200, 2500, 600, 1000)]
# The main banner is a 468 x 60 strip at the bottom centre: the buttons there
# sit just above it.
BANNER_CLEAR = 122
STATS = [("Speed", "speedLevel", "SpeedClick"), ("Nitro", "nitroLevel", "NitroClick"),
         ("Accel", "accelLevel", "AccelClick"), ("Steering", "strLevel", "StrClick")]


# The swatches under each paint picker.
PAINT_PRESETS = ["#E53935", "#FF8000", "#FFC83D", "#43A047", "#1BC7C7", "#1E63D6", "#7A4FD8",
                 "#F2F2F2", "#1B1C1F"]


def promo(name, caption, pictures, anchor, pos, id, extra=None):
    """A promotion tile button (picture only) with its caption above it."""
    b = button(name, None, rect(anchor, (240, 84), pos), [call("menu", "ButtonClick", "#self")], WHITE, 14,
               id=id, sprite=pictures + "0", children=[
                   label("Caption", caption, rect((0.5, 1), (240, 30), (0, 20), (0.5, 0)), 22, GOLD, outline=2)]
               + (extra or []))
    b["components"].append({"type": "SpriteChanger", "sprites": [f"{pictures}{k}" for k in range(7)]})
    return b


def car_entry(n, id, active=None):
    e = {"id": id, "prefab": f"prefabs/car{n}.json", "name": f"car{n}"}
    if active is not None:
        e["active"] = active
    return e


def garage_world(camera_extra=None, camera_x=-1.1):
    """Camera, light, floor and pedestal shared by the two car browsers."""
    cam = [{"type": "Camera", "fieldOfView": 50, "nearClip": 0.3, "farClip": 300}]
    cam += camera_extra or []
    return [
        obj("MainCamera", cam, id="camera",
            transform={"position": [camera_x, 2.1, 7.2], "rotation": [9, 180, 0]}),
        obj("Sun", [{"type": "Light", "intensity": 1.1}], transform={"rotation": [50, -30, 0]}),
        obj("Floor", [{"type": "MeshRenderer", "shape": "plane", "color": "#2E6FB5"}],
            transform={"position": [0, 0, 0], "scale": [60, 1, 60]}),
        # The stand: a dark plinth under a pale turntable, its edge picked out in
        # gold, so light and dark paints both stand out against it.
        obj("Pedestal", [{"type": "MeshRenderer", "shape": "cylinder", "color": "#E9F1FA"}],
            transform={"position": [0, 0.15, 0], "scale": [5.6, 0.3, 5.6]}),
        obj("PedestalTrim", [{"type": "MeshRenderer", "shape": "cylinder", "color": GOLD}],
            transform={"position": [0, 0.14, 0], "scale": [6.0, 0.28, 6.0]}),
        obj("PedestalRing", [{"type": "MeshRenderer", "shape": "cylinder", "color": "#2A3442"}],
            transform={"position": [0, 0.12, 0], "scale": [6.8, 0.24, 6.8]}),
    ]


# ---------------------------------------------------------------------------
# Main

def click_sound():
    """The source every button's click plays on (ButtonSound)."""
    return obj("ClickSound", [{"type": "AudioSource", "clip": "sounds/click.wav"}, {"type": "ButtonSound"}], id="click")


def main_scene():
    M = "menu"
    click = lambda: [call(M, "ButtonClick", "#self")]
    objects = []
    # Run-long singletons: the first copy survives, a later one removes itself.
    objects.append(obj("GPGManager", [{"type": "GPGManager", "LeaderboardID": "skyramp_total_score",
                                       "AchievementIDs": [f"skyramp_achievement_{k:02d}" for k in range(1, 24)],
                                       "GamesAppPackage": "skyramp.games",
                                       "GamesAppStoreLink": "https://skyramp.example/games-app"}]))
    objects.append(obj("RewardManager", [{"type": "RewardManager"}]))
    # Written before the shop reads its prices.
    objects.append(obj("CarDefaults", [{"type": "UpgardePrefrenceSetter"}]))
    # The car on show turns slowly; a drag on it takes over while it lasts.
    objects += garage_world([{"type": "CameraMove", "isGarage": True, "canDrag": True},
                             {"type": "GarageRotator", "speed": 0.15}])
    # The menu puts CarParent at its parent's origin on start and on Back: the
    # stand holds it at the top of the pedestal.
    objects.append(obj("CarStand", [], [obj("CarParent", [], id="carParent")],
                       transform={"position": [0, 0.3, 0]}))
    objects.append(obj("CarPoint", [], id="carPoint",
                       transform={"position": [-7, 0.3, 0], "rotation": [0, 15, 0]}))
    # Templates: switched off here; the menu shows a copy of one at a time.
    objects.append(obj("CarTemplates", [], [car_entry(n, f"car{n}") for n in range(10)], active=False))
    objects.append(click_sound())
    objects.append(obj("PanelSwitch", [{"type": "PanelSwitch"}], id="switch"))

    # --- main menu panel -----------------------------------------------------
    # The menu's two faces fade in as they take turns (PLAY, and back from the garage).
    main_bg = obj("MainBg", [stretch(), {"type": "Animator", "animation": "fade"}], [
        label("Title", "SKYRAMP", rect((0, 1), (400, 96), (40, -20), (0, 1)), 64, align="left", id="title"),
        label("Tagline", "Stunt racing in the sky", rect((0, 1), (400, 40), (44, -112), (0, 1)), 26,
              GOLD, "left", outline=2),
        chip("Coins", "COINS", "coinsText", "0", (1, 1), (-472, -24), value_name="CoinsText"),
        chip("Score", "SCORE", "scoreText", "0", (1, 1), (-248, -24), value_name="ScoreText"),
        chip("Stars", "STARS", "starText", "0", (1, 1), (-24, -24), value_name="StarsText"),
        first_focus(button("Play", "PLAY", rect((0.5, 0), (380, 110), (0, BANNER_CLEAR)), click(), GOLD, 32, 52,
                           text_color=NAVY, id="play")),
        button("Setting", "SETTINGS", rect((0, 0.5), (280, 90), (180, 90)), click()),
        button("FreeCoins", "FREE COINS", rect((0, 0.5), (280, 90), (180, -20)), click(), GREEN),
        back(button("Exit", "EXIT", rect((0, 0.5), (280, 90), (180, -130)), click(), RED)),
        button("SignIn", "SIGN IN", rect((1, 0.5), (280, 90), (-180, 90)), [call(M, "SignIn", has_arg=False)],
               id="signin"),
        button("Leaderboard", "LEADERBOARD", rect((1, 0.5), (280, 90), (-180, -20)),
               [call(M, "LeaderBoard", has_arg=False)], size=34),
        button("Achievements", "ACHIEVEMENTS", rect((1, 0.5), (280, 90), (-180, -130)),
               [call(M, "Achievement", has_arg=False)], size=32),
        # Cross-promotion tiles, each cycling its seven pictures; shown when the advert timing allows.
        promo("PromoOne", "MORE GAMES", "promo_more", (0, 0), (150, 72), "promoOne"),
        promo("PromoTwo", "NEW GAME", "promo_new", (1, 0), (-150, 72), "promoTwo",
              [obj("NewBadge", [rect((1, 0), (60, 28), (-6, 6), (1, 0)), image(RED, 12, raycast=False)],
                   [label("Text", "NEW", rect(size=(46, 22)), 20, outline=0, wrap=False)], id="newBadge", active=False)]),
    ] + [label(f"Selected{n}", "YOUR CAR: " + CAR_NAMES[n].upper(),
               rect((0.5, 1), (620, 56), (0, -196)), 34, GOLD, id=f"hl{n}", active=False)
         for n in range(10)]
        , id="mainBg")
    # Selected badges need an Image for the highlighter list.
    for c in main_bg["children"]:
        if c["name"].startswith("Selected"):
            c["components"].insert(1, image(NAVY + "99", 22, raycast=False))

    # --- garage ----------------------------------------------------------------
    prices = obj("PriceList", [rect()], [
        obj(f"Price{n}", [rect(), text_comp(str(PRICES[n]))], id=f"price{n}") for n in range(10)
    ], active=False)
    # Between the back button and the coin boxes, which take the top right.
    names = [label(f"CarName{n}", CAR_NAMES[n].upper(), rect((0, 1), (400, 80), (244, -24), (0, 1)), 48,
                   align="left", id=f"name{n}", active=False) for n in range(10)]
    browse = obj("BrowseControls", [stretch()], [
        button("LeftArrow", "<", rect((0.5, 0), (100, 110), (-250, BANNER_CLEAR)), [call(M, "Leftbtn", has_arg=False)],
               size=72, id="leftArrow"),
        button("RightArrow", ">", rect((0.5, 0), (100, 110), (250, BANNER_CLEAR)), [call(M, "right", has_arg=False)],
               size=72, id="rightArrow"),
        obj("Lock", [rect((0.5, 0), (88, 88), (-400, 255)), image(WHITE, sprite="lock", raycast=False)],
            id="lock", active=False),
        label("PriceLabel", "PRICE", rect((0.5, 0), (160, 40), (-270, 270)), 28, GOLD, id="priceLabel",
              active=False),
        label("PriceText", "0", rect((0.5, 0), (240, 60), (-90, 268)), 48, id="priceText", active=False),
        # The caption is the game's to write: SELECT, or BUY beside the coin the buy face shows.
        first_focus(button("Select", None, rect((0.5, 0), (380, 110), (0, BANNER_CLEAR)),
                           [call(M, "BuyVehical", has_arg=False)], WHITE, 32, id="select", sprite="garage_select",
                           children=[obj("Caption", [inset_x(70), text_comp("SELECT", 52, wrap=False)],
                                         id="selectCaption")])),
        button("PAINT", "PAINT", rect((0, 0), (200, 96), (130, 96)), click(), "#E0568A", size=32),
        button("Upgrade", "UPGRADE", rect((1, 0), (200, 96), (-130, 96)),
               [call("switch", "Hide", "#browse"), call("switch", "Hide", "#garageBack"),
                call("switch", "Show", "#upgradeBackdrop"), call("switch", "Show", "#upgradeDone"),
                call("switch", "Show", "#carInfo")], GREEN, size=32),
    ], id="browse")

    level_images = {}  # (stat field, car) -> ids
    cards = []
    for n in range(10):
        rows = [label("Title", "UPGRADES", rect((0.5, 1), (380, 44), (0, -28)), 32, GOLD)]
        for s, (stat, field, method) in enumerate(STATS):
            y = 98 - s * 82
            ids = [f"{field}{n}_{k}" for k in range(5)]
            level_images[(field, n)] = ids
            # A thin bar with its level written above it, where the fill never runs over it.
            bar = obj("Bar", [rect((0, 0.5), (96, 14), (208, -14)), image(NAVY, 7, raycast=False)], [
                obj(f"Lv{k}", [stretch(), image(GOLD, 7, raycast=False, fill="horizontal", fill_amount=k / 4)],
                    [label("Level", f"LV {k}", rect((0.5, 1), (96, 30), (0, 22)), 22, outline=2)],
                    id=ids[k], active=False)
                for k in range(5)])
            # The price is a balance the player must hold, not a charge: the button says so.
            rows.append(obj(stat, [rect((0.5, 0.5), (380, 80), (0, y))], [
                label("Name", stat.upper(), rect((0, 0.5), (140, 40), (84, 0)), 24, align="left", outline=2),
                bar,
                button(f"{stat}Upgrade", f"needs\n{UPGRADE_PRICES[n][s]}", rect((1, 0.5), (116, 80), (-62, 0)),
                       [call("upgrades", method, n)], GREEN, 20, 24),
            ]))
        cards.append(obj(f"Stats{n}", [stretch()], rows, id=f"props{n}", active=False))
    # Below the coin boxes and clear of SELECT and the arrows on every screen shape: above
    # them where it is over them (4:3, 16:9), beside the ">" where the screen is wide.
    car_info = obj("CarInfo", [rect((1, 0.5), (400, 380), (-230, 26)), image(PANEL, 28)], cards,
                   id="carInfo", active=False)
    # The paint view: a picker per car (each with its hex field), the sections of the car
    # (body, rims) above it. Opened by PAINT, closed by its DONE in the back button's place.
    pickers = obj("PaintPickers", [rect((1, 1), (440, 500), (-250, -100), (0.5, 1)), image(PANEL, 28)], [
        label("Title", "PAINT", rect((0.5, 1), (180, 44), (-120, -30)), 34, GOLD),
        button("PaintBody", "BODY", rect((0.5, 1), (110, 52), (40, -32)), [call(M, "PaintSection", 0)], BLUE,
               18, 26, id="paintBody"),
        button("PaintRims", "RIMS", rect((0.5, 1), (110, 52), (160, -32)), [call(M, "PaintSection", 1)], DEEP,
               18, 26, id="paintRims"),
    ] + [obj(f"PaintPicker{n}", [rect((0.5, 0), (430, 424), (0, 6), (0.5, 0)),
                                 {"type": "ColorPicker", "presets": PAINT_PRESETS},
                                 {"type": "HexColorField"}], id=f"picker{n}", active=False)
         for n in range(10)], id="paintPanel", active=False)
    car_bg = obj("CarBg", [stretch(), {"type": "Animator", "animation": "fade"}], [
        prices,
        chip("GarageCoins", "COINS", "totalCoins", "0", (1, 1), (-248, -16), value_name="CoinsText"),
        chip("GarageScore", "SCORE", "totalScore", "0", (1, 1), (-24, -16), value_name="ScoreText"),
        *names,
        browse,
        back(button("GarageBack", "BACK", rect((0, 1), (200, 90), (120, -65)), [call(M, "Back", has_arg=False)],
               id="garageBack")),
        # The upgrade view: a cover that closes it when tapped, the stat cards and a done button.
        obj("UpgradeExit", [stretch(), image(DIM), {"type": "Button", "onClick": click()}],
            id="upgradeBackdrop", active=False),
        car_info,
        pickers,
        back(button("UpgradeExit", "DONE", rect((0, 1), (200, 90), (120, -65)), click(), GREEN,
               id="upgradeDone", active=False)),
        back(button("PaintDone", "DONE", rect((0, 1), (200, 90), (120, -65)), click(), GREEN,
               id="paintDone", active=False)),
    ], id="carBg", active=False)

    # --- panels over both --------------------------------------------------------
    # Each hint sits by the button it names, clear of every button around it.
    tut1 = control_hint(hint(obj("TutPanel1", [rect((0.5, 0), (440, 80), (0, 222)), image(GOLD, 26, raycast=False)], [
        label("Text", "Tap PLAY to open the garage", rect(size=(420, 70)), 30, NAVY, outline=0, id="tut1text")],
        id="tut1", active=False)), "tut1text", "Tap PLAY to open the garage", "PLAY")
    tut3 = control_hint(hint(obj("TutPanel3", [rect((0.5, 0), (440, 80), (-150, 226)), image(GOLD, 26, raycast=False)], [
        label("Text", "Tap SELECT to drive this car", rect(size=(420, 70)), 28, NAVY, outline=0, id="tut3text")],
        id="tut3", active=False)), "tut3text", "Tap SELECT to drive this car", "SELECT")
    setting = overlay("SettingPanel", (940, 640), [
        label("Title", "SETTINGS", rect((0.5, 1), (600, 70), (0, -50)), 52),
        label("MusicLabel", "MUSIC", rect((0.5, 1), (200, 50), (-250, -140)), 34, align="left"),
        obj("MusicSlider", [rect((0.5, 1), (420, 80), (90, -140)),
                            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                             "onValueChanged": [call(M, "MusicSlider", has_arg=False)]}], id="musicSlider"),
        label("SoundLabel", "SOUND", rect((0.5, 1), (200, 50), (-250, -240)), 34, align="left"),
        obj("SoundSlider", [rect((0.5, 1), (420, 80), (90, -240)),
                            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1,
                             "onValueChanged": [call(M, "SoundSlider", has_arg=False)]}], id="soundSlider"),
        label("QualityLabel", "QUALITY", rect((0.5, 1), (200, 50), (-250, -340)), 34, align="left"),
        button("QualityDown", "<", rect((0.5, 1), (96, 86), (-80, -340)), [call(M, "quality1", has_arg=False)],
               size=56),
        label("Low", "LOW", rect((0.5, 1), (200, 60), (90, -340)), 38, GOLD, id="low", active=False),
        label("Medium", "MEDIUM", rect((0.5, 1), (200, 60), (90, -340)), 38, GOLD, id="medium", active=False),
        label("High", "HIGH", rect((0.5, 1), (200, 60), (90, -340)), 38, GOLD, id="high", active=False),
        button("QualityUp", ">", rect((0.5, 1), (96, 86), (260, -340)), [call(M, "quality", has_arg=False)],
               size=56),
        *page_buttons(-450),
        close_button(click()),
    ], id="settingPanel")
    scores_page = scores_server_page()
    language_panel = language_page()
    # Before they go: the four sibling games.
    sibling = [button(f"Sibling{k}", None, rect((0.5, 1), (96, 96), (-165 + 110 * (k - 1), -218)),
                      [call("siblings", f"click{k}", has_arg=False)], WHITE, 20, sprite=f"promo_app{k}")
               for k in range(1, 5)]
    exit_panel = overlay("ExitPanel", (640, 480), [
        label("Question", "Leave the game?", rect((0.5, 1), (560, 80), (0, -70)), 48),
        label("MoreGames", "MORE GAMES FROM US", rect((0.5, 1), (560, 36), (0, -136)), 24, GOLD, outline=2),
        *sibling,
        button("Yes", "YES", rect((0.5, 0), (220, 96), (-140, 70)), click(), RED),
        back(button("No", "NO", rect((0.5, 0), (220, 96), (140, 70)), click(), GREEN)),
    ], id="exitPanel")
    offers = []
    for k, (watch, ads, coins) in enumerate([("WatchAdFor2000", 3, 3000), ("WatchAdFor5000", 5, 5000),
                                             ("WatchAdFor15000", 10, 15000), ("WatchAdFor50000", 20, 50000)], 1):
        x = -405 + (k - 1) * 270
        offers.append(obj(f"Offer{k}", [rect((0.5, 0.5), (250, 330), (x, 10)), image(DEEP, 24, raycast=False),
                                        {"type": f"FreeCash{k}", "AdsText": f"#ads{k}",
                                         "FreeCashPopup": "#cashPopup", "FreeCashText": "#cashText"}], [
            label("Coins", f"{coins}", rect((0.5, 1), (230, 70), (0, -60)), 52, GOLD),
            label("Caption", "COINS", rect((0.5, 1), (230, 40), (0, -110)), 26),
            label("Need", f"WATCH {ads} ADS", rect((0.5, 0.5), (230, 40), (0, 5)), 24, outline=2),
            label("Count", "0", rect((0.5, 0.5), (230, 44), (0, -36)), 34, id=f"ads{k}"),
            button(f"Watch{k}", "WATCH", rect((0.5, 0), (200, 84), (0, 60)), [call(f"offer{k}", watch, has_arg=False)],
                   GREEN, size=34),
        ], id=f"offer{k}"))
    # CLOSE stays clear of the bottom banner on a wide screen too.
    free = overlay("FreeCoinsPanel", (1160, 530), [
        label("Title", "FREE COINS", rect((0.5, 1), (600, 70), (0, -48)), 52),
        *offers,
        back(button("Back", "CLOSE", rect((0.5, 0), (240, 86), (0, 66)), click(), RED, size=34)),
        obj("FreeCashPopup", [stretch(), image(DIM)], [
            obj("Box", [rect(size=(520, 300)), image(GOLD, 28)], [
                label("Text", "+0", rect((0.5, 1), (480, 90), (0, -80)), 64, NAVY, id="cashText", outline=0),
                back(button("PopupOk", "OK", rect((0.5, 0), (200, 86), (0, 70)),
                       [call("freeCoins", "CloseFreeCashPopup", has_arg=False)], GREEN)),
            ])], id="cashPopup", active=False),
        chip("Balance", "YOUR COINS", "cashBalance", "0", (1, 1), (-24, -16)),
    ], id="freeCoins")
    free["components"].append({"type": "FreeCashScript", "FreeCashPopup": "#cashPopup",
                               "TotalCoinsText": "#cashBalance"})
    unlock = overlay("UnlockPanel", (660, 360), [
        label("Question", "Buy this car?", rect((0.5, 1), (600, 120), (0, -90)), 44, id="unlockQuestion"),
        button("UnlockYes", "BUY", rect((0.5, 0), (220, 96), (-140, 80)), [call(M, "UnlockYes", has_arg=False)],
               GREEN),
        back(button("UnlockNo", "NO", rect((0.5, 0), (220, 96), (140, 80)), [call(M, "UnlockNo", has_arg=False)], RED)),
    ], id="unlockPanel")
    lock_panel = overlay("LockPanel", (660, 360), [
        label("Insufficient", "Not enough coins", rect((0.5, 1), (600, 80), (0, -80)), 50),
        label("Hint", "Win levels or watch ads for more", rect((0.5, 1), (600, 50), (0, -150)), 28, GOLD,
              outline=2),
        # The hint names adverts: the panel leads to them.
        button("LockFreeCoins", "FREE COINS", rect((0.5, 0), (280, 96), (150, 70)),
               [call(M, "LockFreeCoins", has_arg=False)], GREEN, size=32),
        first_focus(back(button("LockOk", "OK", rect((0.5, 0), (220, 96), (-150, 70)),
                                [call(M, "LockOk", has_arg=False)]))),
    ], id="lockPanel")
    tut0 = hint(overlay("TutPanel0", (760, 420), [
        label("Title", "WELCOME!", rect((0.5, 1), (680, 80), (0, -60)), 60, GOLD),
        label("Text", "Pick a car, choose a mode and fly off the ramps. Finish fast for three stars!",
              rect((0.5, 0.5), (660, 140), (0, 10)), 34, outline=2),
        first_focus(button("TutOK", "OK", rect((0.5, 0), (240, 96), (0, 56)), [call(M, "StateOK", has_arg=False)],
                           GREEN)),
    ], id="tut0"))
    tut0["components"][1] = image(DIM)
    loading = obj("Loading", [stretch(), image(DEEP)], [
        label("Text", "LOADING...", rect(size=(800, 100)), 64)], id="loading", active=False)

    canvas = obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "menu": True}, stretch()], [
        # Clear, but it makes the screen a menu for keyboard and pad focus.
        obj("Backdrop", [stretch(), image("#00000000")]),
        main_bg, car_bg, tut1, tut3, setting, *page_panels(), controls_page(), scores_page,
        language_panel, exit_panel, free, unlock, lock_panel, tut0, loading,
    ], id="canvas")
    objects.append(canvas)
    objects.append(settings_pages())

    upgrades = {"type": "UpgradeLevelInc"}
    for stat, field, method in STATS:
        for n in range(10):
            upgrades[f"{field}{n}"] = ["#" + i for i in level_images[(field, n)]]
    objects.append(obj("Upgrades", [upgrades], id="upgrades"))

    menu = {
        "type": "MainMenu",
        "vehicalList": [f"#car{n}" for n in range(10)],
        "properties": [f"#props{n}" for n in range(10)],
        "CarsNames": [f"#name{n}" for n in range(10)],
        "highlighter": [f"#hl{n}" for n in range(10)],
        "CarParent": "#carParent", "CarPoint": "#carPoint",
        "price": [f"#price{n}" for n in range(10)],
        "priceText": "#priceText", "priceLabel": "#priceLabel", "_lock": "#lock",
        "UnlockPanel": "#unlockPanel", "lockPanel": "#lockPanel",
        "leftArrow": "#leftArrow", "rightArow": "#rightArrow",
        "CarAppearenceSound": "sounds/nitro.wav", "nextbtn": "#select", "nextSprite": "garage_select", "buySprite": "garage_buy",
        "nextCaption": "#selectCaption",
        "speed": 14, "property": "#carInfo", "disableonUpgrade": "#browse", "loading": "#loading",
        "totalCoins": "#totalCoins", "MainBg": "#mainBg", "CarBg": "#carBg",
        "TutStates": ["#tut0", "#tut1", None, "#tut3"],
        "_settingPanel": "#settingPanel", "_exitPanel": "#exitPanel",
        "_musicSlider": "#musicSlider", "_SoundSlider": "#soundSlider", "signinBtn": "#signin",
        "coinsText": "#coinsText", "scoreText": "#scoreText", "totalCarSoretext": "#totalScore",
        "totalStarText": "#starText", "sound": "#click", "freeCoinsPanel": "#freeCoins",
        "lowHigh": ["#low", "#medium", "#high"],
        "simpleExit": "#garageBack", "ExitUpgradePanel": "#upgradeBackdrop", "ExitUpgradeMain": "#upgradeDone",
        "colorPickerList": [f"#picker{n}" for n in range(10)],
        "paintPanel": "#paintPanel", "paintDone": "#paintDone", "paintSections": ["#paintBody", "#paintRims"],
        "PromoOneLink": "https://example.com/skyramp/more-games",
        "PromoTwoLink": "https://example.com/skyramp/new-game",
        "unlockPriceText": "#unlockQuestion",
    }
    objects.append(obj("MainMenu", [menu, {"type": "AudioSource", "volume": 0.6}], id=M))
    objects.append(obj("Promotion", [
        {"type": "MarketingIconScript", "marketingICONS": ["#promoOne", "#promoTwo"]},
        # The sequel's badge from its release day on.
        {"type": "MarketingScript", "marketingICONS": ["#newBadge"], "Day": 1, "Month": 12, "Year": 2026},
        {"type": "openlink", "links": [f"https://example.com/skyramp/games/{g}" for g in
                                       ("drift", "rally", "turbo", "jump")]}], id="siblings"))
    return {"name": "Main", "objects": objects}


# ---------------------------------------------------------------------------
# ModeSelection

def mode_scene():
    S = "modes"
    card = lambda name, title, sub, x, color, wiring, id=None: button(
        name, None, rect((0.5, 0.5), (280, 330), (x, -10)), wiring, color, 32, id=id, children=[
            label("Title", title, rect((0.5, 1), (264, 130), (0, -90)), 42),
            label("Sub", sub, rect((0.5, 0), (260, 80), (0, 70)), 28, GOLD, outline=2)])
    objects = [obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "menu": True}, stretch()], [
        obj("Background", [stretch(), image(SKY)]),
        obj("Title", [rect((0, 1), (420, 90), (244, -20), (0, 1)),
                      text_comp("CHOOSE A MODE", 44, align="left", wrap=False)]),
        chip("Coins", "COINS", "coins", "0", (1, 1), (-248, -24)),
        chip("Score", "SCORE", "score", "0", (1, 1), (-24, -24)),
        back(button("Back", "BACK", rect((0, 1), (200, 90), (120, -65)), [call(S, "back", has_arg=False)], RED)),
        first_focus(card("GTRacing", "GT\nRACING", "15 levels", -450, BLUE, [call(S, "SceneLoad", "LevelSelction")])),
        card("ImpossibleStunts", "IMPOSSIBLE\nSTUNTS", "15 levels", -150, "#7A4FD8",
             [call(S, "SceneLoad", "LevelSelctionImpossibe")]),
        card("FreeRoam", "FREE\nROAM", "gift boxes", 150, GREEN, [call(S, "FreeMode", has_arg=False)]),
        card("Create", "CREATE", "your own tracks", 450, "#FF8A3D", [call(S, "Create", has_arg=False)]),
        # Under the first card, above where a bottom banner goes.
        hint(obj("TutHint", [rect((0.5, 0), (400, 60), (-420, 94)), image(GOLD, 26, raycast=False)], [
            label("Text", "Start with GT RACING", rect(size=(360, 56)), 28, NAVY, outline=0, wrap=False)],
            id="hint", active=False)),
        obj("Loading", [stretch(), image(DEEP)], [label("Text", "LOADING...", rect(size=(800, 100)), 64)],
            id="loading", active=False),
    ]), obj("ModeSelection", [{"type": "modeselection", "upperlayerText": ["#coins", "#score"],
                               "loading": "#loading", "Tutstates": "#hint"}], id=S)]
    objects.append(click_sound())
    return {"name": "ModeSelection", "objects": objects}


# ---------------------------------------------------------------------------
# Level grids: one row of fifteen cards that scrolls. The stored position runs
# from 3045.511 (first levels in view) to -3045.5 (last levels in view).

CARD_W, CARD_H = 440, 410
RECORD_H = 50  # the record strip along each card's foot
EDGE = 140  # room for the page arrows
SPACING = (1280 - 2 * EDGE + 6091 - CARD_W) / 14.0
FIRST_X = -640 + EDGE + CARD_W / 2 - 3045.5  # card 0 at the left edge at the first position


def level_scene(name, title, color):
    S = "grid"
    cards, stars = [], {}
    for i in range(15):
        n = i + 1
        star_ids = [f"star{n}_{k}" for k in range(3)]
        stars[f"levelStars_{n}"] = ["#" + s for s in star_ids]
        cards.append(button(f"Level{n}", None, rect((0.5, 0.5), (CARD_W, CARD_H), (round(FIRST_X + i * SPACING, 3), 0)),
                            [call(S, "levelClick", i)], color, 36, id=f"level{n}", children=[
            label("Caption", "LEVEL", rect((0.5, 1), (300, 50), (0, -50)), 34, GOLD, outline=2),
            label("Number", str(n), rect((0.5, 0.5), (300, 110), (0, 70)), 100),
            # What the stars ask for (the level selection fills it from the rating bands).
            label("Targets", "", rect((0.5, 0.5), (420, 32), (0, -5)), 22, GOLD, id=f"target{n}", outline=2),
            obj("Stars", [rect((0.5, 0), (300, 90), (0, 84 + RECORD_H))], [
                obj(f"Star{k + 1}", [rect((0.5, 0.5), (72, 72), ((k - 1) * 90, 0)),
                                     image(GOLD, raycast=False, sprite="star")], id=star_ids[k], active=False)
                for k in range(3)]),
            obj("Lock", [rect((0.5, 0), (84, 84), (0, 84 + RECORD_H)), image(WHITE, raycast=False, sprite="lock")],
                id=f"lock{n}", active=False),
            # The best time, under the stars (empty until the level is finished).
            label("Best", "", rect((0.5, 0), (400, 32), (0, 22 + RECORD_H)), 26, WHITE, id=f"best{n}", outline=2),
            # The world record on the scores server, to race its ghost (shown with a server only).
            button("Record", "RACE THE RECORD", rect((0.5, 0), (CARD_W - 24, RECORD_H - 6), (0, 30)),
                   [call(S, "recordClick", i)], NAVY + "E6", 18, 22, id=f"record{n}", active=False),
        ]))
    first_focus(cards[0])  # where a keyboard player starts on the grid
    objects = [obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "menu": True}, stretch()], [
        obj("Background", [stretch(), image(SKY if color == BLUE else "#5A86E8")]),
        # Offsets the row so the stored position 3045.511 puts level 1 at the left edge.
        # Centred, so on the shortest screens the hint fits between the row and a bottom banner.
        obj("Viewport", [rect((0.5, 0.5), (1280, 420), (0, 0))], [
            obj("Container", [rect((0.5, 0.5), (1, CARD_H), (3045.511, 0)),
                              {"type": "GridScroller", "minX": -3045.526, "maxX": 3045.511}],
                cards, id="container")]),
        label("Title", title, rect((0.5, 1), (620, 90), (0, -60)), 56),
        back(button("Back", "BACK", rect((0, 1), (200, 90), (120, -65)), [call(S, "backBtn", has_arg=False)], RED)),
        # Page arrows under the row, where no card passes.
        button("ScrollLeft", "<", rect((0, 0), (110, 100), (70, 70)),
               [call("container", "Scroll", 980.0)], NAVY + "E6", size=64),
        button("ScrollRight", ">", rect((1, 0), (110, 100), (-70, 70)),
               [call("container", "Scroll", -980.0)], NAVY + "E6", size=64),
        # Under level 1, above where a bottom banner goes, right of the page arrow.
        control_hint(hint(obj("TutHint", [rect((0, 0), (560, 60), (EDGE + 280, 94)), image(GOLD, 26, raycast=False)], [
            label("Text", "Tap level 1 to start", rect(size=(540, 56)), 28, NAVY, outline=0, id="hinttext")],
            id="hint", active=False)), "hinttext", "Tap level 1 to start", "level 1"),
        obj("Loading", [stretch(), image(DEEP)], [label("Text", "LOADING...", rect(size=(800, 100)), 64)],
            id="loading", active=False),
    ]), obj("LevelSelection", [{
        "type": "levelselection", "_levelStar": stars,
        "levels": [f"#level{n}" for n in range(1, 16)], "locked": [f"#lock{n}" for n in range(1, 16)],
        "bestTimes": [f"#best{n}" for n in range(1, 16)],
        "targetTimes": [f"#target{n}" for n in range(1, 16)],
        "records": [f"#record{n}" for n in range(1, 16)],
        "loading": "#loading", "container": "#container", "Tutstates": "#hint"}], id=S)]
    objects.append(click_sound())
    return {"name": name, "objects": objects}


# ---------------------------------------------------------------------------
# The stand-alone vehicle selection screen

def vehicle_scene():
    S = "vs"
    objects = garage_world(camera_x=0)
    objects.append(obj("Cars", [], [car_entry(n, f"car{n}", active=False) for n in range(10)],
                       transform={"position": [0, 0.3, 0], "rotation": [0, 15, 0]}))
    objects.append(click_sound())
    props = [obj(f"Properties{n}", [rect((0.5, 1), (640, 130), (0, -75))], [
        label("Name", CAR_NAMES[n].upper(), rect((0.5, 1), (640, 80), (0, -40)), 56),
        label("Stats", f"UPGRADE FROM {UPGRADE_PRICES[n][2]} COINS", rect((0.5, 0), (640, 40), (0, 10)), 26,
              GOLD, outline=2),
    ], id=f"props{n}", active=False) for n in range(10)]
    objects.append(obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "menu": True}, stretch()], [
        obj("Backdrop", [stretch(), image("#00000000")]),
        obj("PriceList", [rect()], [obj(f"Price{n}", [rect(), text_comp(str(PRICES[n]))], id=f"price{n}")
                                    for n in range(10)], active=False),
        *props,
        chip("Coins", "COINS", "coins", "0", (1, 1), (-24, -24)),
        back(button("Back", "BACK", rect((0, 1), (200, 90), (120, -65)), [call(S, "Back", has_arg=False)], RED)),
        button("Next", "NEXT", rect((1, 0), (220, 96), (-150, 96)), [call(S, "Next", has_arg=False)], GREEN),
        button("Left", "<", rect((0, 0.5), (120, 170), (90, 10)), [call(S, "left", has_arg=False)], size=80,
               id="left"),
        button("Right", ">", rect((1, 0.5), (120, 170), (-90, 10)), [call(S, "right", has_arg=False)], size=80,
               id="right"),
        obj("Lock", [rect((0.5, 0), (88, 88), (-180, 255)), image(WHITE, sprite="lock", raycast=False)],
            id="lock", active=False),
        label("PriceLabel", "PRICE", rect((0.5, 0), (160, 40), (-60, 270)), 28, GOLD, id="priceLabel",
              active=False),
        label("PriceText", "0", rect((0.5, 0), (240, 60), (80, 268)), 48, id="priceText", active=False),
        first_focus(button("Select", "SELECT", rect((0.5, 0), (380, 110), (0, BANNER_CLEAR)),
                           [call(S, "BuyVehical", has_arg=False)], GOLD, 32, 48, text_color=NAVY)),
        overlay("UnlockPanel", (660, 360), [
            label("Question", "Buy this car?", rect((0.5, 1), (600, 120), (0, -90)), 44, id="unlockQuestion"),
            button("UnlockYes", "BUY", rect((0.5, 0), (220, 96), (-140, 80)), [call(S, "UnlockYes", has_arg=False)],
                   GREEN),
            back(button("UnlockNo", "NO", rect((0.5, 0), (220, 96), (140, 80)), [call(S, "UnlockNo", has_arg=False)],
                   RED))], id="unlockPanel"),
        overlay("LockPanel", (660, 320), [
            label("Text", "Not enough coins", rect((0.5, 1), (600, 80), (0, -80)), 50),
            first_focus(back(button("LockOk", "OK", rect((0.5, 0), (240, 96), (0, 60)),
                                    [call(S, "LockOk", has_arg=False)])))],
            id="lockPanel"),
    ]))
    objects.append(obj("VehicalSelection", [{
        "type": "VehicalSelection",
        "vehicalList": [f"#car{n}" for n in range(10)], "properties": [f"#props{n}" for n in range(10)],
        "price": [f"#price{n}" for n in range(10)], "priceText": "#priceText", "totalCoins": "#coins",
        "_lock": "#lock", "UnlockPanel": "#unlockPanel", "lockPanel": "#lockPanel",
        "leftArrow": "#left", "rightArow": "#right", "SoundPlay": "#click", "priceLabel": "#priceLabel",
        "unlockPriceText": "#unlockQuestion"},
        {"type": "AudioSource", "clip": "sounds/menu_music.wav", "loop": True, "music": True}], id=S))
    return {"name": "VehicalSelection", "objects": objects}


write(os.path.join(SCENES, "main.json"), main_scene())
write(os.path.join(SCENES, "mode_selection.json"), mode_scene())
write(os.path.join(SCENES, "level_selection.json"), level_scene("LevelSelction", "GT RACING", BLUE))
write(os.path.join(SCENES, "level_selection_impossible.json"),
      level_scene("LevelSelctionImpossibe", "IMPOSSIBLE STUNTS", "#7A4FD8"))
write(os.path.join(SCENES, "vehicle_selection.json"), vehicle_scene())
print("cards", CARD_W, "spacing", SPACING, "first", FIRST_X)
