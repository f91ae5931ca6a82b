# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the splash scene (the game starts here): the run-long AdManager with
# its sequences, banner places and the advert overlay, the music player, and
# the splash screen itself.
import os
import sys

from ui import *

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SCENES = os.path.join(ASSETS, "scenes")

# Main SDK positions: top 0, bottom 1, top-left 2, top-right 3, bottom-left 4,
# bottom-right 5, centre 6. The driving controls sit in the bottom corners and
# the level's clock at the top centre, so the main banner goes bottom centre,
# the second banner top centre (test panel only) and the rectangle top-left
# (over the coin counter, which nobody presses).
BANNER_POSITION, BANNER02_POSITION, RECTANGLE_POSITION = 1, 0, 2

# The house adverts: the game's own cars and levels (names and colours as in the garage).
# A click on the artwork opens the advert's page.
HOUSE = [
    ("SKY TITAN", "The fastest car in the garage. Unlock it with your coins!", "#C9D2DD", "sky-titan"),
    ("IMPOSSIBLE STUNTS", "Fifteen levels where the road ends in the sky.", "#7A4FD8", "impossible-stunts"),
    ("STORM RIDER", "Nitro, grip and a paint job of your choice.", "#1BC7C7", "storm-rider"),
    ("FREE ROAM", "Open map, timed gift boxes, no finish line.", "#2FBF71", "free-roam"),
    ("LOOP KING", "Loops, jumps and three stars under 50 seconds.", "#FF8A3D", "loop-king"),
    ("GT RACING LEVEL 15", "The last ramp of the GT set is waiting.", "#1E6FD9", "gt-racing-15"),
]


def sequence(networks, fail_over="EMPTY", skip_first=True):
    return {"adSequence": networks, "failOver": fail_over, "skipFirst": skip_first}


def advert_canvas():
    card = obj("Card", [rect(size=(1040, 560)), image(WHITE, 36)], [
        obj("Artwork", [rect((0.5, 1), (960, 300), (0, -40), (0.5, 1)), image("#1E6FD9", 28),
                        {"type": "Button", "onClick": [call("adOverlay", "ClickThrough", has_arg=False)]}], [
            label("Headline", "SKYRAMP", rect((0.5, 0.5), (900, 120), (0, 30)), 84, id="adHeadline"),
            label("Tagline", "", rect((0.5, 0.5), (900, 60), (0, -70)), 32, GOLD, id="adTagline", outline=2),
            label("LearnMore", "TAP TO LEARN MORE", rect((0.5, 0), (600, 36), (0, 10), (0.5, 0)), 24, outline=2),
        ], id="adArtwork"),
        label("Kind", "ADVERT", rect((0, 1), (360, 34), (40, -6), (0, 1)), 24, NAVY, "left", id="adKind", outline=0),
        label("Countdown", "", rect((0.5, 0), (700, 60), (0, 150)), 40, NAVY, id="adCountdown", outline=0),
        button("AdSkip", "SKIP: NO REWARD", rect((0.5, 0), (420, 90), (0, 52)),
               [call("adOverlay", "SkipButton", has_arg=False)], RED, size=34, id="adSkip", active=False),
    ])
    screen = obj("AdvertScreen", [stretch(), image("#06101FF2")], [
        card,
        button("AdClose", "X  CLOSE", rect((1, 1), (210, 64), (-125, -40)),
               [call("adOverlay", "CloseButton", has_arg=False)], NAVY, size=34, id="adClose", active=False),
    ], id="adScreen", active=False)

    def strip(name, oid, size, caption, sub):
        # The caption over the "Advert" line, each in its own band of the strip.
        inset = (size[1] - 60) / 3
        return obj(name, [rect((0.5, 0), size), image(NAVY + "F2", 8)], [
            label("Text", caption, rect((0.5, 1), (size[0] - 20, 36), (0, -3 - inset), (0.5, 1)),
                  26 if size[1] < 100 else 34, GOLD, outline=0),
            label("Sub", sub, rect((0.5, 0), (size[0] - 20, 19), (0, 2 + inset), (0.5, 0)), 15,
                  outline=0),
        ], id=oid, active=False)

    return obj("AdCanvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 50}, stretch(),
                            {"type": "AdOverlay", "screen": "#adScreen", "kindText": "#adKind",
                             "headline": "#adHeadline", "tagline": "#adTagline", "countdown": "#adCountdown",
                             "artwork": "#adArtwork", "closeButton": "#adClose", "skipButton": "#adSkip",
                             "banner": "#adBanner", "banner02": "#adBanner02", "rectangle": "#adRectangle",
                             "headlines": [h for h, _, _, _ in HOUSE], "taglines": [t for _, t, _, _ in HOUSE],
                             "colors": [c for _, _, c, _ in HOUSE],
                             "links": [f"https://example.com/skyramp/adverts/{page}" for _, _, _, page in HOUSE]}], [
        strip("Banner", "adBanner", (468, 60), "SKYRAMP: TEN CARS", "Advert"),
        strip("Banner02", "adBanner02", (468, 60), "IMPOSSIBLE STUNTS", "Advert"),
        strip("Rectangle", "adRectangle", (300, 250), "FREE ROAM", "Gift boxes on an open map  -  Advert"),
        screen,
    ], id="adOverlay", tag="Advert")


