#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the free-roam scene "FreeMode" (assets/scenes/free_mode.json) and its
map, the floating sky park (assets/maps/skypark.json).

The park: a hub island with the spawn, joined by bridges to a garden island
(north), a stunt yard with kickers and table-tops (east), a ring of banked
curves (west), a half-pipe island (south-west) and a landing island (south)
that a kicker on the hub's south edge jumps down to; a second jump leaves the
garden for a ledge that a long bridge joins to the stunt yard. Islands are
tiles of at most 50 m (raycast wheels drop out on one huge box). Every island
can be reached by road from the spawn; the three gift spots are on the
garden, the stunt yard and the half-pipe island.

    python3 tools/scenes/free_mode.py [ROOT]
"""
import json
import math
import os
import sys

import hud
from hud import *

# Buttons press the free-roam controller's dispatcher.
hud.dispatcher = {"target": "#fm", "method": "ButtonClick"}

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

ASPHALT = "#4A4F5C"
KERB = "#F2F2F2"
RAIL = "#FF7A3D"
RAMP = "#FF9F1C"
ROCK = "#8C6A4F"
BRIDGE = "#B8C4D6"

# --- the map -------------------------------------------------------------------------------

# name, centre x, centre z, size x, size z, top height, two plaza colours
ISLANDS = [
    ("Hub", 0, 0, 200, 200, 40.0, "#8FD694", "#84CC8A"),
    ("Garden", 0, 380, 180, 160, 46.0, "#A7E08F", "#9AD683"),
    ("StuntYard", 400, 0, 220, 180, 52.0, "#F2D17C", "#E8C66F"),
    ("BankRing", -380, 60, 200, 240, 40.0, "#9FD3E6", "#92C8DC"),
    ("PipeIsland", -360, -330, 200, 180, 30.0, "#E6A9C9", "#DB9CBE"),
    ("Landing", 0, -200, 160, 140, 32.0, "#C9B8F0", "#BDAAE8"),
    ("Ledge", 170, 400, 100, 100, 38.0, "#F0B98D", "#E6AD80"),
]
TOP = {i[0]: i[5] for i in ISLANDS}

SPAWN = (-40.0, 40.0, 0.0, 90.0)       # x, y, z, heading (east, toward the stunt yard bridge)
GIFTS = [(40.0, 46.0, 430.0, 200.0),    # garden
         (-425.0, 30.0, -395.0, 45.0),  # half-pipe island, south-west corner
         (485.0, 52.0, 0.0, 270.0)]     # stunt yard, at the end of the road from the bridge

pieces = []
roads = []


def rnd(v):
    return [round(float(x), 3) for x in v]


def R(heading, pitch, bank):
    """Rotation matrix: heading about Y, then pitch (nose up), then bank (right side up)."""
    h, p, b = math.radians(heading), math.radians(-pitch), math.radians(bank)
    ch, sh, cp, sp, cb, sb = math.cos(h), math.sin(h), math.cos(p), math.sin(p), math.cos(b), math.sin(b)
    ry = [[ch, 0, sh], [0, 1, 0], [-sh, 0, ch]]
    rx = [[1, 0, 0], [0, cp, -sp], [0, sp, cp]]
    rz = [[cb, -sb, 0], [sb, cb, 0], [0, 0, 1]]

    def mul(a, c):
        return [[sum(a[i][k] * c[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(mul(ry, rx), rz)


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def box(group, center, size, color, heading=0.0, pitch=0.0, bank=0.0, kind="solid", shadow=False):
    p = {"group": group, "kind": kind, "center": rnd(center), "size": rnd(size), "color": color}
    if shadow:
        p["shadow"] = True
    if heading:
        p["heading"] = round(heading, 3)
    if pitch:
        p["pitch"] = round(pitch, 3)
    if bank:
        p["bank"] = round(bank, 3)
    pieces.append(p)


def heading_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))


def right_of(heading):
    h = math.radians(heading)
    return (math.cos(h), 0.0, -math.sin(h))


def slab(group, a, b, width, thick, color, kind="solid", rails=False, road_points=True):
    """A deck whose top runs along the centre line from a to b, in lengths of at most 50 m."""
    dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    whole = math.sqrt(dx * dx + dy * dy + dz * dz)
    if whole > 50.0:
        n = math.ceil(whole / 50.0)
        for k in range(n):
            pa = [a[i] + (b[i] - a[i]) * k / n for i in range(3)]
            pb = [a[i] + (b[i] - a[i]) * (k + 1) / n for i in range(3)]
            slab(group, pa, pb, width, thick, color, kind, rails, road_points)
        return
    flat = math.hypot(dx, dz)
    length = math.sqrt(flat * flat + dy * dy)
    heading = heading_of(dx, dz)
    pitch = math.degrees(math.atan2(dy, flat))
    m = R(heading, pitch, 0.0)
    up = apply(m, [0, 1, 0])
    top = [(a[i] + b[i]) / 2 for i in range(3)]
    center = [top[i] - up[i] * thick / 2 for i in range(3)]
    box(group, center, (width, thick, length), color, heading, pitch, 0.0, kind)
    if rails:
        side = apply(m, [1, 0, 0])
        for s in (-1, 1):
            c = [top[i] + side[i] * s * (width / 2 - 0.25) + up[i] * 0.45 for i in range(3)]
            box(group, c, (0.5, 0.9, length), RAIL, heading, pitch, 0.0, "solid", shadow=True)
    if road_points:
        n = max(1, int(length // 15))
        for k in range(n + 1):
            t = k / n
            roads.append(rnd([a[0] + dx * t, a[1] + dy * t, a[2] + dz * t]) + [round(heading, 1)])


def island(name, cx, cz, sx, sz, top, c1, c2):
    nx, nz = math.ceil(sx / 50), math.ceil(sz / 50)
    tx, tz = sx / nx, sz / nz
    for i in range(nx):
        for j in range(nz):
            x = cx - sx / 2 + tx * (i + 0.5)
            z = cz - sz / 2 + tz * (j + 0.5)
            box(name, (x, top - 2.0, z), (tx, 4.0, tz), c1 if (i + j) % 2 == 0 else c2)
    # Rock hanging under the island, and a kerb line round its edge (drawn only).
    box(name, (cx, top - 4.0, cz), (sx * 0.96, min(sx, sz) * 0.45, sz * 0.96), ROCK, kind="rock")
    for s in (-1, 1):
        box(name, (cx, top + 0.02, cz + s * (sz / 2 - 0.6)), (sx, 0.04, 1.2), KERB, kind="deco")
        box(name, (cx + s * (sx / 2 - 0.6), top + 0.02, cz), (1.2, 0.04, sz), KERB, kind="deco")


def road(group, a, b, width=12.0):
    """A road painted on a plaza (drawn only: the car drives on the tiles)."""
    y = a[1] + 0.03
    slab(group, (a[0], y, a[2]), (b[0], y, b[2]), width, 0.05, ASPHALT, kind="deco")
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = math.hypot(dx, dz)
    h = heading_of(dx, dz)
    r = right_of(h)
    # Dashes down the middle.
    n = int(length // 12)
    for k in range(n):
        t = (k + 0.5) / n
        c = (a[0] + dx * t, y + 0.03, a[2] + dz * t)
        box(group, c, (0.4, 0.02, 4.0), WHITE, h, kind="deco")
    del r


def bridge(name, a, b, width=16.0):
    """Flat approaches that reach 4 m into each island, and the deck between, with rails."""
    dx, dz = b[0] - a[0], b[2] - a[2]
    flat = math.hypot(dx, dz)
    ux, uz = dx / flat, dz / flat
    a_in = (a[0] - ux * 4, a[1], a[2] - uz * 4)
    a_out = (a[0] + ux * 10, a[1], a[2] + uz * 10)
    b_out = (b[0] - ux * 10, b[1], b[2] - uz * 10)
    b_in = (b[0] + ux * 4, b[1], b[2] + uz * 4)
    slab(name, a_in, a_out, width, 1.2, BRIDGE)
    slab(name, a, a_out, width, 0.4, BRIDGE, kind="deco", road_points=False)
    slab(name, a_out, b_out, width, 1.2, BRIDGE, rails=True)
    slab(name, b_out, b_in, width, 1.2, BRIDGE)
    # Hanging lights along the rails every 40 m, and a painted middle line.
    n = int(flat // 40)
    for k in range(1, n):
        t = k / n
        x, y, z = a[0] + dx * t, a[1] + (b[1] - a[1]) * t, a[2] + dz * t
        rx, _, rz = right_of(heading_of(dx, dz))
        for s in (-1, 1):
            box(name, (x + rx * s * (width / 2 - 0.25), y + 2.2, z + rz * s * (width / 2 - 0.25)),
                (0.3, 3.0, 0.3), "#FFFFFF", kind="deco")
            box(name, (x + rx * s * (width / 2 - 0.25), y + 3.9, z + rz * s * (width / 2 - 0.25)),
                (0.8, 0.5, 0.8), GOLD, kind="deco")


def strip(group, rows, color, depth=0.0, shadow=False):
    p = {"group": group, "kind": "strip", "color": color, "rows": [[rnd(q) for q in row] for row in rows]}
    if depth:
        p["depth"] = depth
    if shadow:
        p["shadow"] = True
    pieces.append(p)


def kicker(group, start, heading, length, height, width, color=RAMP, steps=8, shape="kick"):
    """A ramp from the plaza at `start`: "kick" ever steeper, "table" up, flat, down; "down" a landing."""
    hx, hz = math.sin(math.radians(heading)), math.cos(math.radians(heading))
    rx, _, rz = right_of(heading)
    rows = []
    for k in range(steps + 1):
        s = k / steps
        if shape == "kick":
            h = height * s * s
        elif shape == "down":
            h = height * (1 - s) * (1 - s)
        else:
            h = height * min(1.0, 3 * s, 3 * (1 - s)) ** 0.7
        x, z = start[0] + hx * length * s, start[2] + hz * length * s
        y = start[1] + 0.03 + h
        rows.append([(x - rx * width / 2, y, z - rz * width / 2), (x + rx * width / 2, y, z + rz * width / 2)])
    strip(group, rows, color, depth=max(height, 0.5) + 0.1, shadow=True)


def banked_turn(group, center, radius, a0, a1, top, width=14.0, bank=24.0, step=5.0):
    """An arc from angle a0 to a1 (degrees, x = cos, z = sin) whose inner edge sits on the
    plaza and whose outer edge rises with the bank, easing in and out over the first and
    last fifth of the turn."""
    n = int(abs(a1 - a0) / step)
    rows = []
    for k in range(n + 1):
        u = k / n
        a = math.radians(a0 + (a1 - a0) * u)
        ease = min(1.0, u / 0.2, (1 - u) / 0.2)
        ease = ease * ease * (3 - 2 * ease)
        b = math.radians(bank * ease)
        inner = (center[0] + (radius - width / 2) * math.cos(a), top + 0.03,
                 center[1] + (radius - width / 2) * math.sin(a))
        outer = (center[0] + (radius + width / 2) * math.cos(a), top + 0.03 + width * math.sin(b),
                 center[1] + (radius + width / 2) * math.sin(a))
        # Left to right as the car drives: the travel direction decides which edge is left.
        tx, tz = -math.sin(a) * (1 if a1 > a0 else -1), math.cos(a) * (1 if a1 > a0 else -1)
        rx, rz = tz, -tx
        if (outer[0] - inner[0]) * rx + (outer[2] - inner[2]) * rz > 0:
            rows.append([inner, outer])
        else:
            rows.append([outer, inner])
        if k % 3 == 0:
            mid = (center[0] + radius * math.cos(a), top + 0.03 + width / 2 * math.sin(b),
                   center[1] + radius * math.sin(a))
            roads.append(rnd(mid) + [round(heading_of(tx, tz), 1)])
    strip(group, rows, "#5C6478", depth=1.0)
    # A rail along the outer edge (drawn; the bank's own wall holds nobody).


def half_pipe(group, x0, x1, zc, top, flat=14.0, radius=9.0, reach=82.0, segments=7, step=20.0):
    """A trough along +X: a flat floor and two curved walls. Left of the travel direction (+X)
    is +Z, so each row runs from the +Z lip down, across the floor and up to the -Z lip."""
    across = []
    for k in range(segments, -1, -1):
        a = math.radians(reach * k / segments)
        across.append((zc + flat / 2 + radius * math.sin(a), radius * (1 - math.cos(a))))
    for k in range(0, segments + 1):
        a = math.radians(reach * k / segments)
        across.append((zc - flat / 2 - radius * math.sin(a), radius * (1 - math.cos(a))))
    rows = []
    n = int((x1 - x0) / step)
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        rows.append([(x, top + 0.03 + y, z) for z, y in across])
    strip(group, rows, "#3FA7F0", shadow=True)
    for x in (x0, x1):
        roads.append([x - 12 if x == x0 else x + 12, top, zc, 90.0])


def build_map():
    for isl in ISLANDS:
        island(*isl)

    # Hub: a cross of roads, one to each bridge, and the kicker off the south edge.
    road("Hub", (0, 40, -100), (0, 40, 100))
    road("Hub", (-100, 40, 40), (60, 40, 40))
    road("Hub", (-70, 40, 0), (100, 40, 0))
    kicker("Hub", (0, 40, -82), 180, 18, 3.2, 14, shape="kick")
    for x, z in ((-60, -60), (60, -60), (-60, 70), (60, 70)):
        box("Hub", (x, 41.5, z), (6, 3, 6), "#2BB673", kind="solid", shadow=True)   # planters
        box("Hub", (x, 46, z), (3, 6, 3), "#1F8A57", kind="deco", shadow=True)

    # Bridges between the islands.
    bridge("BridgeNorth", (0, 40, 100), (0, 46, 300))
    bridge("BridgeEast", (100, 40, 0), (290, 52, 0))
    bridge("BridgeWest", (-100, 40, 40), (-280, 40, 40))
    bridge("BridgeRing", (-360, 40, -60), (-360, 30, -240))
    bridge("BridgeLanding", (-80, 32, -255), (-260, 30, -255))
    bridge("BridgeLedge", (170, 38, 350), (330, 52, 90), width=14.0)

    # Garden: roads to the gift corner and the east kicker over to the ledge.
    road("Garden", (0, 46, 300), (0, 46, 410))
    road("Garden", (-80, 46, 410), (70, 46, 410))
    road("Garden", (40, 46, 410), (40, 46, 450))
    kicker("Garden", (70, 46, 410), 90, 18, 3.2, 14)
    # The ledge: a landing ramp from the jump, a road to the bridge.
    kicker("Ledge", (120, 38, 410), 90, 60, 4.5, 16, shape="down", steps=10)
    road("Ledge", (170, 38, 440), (170, 38, 350))

    # Stunt yard: kickers of three sizes, a table-top, a spine and a launch to a landing.
    road("StuntYard", (290, 52, 0), (500, 52, 0))
    road("StuntYard", (330, 52, 90), (330, 52, 0))
    kicker("StuntYard", (340, 52, 45), 90, 12, 1.8, 10)
    kicker("StuntYard", (400, 52, 45), 90, 14, 3.0, 10)
    kicker("StuntYard", (460, 52, 45), 90, 16, 4.2, 10)
    kicker("StuntYard", (340, 52, -45), 90, 40, 3.5, 12, shape="table", steps=12)
    kicker("StuntYard", (405, 52, -45), 90, 12, 2.5, 10)
    kicker("StuntYard", (429, 52, -45), 270, 12, 2.5, 10)    # the spine: two kickers back to back
    kicker("StuntYard", (450, 52, -70), 0, 14, 3.0, 10)
    kicker("StuntYard", (450, 52, -30), 0, 30, 2.5, 12, shape="down", steps=8)

    # The banked ring: two straights and two banked half circles.
    road("BankRing", (-435, 40, 10), (-435, 40, 110), 14)
    road("BankRing", (-325, 40, 10), (-325, 40, 110), 14)
    banked_turn("BankRing", (-380, 110), 55, 0, 180, 40)     # north end
    banked_turn("BankRing", (-380, 10), 55, 180, 360, 40)    # south end
    road("BankRing", (-280, 40, 40), (-325, 40, 40))
    road("BankRing", (-360, 40, -60), (-360, 40, 0))

    # Half-pipe island.
    half_pipe("PipeIsland", -440, -300, -330, 30)
    road("PipeIsland", (-360, 30, -240), (-360, 30, -300))
    road("PipeIsland", (-260, 30, -255), (-290, 30, -255))
    road("PipeIsland", (-290, 30, -300), (-290, 30, -395))
    road("PipeIsland", (-290, 30, -395), (-440, 30, -395))
    road("PipeIsland", (-440, 30, -300), (-290, 30, -300))

    # Landing: the ramp the hub jump lands on, and a road to its bridge.
    kicker("Landing", (0, 32, -130), 180, 70, 5.0, 20, shape="down", steps=10)
    road("Landing", (0, 32, -200), (0, 32, -255))
    road("Landing", (0, 32, -255), (-80, 32, -255))

    # Put-back spots on every plaza too, so a car is put down near where it fell.
    for name, cx, cz, sx, sz, top, _, _ in ISLANDS:
        for fx in (-0.3, 0.3):
            for fz in (-0.3, 0.3):
                roads.append([cx + sx * fx, top, cz + sz * fz, 0.0])
    roads.append([SPAWN[0], SPAWN[1], SPAWN[2], SPAWN[3]])
    # No put-back spot near an island's edge: a car put down there could roll off again.
    kept = []
    for r in roads:
        near_edge = False
        for name, cx, cz, sx, sz, top, _, _ in ISLANDS:
            dx, dz = abs(r[0] - cx), abs(r[2] - cz)
            if dx <= sx / 2 and dz <= sz / 2 and (sx / 2 - dx < 10 or sz / 2 - dz < 10):
                near_edge = True
        if not near_edge:
            kept.append(r)
    roads[:] = kept
    return {"name": "Sky Park",
            "comment": "Written by tools/scenes/free_mode.py; edit the tool, not this file.",
            "pieces": pieces, "roads": roads}


# --- the scene -----------------------------------------------------------------------------------

def gift_template():
    return {"id": "giftbox", "name": "GiftBox", "tag": "Gift", "active": False,
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [5, 7, 5], "center": [0, 3, 0]},
                           {"type": "GiftCollector"}],
            "children": [
                {"name": "Box", "transform": {"position": [0, 1.8, 0], "scale": [2.6, 2.6, 2.6]},
                 "components": [{"type": "MeshRenderer", "shape": "box", "color": "#FF3FA4"},
                                {"type": "Rotator", "direction": [0, 1, 0], "speed": 1.5}],
                 "children": [
                     {"name": "RibbonA", "transform": {"scale": [1.04, 1.04, 0.22]},
                      "components": [{"type": "MeshRenderer", "shape": "box", "color": "#FFE94D"}]},
                     {"name": "RibbonB", "transform": {"scale": [0.22, 1.04, 1.04]},
                      "components": [{"type": "MeshRenderer", "shape": "box", "color": "#FFE94D"}]},
                     {"name": "Bow", "transform": {"position": [0, 0.62, 0], "scale": [0.5, 0.25, 0.5]},
                      "components": [{"type": "MeshRenderer", "shape": "sphere", "color": "#FFE94D"}]}]},
                # The beacon: a tall bright column seen from across the park.
                {"name": "Beacon", "transform": {"position": [0, 90, 0], "scale": [4, 180, 4]},
                 "components": [{"type": "MeshRenderer", "shape": "box", "material": "materials/beacon.json",
                                 "castShadows": False}]},
                {"name": "BeaconTop", "transform": {"position": [0, 184, 0], "scale": [14, 14, 14]},
                 "components": [{"type": "MeshRenderer", "shape": "sphere", "color": "#FF3FA4",
                                 "castShadows": False}]}]}


def build_scene():
    sx, sy, sz, sh = SPAWN
    objs = []
    objs.append({"name": "Sun", "transform": {"rotation": [50, -35, 0]},
                 "components": [{"type": "Light", "intensity": 1.0}]})
    # The levels' sea of clouds and islands, well below the park.
    objs.append({"name": "Backdrop",
                 "components": [{"type": "Backdrop", "far": "materials/backdrop.json", "clouds": "materials/clouds.json", "followTrack": False,
                                 "cloudHeight": -40, "land": "islands", "cloudTop": "#FFFFFF",
                                 "cloudBase": "#B9CDE8", "landTop": "#6CC24A", "landSide": "#A98456",
                                 "sunColor": "#FFF4D6", "seed": 5}]})
    objs.append({"name": "Map", "components": [{"type": "FreeRoamMap", "map": "maps/skypark.json",
                                                "fade": "#fade", "fogStart": 300, "fogEnd": 1400}]})
    objs.append({"name": "SpawnPoint", "transform": {"position": [sx, sy + 0.4, sz], "rotation": [0, sh, 0]}})
    objs.append({"name": "FinishCameraPos", "tag": "FinishCameraPos",
                 "transform": {"position": [sx + 20, sy + 6, sz - 12], "rotation": [12, 290, 0]}})
    objs.append({"name": "GiftSpots", "children": [
        {"id": "gift%d" % k, "name": "GiftPos%d" % (k + 1),
         "transform": {"position": [g[0], g[1], g[2]], "rotation": [0, g[3], 0]}}
        for k, g in enumerate(GIFTS)]})
    objs.append(gift_template())
    objs.append({"name": "Cars", "children": [
        {"id": "car%d" % n, "prefab": "prefabs/car%d.json" % n, "active": False,
         "transform": {"position": [sx, sy + 0.4, sz], "rotation": [0, sh, 0]},
         "components": [{"type": "Carcontroller"}, {"type": "CarColorChanger"}]} for n in range(10)]})
    objs.append({"id": "racer", "name": "Racer", "components": [{"type": "VehicleInput"}]})
    objs.append({"id": "drivecam", "name": "DrivingCamera",
                 "transform": {"position": [sx, sy + 5, sz - 9]},
                 # The cars' camera configurations sit it high and far behind: a long lens,
                 # as in the levels, keeps the car about a fifth of the screen's height.
                 # Aimed higher over the car than in the levels: an open park is looked
                 # across, and the frame's top edge no longer ends on the road a few
                 # car lengths ahead (a grey band along the top at the spawn).
                 "components": [{"type": "Camera", "fieldOfView": 29, "farClip": 2200},
                                {"type": "FollowCamera", "lookHeight": 3.5}],
                 "children": [{"name": "CoinsMover", "transform": {"position": [-2.4, 1.6, 4.0]}}]})

    fm = {"type": "freeMode",
          "vehicals": ["#car%d" % n for n in range(10)],
          # The last sky of the list is never drawn.
          "skyboxes": ["materials/sky_park.json", "materials/sky_clear.json", "materials/sky_dusk.json",
                       "materials/sky_haze.json"],
          "giftBox": "#giftbox", "giftPos": ["#gift%d" % k for k in range(3)],
          "giftApearTime": [20, 35, 50],
          "girlPanel": "#girl", "rewardPanel": "#reward", "TimerText": "#timer",
          "coins": [250, 500, 1000], "stars": [1, 2, 3], "scors": [100, 200, 500],
          "rewardText": "#rewardtext", "isgiftapear": False, "pausPanel": "#pause",
          "tildaybtn": "#tilday", "steeringbtn": "#steering", "LRbtn": "#lrbtn",
          "coinsText": "#hudcoins", "starsText": "#hudstars", "scoreText": "#hudscore"}
    objs.append({"id": "fm", "name": "FreeMode", "components": [fm]})
    # The driving music, and the effects that answer the driver (as in the level scenes).
    objs.append({"name": "BG", "components": [
        {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": True, "music": True},
        {"type": "LevelMusic"}]})
    objs.append({"name": "ClickSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"},
                                                      {"type": "ButtonSound"}]})
    objs.append(car_effects())

    def total(name, oid, color, y, icon_sprite=None):
        icon = image(color, 24) if not icon_sprite else image(color, sprite=icon_sprite)
        return {"name": name, "components": [rect((0, 1), (200, 60), (120, y)), image(NAVY + "C0", 30)],
                "children": [{"name": "Icon", "components": [rect((0, 0.5), (44, 44), (34, 0)), icon]},
                             {"id": oid, "name": "Value",
                              "components": [rect((0, 0.5), (130, 52), (125, 0)),
                                             text_comp("0", 32, align="left")]}]}

    hud = [
        # The totals, down the left edge: coins, stars, score.
        total("CoinBox", "hudcoins", GOLD, -46),
        total("StarBox", "hudstars", GOLD, -114, "star"),
        {"name": "ScoreBox", "components": [rect((0, 1), (200, 60), (120, -182)), image(NAVY + "C0", 30)],
         "children": [label("Caption", "SCORE", rect((0, 0.5), (84, 36), (52, 0)), 22, color=GOLD),
                      {"id": "hudscore", "name": "Value",
                       "components": [rect((0, 0.5), (100, 52), (146, 0)), text_comp("0", 30, align="left")]}]},
        {"name": "GiftClock", "components": [rect((0.5, 1), (240, 96), (-60, -58)), image(NAVY + "C0", 40)],
         "children": [label("Caption", "NEXT GIFT", rect((0.5, 0.5), (180, 36), (0, 20)), 26, color=GOLD, wrap=False),
                      {"id": "timer", "name": "Time",
                       "components": [rect((0.5, 0.5), (220, 44), (0, -20)), text_comp("0 : 00", 34)]}]},
        dispatch_button("Paus", "II", (-72, -62), (96, 96), (1, 1), DEEP, WHITE, caption_size=44, back=True),
        # The mode switches a row down: the unlock pop-ups come in at the top. Left of where
        # the nitro gauge reaches on the shortest screens.
        dispatch_button("Tilday", "TILT", (-244, -162), (140, 84), (1, 1), WHITE, caption_size=30, oid="tilday"),
        dispatch_button("Steering", "WHEEL", (-400, -162), (140, 84), (1, 1), WHITE, caption_size=30, oid="steering"),
        dispatch_button("LRbtn", "BUTTONS", (-244, -162), (140, 84), (1, 1), WHITE, caption_size=26, oid="lrbtn",
                        active=False),
        nitro_streaks(),
        nos_button("#FF3FA4"),
    ]
    objs.append({"name": "HUD",
                 "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 1}, stretch()],
                 "children": hud})
    # RECOVER puts the car back on the nearest road (R, gamepad Y), as after a fall.
    objs.append(driving_controls())
    # The recover and restart keys.
    objs.append({"id": "recover", "name": "Recover",
                 "components": [{"type": "Recover", "button": "#recoverbtn", "restartButton": "#restart"}]})

    panels = [
        panel("PausePanel", "pause", "PAUSED",
              [dispatch_button("Resume", "RESUME", (0, 40), (320, 100), back=True),
               dispatch_button("Restart", "RESTART", (-170, -110), (300, 96), color=WHITE, oid="restart"),
               dispatch_button("Home", "HOME", (170, -110), (300, 96), color=WHITE)]),
        panel("GirlPanel", "girl", "A GIFT APPEARED!",
              [label("Hint", "Follow the light beam and drive into the gift box",
                     rect((0.5, 0.5), (680, 90), (0, 30)), 30),
               dispatch_button("GirlOk", "LET'S GO", (0, -120), (320, 96), color=GREEN, ink=WHITE,
                               wiring=[click("girlOk", arg=None)])], (760, 420)),
        panel("RewardPanel", "reward", "GIFT!",
              [label("RewardText", "", rect((0.5, 0.5), (700, 110), (0, 30)), 34, color=GOLD, id="rewardtext"),
               dispatch_button("RewardOK", "OK", (0, -120), (300, 96),
                               wiring=[click("RewardOK", arg=None)])], (780, 420)),
    ]
    objs.append({"name": "Panels",
                 "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 3}, stretch()],
                 "children": panels})
    objs.append({"name": "Fade",
                 "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 9}, stretch()],
                 "children": [{"id": "fade", "name": "FadeImage", "active": False,
                               "components": [stretch(), image("#000000", raycast=False)]}]})
    objs.append({"name": "Scenery", "children": [
        {"name": "Balloon%d" % k, "transform": {"position": list(p), "scale": [9, 9, 9]},
         "components": [{"type": "MeshRenderer", "shape": "sphere", "color": c},
                        {"type": "Rotator", "direction": [0, 1, 0], "speed": 0.2}]}
        for k, (p, c) in enumerate([((-150, 95, 220), "#FF6B6B"), ((220, 110, -160), "#FFC83D"),
                                    ((-220, 120, -120), "#4DD0E1"), ((260, 100, 260), "#B388FF")])]})
    return {"name": "FreeMode",
            "comment": "Free roam: the sky park, the ten cars at the spawn, the gift box and its spots, "
                       "the HUD, driving controls and the pause, gift and reward panels. Written by "
                       "tools/scenes/free_mode.py.",
            "objects": objs}


if __name__ == "__main__":
    write(ROOT + "/assets/maps/skypark.json", build_map())
    write(ROOT + "/assets/scenes/free_mode.json", build_scene())
    write(ROOT + "/assets/materials/sky_park.json", {"color": "#58B6F5", "horizonColor": "#FFE3C2"})
    # The gift's beacon glows the same from every side.
    write(ROOT + "/assets/materials/beacon.json", {"color": "#FF8C1A", "unlit": True})