def splash_scene():
    ads = obj("AdManager", [{
        "type": "AdManager",
        # Banners only from this date on (the device's local time).
        "Day": 1, "Month": 6, "Year": 2026,
        # In the order of AdSequenceId (game/monetisation/adverts.h): id = position.
        "adSequences": [
            sequence(["ADMOBINTERSTITIAL", "FACEBOOKINTERSTITIAL"], "QUARNADS"),      # 0 garage, free-roam pause
            sequence(["FACEBOOKINTERSTITIAL", "ADMOBINTERSTITIAL"], "QUARNADS"),      # 1 to the level grids
            sequence(["ADMOBINTERSTITIAL", "EMPTY", "FACEBOOKINTERSTITIAL", "EMPTY"], "QUARNADS"),  # 2 panels
            sequence(["FACEBOOKINTERSTITIAL", "EMPTY"], "ADMOBINTERSTITIAL"),          # 3 back and home
            # 4 rewarded: asked for by the player, so its first request is served.
            sequence(["ADMOBREWARDEDVIDEO"], "QUARNADSREWARDEDVIDEO", skip_first=False),
        ],
        "admobBannerPosition": BANNER_POSITION, "admobBannerPosition02": BANNER02_POSITION,
        "admobBannerRectanglePosition": RECTANGLE_POSITION,
        "aSAdmobBannerID": "skyramp-banner-main", "aSAdmobBannerID02": "skyramp-banner-second",
        "aSAdmobRectangleBannerID": "skyramp-banner-rectangle",
        "aSAdmobInterstitialID": "skyramp-interstitial", "aSAdmobRewardedID": "skyramp-rewarded",
        "aSQuarnAdsID": "skyramp-video-game", "FbInterstitialID": "skyramp-second-interstitial",
    }], [advert_canvas()], id="ads")
    music = obj("MusicPlayer", [{"type": "AudioSource", "clip": "sounds/menu_music.wav", "loop": True,
                                 "playOnAwake": True, "volume": 0.5, "music": True}], id="music")
    canvas = obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720]}, stretch()], [
        obj("Background", [stretch(), image("#2E8BDA")]),
        obj("Title", [{"type": "Rect", "anchorMin": [0.5, 0.62], "anchorMax": [0.5, 0.62], "sizeDelta": [900, 160]},
                      {"type": "Text", "text": "SKYRAMP", "fontSize": 120, "color": "#FFFFFF",
                       "outline": 4, "outlineColor": "#1B3A6B"}]),
        obj("Tagline", [{"type": "Rect", "anchorMin": [0.5, 0.47], "anchorMax": [0.5, 0.47], "sizeDelta": [900, 60]},
                        {"type": "Text", "text": "Stunt racing in the sky", "fontSize": 36, "color": "#FFE27A"}]),
        # The progress bar and its percentage clear of the main banner at the bottom.
        obj("ProgressBack", [{"type": "Rect", "anchorMin": [0.5, 0.25], "anchorMax": [0.5, 0.25],
                              "sizeDelta": [640, 28]},
                             {"type": "Image", "color": "#1B3A6B", "cornerRadius": 14}], [
            obj("ProgressFill", [stretch(4), {"type": "Image", "color": "#FFC83D", "fillMethod": "horizontal",
                                              "fillAmount": 0, "cornerRadius": 10}], id="bar")]),
        obj("ProgressText", [{"type": "Rect", "anchorMin": [0.5, 0.18], "anchorMax": [0.5, 0.18],
                              "sizeDelta": [200, 40]},
                             {"type": "Text", "text": "0%", "fontSize": 28, "color": "#FFFFFF"}], id="percent"),
    ], id="canvas")
    splash = obj("Splash", [{"type": "SplashScript", "created": False, "slider": "#bar",
                             "ProgressText": "#percent", "music": "#music"}])
    return {"name": "Splash", "objects": [ads, music, canvas, splash]}


write(os.path.join(SCENES, "splash.json"), splash_scene())
