#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the thirty level tracks from the design tables at the end of this file:
assets/tracks/gt01.json .. gt15.json (GT racing) and imp01.json .. imp15.json
(impossible stunts).

    tools/make_levels.py            write all thirty
    tools/make_levels.py gt03 imp07 write only those
    tools/make_levels.py --check    write nothing; fail if a file is not what the tables make
    tools/make_levels.py --list     print each level's length, climb, gaps and pick-ups

Standard library only. The output is the track format that
game/tracks/TrackDescription.h reads. The script also lays the pieces out with
the same formulas as game/tracks/TrackGeometry.cpp, so it can refuse a level
whose road runs through itself or strays too far from the origin, and report
lengths for docs/levels.md.

A level is a dict: name, theme, width, cruise, start height, heading, and a
list of pieces made with the helpers below (S straight, U ramp up, D ramp down,
G gap, L/R turns, B beam, RISE, FALL, and the jump macros). Coins go on every
piece that has none of its own (lanes weave by the level's pattern), and
checkpoints at even spacing unless a piece asks for one; nitro canisters,
speed zones and props are placed by hand because they shape the run.
"""

import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TRACKS = os.path.join(ROOT, "assets", "tracks")

# Keep in step with TrackGeometry.cpp.
BEAM_WIDTH = 3.0
CENTRE_STEP = 2.0
LIMIT_XZ = 1500.0  # single-precision physics: stay near the origin

# --------------------------------------------------------------------------
# Pieces


def _piece(kind, extra, kw):
    p = {"type": kind}
    p.update(extra)
    for key, value in kw.items():
        name = {"cp": "checkpoint", "enter": "speedEnter", "exit": "speedExit", "rails": "barriers"}.get(key, key)
        p[name] = value
    return p


def S(length, **kw):
    return _piece("straight", {"length": length}, kw)


def U(length, height, **kw):
    return _piece("ramp_up", {"length": length, "height": height}, kw)


def D(length, height, **kw):
    return _piece("ramp_down", {"length": length, "height": height}, kw)


def G(length, drop=0):
    p = {"type": "gap", "length": length}
    if drop:
        p["drop"] = drop
    return p


def L(radius, angle=90, **kw):
    return _piece("turn_left", {"radius": radius, "angle": angle}, kw)


def R(radius, angle=90, **kw):
    return _piece("turn_right", {"radius": radius, "angle": angle}, kw)


def B(length, width=None, **kw):
    extra = {"length": length}
    if width:
        extra["width"] = width
    return _piece("beam", extra, kw)


def RISE(length, height, **kw):
    return _piece("rise", {"length": length, "height": height}, kw)


def FALL(length, height, **kw):
    return _piece("fall", {"length": length, "height": height}, kw)


def kicker(gap, height=2.5, ramp=16, land=18, drop=0, width=None):
    """A ramp, a gap and a landing ramp back down: the classic jump."""
    w = {"width": width} if width else {}
    return [U(ramp, height, **w), G(gap, drop), D(land, height, **w)]


def launch(gap, height, ramp, drop, width=None):
    """A ramp and a gap onto lower road: lands `drop` below the lip (flat landing)."""
    w = {"width": width} if width else {}
    return [U(ramp, height, **w), G(gap, drop)]


def ledge(gap, drop):
    """Drive off the edge and land lower down (no ramp)."""
    return [G(gap, drop)]


def hurdle(at, lane, speed, arm, name=None):
    """A bar turning about a post, swept across the road (HurdleMover)."""
    return {"name": name or "Hurdle", "at": at, "lane": lane, "prop": "HurdleMover", "speed": speed, "size": arm}


def blades(at, speed, radius, name=None):
    """A ring of blades spinning about the road (Rotator); the car threads its hub."""
    return {"name": name or "BladeRing", "at": at, "lane": 0, "prop": "Rotator", "speed": speed, "size": radius}


# --------------------------------------------------------------------------
# Laying out (mirrors TrackGeometry.cpp's Laid::At)


def piece_length(p):
    if p["type"] in ("turn_left", "turn_right"):
        return p["radius"] * math.radians(p.get("angle", 90))
    return p["length"]


def piece_width(p, track_width):
    if "width" in p:
        return p["width"]
    return BEAM_WIDTH if p["type"] == "beam" else track_width


def frame_at(p, start, s):
    """(x, y, z, heading) at s metres along piece p laid from `start`."""
    x0, y0, z0, h0 = start
    length = piece_length(p)
    s = max(0.0, min(s, length))
    t = s / length if length > 0 else 0.0
    kind = p["type"]
    if kind in ("turn_left", "turn_right"):
        side = -1.0 if kind == "turn_left" else 1.0
        r = p["radius"]
        rx, rz = math.cos(h0), -math.sin(h0)
        cx, cz = x0 + rx * side * r, z0 + rz * side * r
        h = h0 + side * s / r
        rx, rz = math.cos(h), -math.sin(h)
        return (cx - rx * side * r, y0, cz - rz * side * r, h)
    height = p.get("height", 0.0)
    y = 0.0
    if kind == "gap":
        y = -p.get("drop", 0.0) * t
    elif kind == "ramp_up":
        y = height * t * t
    elif kind == "ramp_down":
        y = -height + height * (1 - t) * (1 - t)
    elif kind == "rise":
        y = height * (3 * t * t - 2 * t ** 3)
    elif kind == "fall":
        y = -height * (3 * t * t - 2 * t ** 3)
    return (x0 + math.sin(h0) * s, y0 + y, z0 + math.cos(h0) * s, h0)


def lay_out(level):
    """Centre points every 2 m: (distance, x, y, z, half width, piece index, is gap)."""
    x, y, z = level["start"]
    frame = (x, y, z, math.radians(level.get("heading", 0)))
    points, distance = [], 0.0
    for i, p in enumerate(level["pieces"]):
        length = piece_length(p)
        half = piece_width(p, level["width"]) / 2
        steps = max(1, math.ceil(length / CENTRE_STEP))
        for k in range(steps):
            f = frame_at(p, frame, length * k / steps)
            points.append((distance + length * k / steps, f[0], f[1], f[2], half, i, p["type"] == "gap"))
        frame = frame_at(p, frame, length)
        distance += length
    return points, distance


def jump_targets(pieces):
    """The autopilot's speed (km/h) over each gap: 1.25 x the least that clears it."""
    out = []
    for i, p in enumerate(pieces):
        if p["type"] != "gap":
            continue
        before = pieces[i - 1]
        slope = math.atan(2 * before["height"] / before["length"]) if before["type"] == "ramp_up" else 0.0
        x = p["length"] + 3.0
        c = math.cos(slope)
        denom = 2 * c * c * (x * math.tan(slope) + p.get("drop", 0.0))
        out.append(1.25 * math.sqrt(9.81 * x * x / denom) * 3.6 if denom > 0 else float("inf"))
    return out


def check_layout(label, level):
    points, length = lay_out(level)
    faults = []
    for d, x, y, z, _, i, _ in points:
        if abs(x) > LIMIT_XZ or abs(z) > LIMIT_XZ or not 5 < y < 400:
            faults.append("piece %d reaches (%.0f, %.0f, %.0f), too far out" % (i, x, y, z))
            break
    # No road may pass through another: far apart along the line means far apart in space.
    for a in range(0, len(points), 2):
        da, xa, ya, za, ha, ia, _ = points[a]
        for b in range(a + 2, len(points), 2):
            db, xb, yb, zb, hb, ib, _ = points[b]
            if db - da < 40:
                continue
            if abs(ya - yb) < 14 and math.hypot(xa - xb, za - zb) < ha + hb + 4:
                faults.append("piece %d runs into piece %d near (%.0f, %.0f, %.0f)" % (ib, ia, xb, yb, zb))
                break
        if len(faults) > 3:
            break
    # A kicker bends the road up under the car: keep the push on the suspension
    # at jump speed below about 1.8 g, or lower cars scrape and lose the jump.
    pieces = level["pieces"]
    for i, speed in zip([i for i, p in enumerate(pieces) if p["type"] == "gap"], jump_targets(pieces)):
        ramp = pieces[i - 1]
        if ramp["type"] == "ramp_up":
            bend = ramp["length"] ** 2 / (2 * ramp["height"])
            if (speed / 3.6) ** 2 / bend > 18.0:
                faults.append("piece %d: the kicker is too sharp for %.0f km/h (lengthen it)" % (i - 1, speed))
    # A red stripe leaves the car crawling until the nitro button is used:
    # the button must be on screen by then, so a canister comes first.
    seen_nos = False
    for i, p in enumerate(pieces):
        nos = p.get("nos", [])
        nos = nos if isinstance(nos, list) else [nos]
        if "speedExit" in p and not (seen_nos or any(n < p["speedExit"] for n in nos)):
            faults.append("piece %d: a speed-zone exit before any nitro canister" % i)
        seen_nos = seen_nos or bool(nos)
    if faults:
        raise SystemExit("%s: %s" % (label, "; ".join(faults[:3])))
    return points, length


# --------------------------------------------------------------------------
# Decorating: coins and checkpoints where the design leaves them out

COIN_PIECES = ("straight", "turn_left", "turn_right", "beam", "rise", "fall")


def decorate(level):
    pieces = [dict(p) for p in level["pieces"]]
    lanes = level.get("lanes", [0.0])
    spacing = level.get("coinSpacing", 8.0)
    n = 0
    for i, p in enumerate(pieces):
        if p["type"] not in COIN_PIECES or "coins" in p or p.pop("nocoins", False):
            continue
        if i + 1 < len(pieces) and pieces[i + 1]["type"] == "gap" and p["type"] != "straight":
            continue
        length = piece_length(p)
        count = max(3, min(8, int(round(length / spacing))))
        narrow = piece_width(p, level["width"]) < 5
        lane = 0.0 if narrow else lanes[n % len(lanes)]
        p["coins"] = {"count": count, "from": 0.2, "to": 0.8, "lane": lane} if lane else \
            {"count": count, "from": 0.2, "to": 0.8}
        n += 1

    # Props are numbered through the level, so each has a name of its own.
    count = {}
    for p in pieces:
        if "obstacles" in p:
            p["obstacles"] = [dict(o) for o in p["obstacles"]]
            for o in p["obstacles"]:
                count[o["name"]] = count.get(o["name"], 0) + 1
                o["name"] += str(count[o["name"]])

    if not any("checkpoint" in p for p in pieces):
        _, length = lay_out(dict(level, pieces=pieces))
        wanted = level.get("checkpoints", 2)
        starts, s = [], 0.0
        for p in pieces:
            starts.append(s)
            s += piece_length(p)
        used = set()
        for k in range(1, wanted + 1):
            goal = length * k / (wanted + 1)
            best = None
            for i, p in enumerate(pieces[1:-1], start=1):
                if p["type"] not in ("straight", "beam", "rise", "fall") or i in used:
                    continue
                if any(key in p for key in ("finish", "speedEnter", "speedExit", "enabler", "obstacles")):
                    continue
                mid = starts[i] + piece_length(p) / 2
                if best is None or abs(mid - goal) < abs(starts[best] + piece_length(pieces[best]) / 2 - goal):
                    best = i
            if best is not None:
                used.add(best)
                pieces[best]["checkpoint"] = 0.5
    return pieces


def track_document(label, level):
    pieces = decorate(level)
    doc = {
        "comment": "%s. Written by tools/make_levels.py; change the table there, not this file." % level["theme"],
        "name": level["name"],
        "width": level["width"],
        "start": list(level["start"]),
        "heading": level.get("heading", 0),
        "cruise": level["cruise"],
        "pieces": pieces,
    }
    check_layout(label, dict(level, pieces=pieces))
    return doc


def render(doc):
    """One piece per line, so a diff of a retuned level stays readable."""
    head = {k: v for k, v in doc.items() if k != "pieces"}
    lines = ["{"]
    for key, value in head.items():
        lines.append("  %s: %s," % (json.dumps(key), json.dumps(value)))
    lines.append('  "pieces": [')
    body = ["    " + json.dumps(p) for p in doc["pieces"]]
    lines.append(",\n".join(body))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def summary(label, level, doc):
    points, length = lay_out(dict(level, pieces=doc["pieces"]))
    ys = [p[2] for p in points]
    gaps = [p["length"] for p in doc["pieces"] if p["type"] == "gap"]
    count = lambda key: sum(1 for p in doc["pieces"] if key in p)
    coins = sum(sum(r["count"] for r in (p["coins"] if isinstance(p["coins"], list) else [p["coins"]]))
                for p in doc["pieces"] if "coins" in p)
    nos = sum(len(p["nos"]) if isinstance(p["nos"], list) else 1 for p in doc["pieces"] if "nos" in p)
    props = sum(len(p.get("obstacles", [])) for p in doc["pieces"])
    jumps = jump_targets(doc["pieces"])
    to_finish = 0.0
    for p in doc["pieces"]:
        if "finish" in p:
            to_finish += p["finish"] * piece_length(p)
            break
        to_finish += piece_length(p)
    return ("%-6s %-20s %4.0f m to the finish %3d pieces  y %3.0f..%3.0f  gaps %-16s (fastest %3.0f km/h)"
            "  coins %3d  nos %d  cp %d  zones %d/%d  props %d"
            % (label, level["name"], to_finish, len(doc["pieces"]), min(ys), max(ys),
               ",".join("%g" % g for g in gaps) or "-", max(jumps, default=0), coins, nos, count("checkpoint"),
               count("speedEnter"), count("speedExit"), props))


def main(argv):
    if argv[:1] == ["--path"]:
        # Where each piece of one level starts: for laying out crossings by hand.
        level = LEVELS[argv[1]]
        x, y, z = level["start"]
        frame = (x, y, z, math.radians(level.get("heading", 0)))
        for i, p in enumerate(level["pieces"]):
            print("%3d %-10s at (%6.0f, %4.0f, %6.0f) heading %4.0f" % (i, p["type"], frame[0], frame[1], frame[2],
                                                                      math.degrees(frame[3]) % 360))
            frame = frame_at(p, frame, piece_length(p))
        return
    check = "--check" in argv
    listing = "--list" in argv
    only = [a for a in argv if not a.startswith("--")]
    unknown = [a for a in only if a not in LEVELS]
    if unknown:
        raise SystemExit("unknown level(s): %s (gt01..gt15, imp01..imp15)" % ", ".join(unknown))
    stale = []
    for label, level in LEVELS.items():
        if only and label not in only:
            continue
        doc = track_document(label, level)
        text = render(doc)
        path = os.path.join(TRACKS, label + ".json")
        if listing:
            print(summary(label, level, doc))
        if check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    stale.append(label)
        elif not listing:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        raise SystemExit("out of date (run tools/make_levels.py): " + ", ".join(stale))


# --------------------------------------------------------------------------
# The levels

LEVELS = {}


def FIN(length=140, at=0.15, **kw):
    """The finish gate near the start of a long run-out with rails."""
    return S(length, finish=at, rails=True, **kw)


def zone(fall, drop, gap, kick=3.0, ramp=16, land=20, exit_at=0.35, width=None, run=50):
    """A speed zone: enter at the top of a long fall, jump at the bottom, exit
    after the landing, with a canister just past the exit for the player."""
    w = {"width": width} if width else {}
    return [S(30, enter=0.5, **w), FALL(fall, drop, **w), S(24, **w)] + kicker(gap, kick, ramp, land, width=width) + \
        [S(run, exit=exit_at, nos=0.75, **w)]


def level(label, name, theme, width, cruise, pieces, **opts):
    LEVELS[label] = dict(name=name, theme=theme, width=width, cruise=cruise, pieces=pieces,
                         start=opts.pop("start", (0, 40, 0)), **opts)


# GT racing: wide raised roads, ramps, gaps and speed zones. Lanes weave the
# coins across the road; later levels narrow the road and tighten the turns.
GT_LANES = [0.0, 0.45, -0.45, 0.0, -0.3, 0.3]

level("gt01", "Sunrise Causeway", "A wide causeway with one sweeping bend and a first hop", 14, 150, [
    S(80, rails=True, nos=0.6), R(70, 90, rails=True), S(80),
    *kicker(8, 2.0, 16, 18), S(50), FIN()], lanes=GT_LANES)

level("gt02", "Harbour Bends", "Two bends either way, a kicker and a gentle climb", 13, 150, [
    S(60, rails=True, nos=0.5), L(55, 60, rails=True), S(40), R(50, 90, rails=True), S(30),
    *kicker(10, 2.5, 16, 18), S(40), RISE(50, 5), S(25), FIN()], lanes=GT_LANES)

level("gt03", "Skyline Sprint", "The first speed zone: a long drop into a jump, the exit and a canister", 13, 160, [
    S(60, rails=True, nos=0.5), L(60, 70, rails=True), *zone(100, 10, 14, 2.5),
    R(55, 70, rails=True), S(30), FIN()], lanes=GT_LANES)

level("gt04", "Twin Towers", "S-bends between two towers, a climb, a drop off a ledge and a fall", 12, 150, [
    S(40, rails=True, nos=0.6), R(45, 75, rails=True), L(45, 75, rails=True), S(30),
    RISE(50, 8), S(20), *ledge(8, 4), S(20), FALL(40, 4), L(50, 60, rails=True), S(20),
    *kicker(12, 2.5, 16, 18), S(20), FIN()], lanes=GT_LANES)

level("gt05", "Canyon Hairpin", "A narrower road with a hairpin and a longer jump", 11, 150, [
    S(60, rails=True, nos=0.3), R(50, 60, rails=True), S(30), *kicker(14, 3.0, 16, 20), S(30),
    L(32, 180, rails=True), S(40), RISE(50, 6), S(25, nos=0.5), FALL(50, 6), S(20, enter=0.3), FIN(exit=0.05)],
    lanes=GT_LANES)

level("gt06", "Overpass", "A loop that climbs and crosses high over its own start", 12, 150, [
    S(50, rails=True, nos=0.5), R(35, 90, rails=True), RISE(80, 16), R(35, 90, rails=True),
    R(35, 90, rails=True), S(140, rails=True), FALL(80, 16),
    *kicker(12, 2.5, 16, 18), S(20), FIN()], lanes=GT_LANES)

level("gt07", "Speed Valley", "A deep valley run in a speed zone with a long jump at the bottom", 12, 160, [
    S(60, rails=True, nos=0.6), R(55, 90, rails=True), S(30), *zone(130, 14, 20, 3.0),
    L(45, 90, rails=True), S(30), *kicker(10, 2.5), S(45), FIN(nos=0.05)], lanes=GT_LANES)

level("gt08", "Chicane City", "Quick alternating bends and two jumps between them", 11, 150, [
    S(50, rails=True, nos=0.5), L(30, 45, rails=True), R(30, 90, rails=True), L(30, 45, rails=True), S(30),
    *kicker(14, 3.0, 16, 20), S(20), R(32, 45, rails=True), L(32, 90, rails=True), R(32, 45, rails=True),
    S(30), *kicker(16, 3.0, 16, 20), S(20), L(40, 60, rails=True), S(20), FIN()], lanes=GT_LANES)

level("gt09", "Cliffhanger", "A long climb to a cliff, a launch off the edge and a road far below", 11, 150, [
    S(50, rails=True, nos=0.5), RISE(70, 14), S(20), R(45, 90, rails=True), S(30), RISE(50, 8), S(20),
    *launch(18, 3.0, 16, 12), S(20), L(40, 90, rails=True), S(20, enter=0.5), FALL(50, 8), S(20),
    *kicker(12, 2.5), FIN(exit=0.05)], lanes=GT_LANES, checkpoints=3)

level("gt10", "Double Dip", "Two valleys, back-to-back jumps and a speed zone on the second drop", 11, 160, [
    S(50, rails=True, nos=0.5), FALL(50, 8), RISE(50, 8), S(30), *kicker(14, 3.0, 16, 18),
    *kicker(14, 3.0, 16, 18), S(20), L(45, 120, rails=True), S(20, nos=0.5), *zone(90, 10, 16, 3.0),
    FIN()], lanes=GT_LANES, checkpoints=3)

level("gt11", "Spiral Tower", "A climbing spiral of bends around a tower and a fast way back down", 11, 150, [
    S(40, rails=True, nos=0.5), L(35, 90, rails=True), RISE(30, 7), L(35, 90, rails=True), RISE(30, 7),
    L(35, 90, rails=True), RISE(30, 7), L(35, 90, rails=True), S(20), *kicker(16, 3.0, 16, 20), S(20),
    FALL(80, 21), S(20), FIN()], lanes=GT_LANES, checkpoints=3)

level("gt12", "Stormfront", "A narrow, twisting road with tight bends and longer gaps", 10, 150, [
    S(50, rails=True, nos=0.5), R(28, 90, rails=True), S(20), L(28, 90, rails=True), S(30),
    *kicker(18, 3.5, 16, 20), S(20), R(30, 120, rails=True), S(20), *kicker(16, 3.0, 16, 20), S(20),
    L(28, 90, rails=True), S(30, nos=0.4), *launch(16, 3.0, 16, 8), S(30, enter=0.3), FIN(exit=0.05)],
    lanes=GT_LANES, checkpoints=3)

level("gt13", "Grand Prix", "A fast circuit with two speed zones, a hairpin and three jumps", 11, 160, [
    S(50, rails=True, nos=0.5), *zone(70, 9, 16, 3.0, run=40), L(40, 60, rails=True), S(20),
    *kicker(14, 3.0), S(20), R(30, 180, rails=True), S(20, nos=0.5), *zone(60, 8, 18, 3.0),
    FIN()], lanes=GT_LANES, checkpoints=3)

level("gt14", "Thunder Road", "A narrow high road with big drops between its levels and four jumps", 10, 150, [
    S(50, rails=True, nos=0.5), RISE(60, 18), S(20), *launch(20, 3.0, 16, 10), S(30), R(35, 90, rails=True),
    S(20), *kicker(18, 3.5, 16, 20), S(20), L(32, 90, rails=True), S(20, nos=0.5), *launch(18, 3.0, 16, 10),
    S(30), R(35, 60, rails=True), S(20), *kicker(16, 3.0), S(20, enter=0.3), FIN(exit=0.05)], lanes=GT_LANES,
    checkpoints=3)

level("gt15", "Skyramp Summit", "The finale: a climb to the summit, a speed zone down, every kind of jump", 10, 160, [
    S(50, rails=True, nos=0.5), R(35, 60, rails=True), RISE(60, 16), L(30, 180, rails=True),
    S(20), *kicker(18, 3.5, 16, 20), *zone(70, 12, 20, 3.5), R(32, 90, rails=True), S(20),
    *launch(18, 3.0, 16, 10), S(20), FIN()], lanes=GT_LANES, checkpoints=3)


# Impossible stunts: narrow beams high up, big gaps, and the moving props
# (sweeping hurdles and blade rings) on the wider platforms between beams.

level("imp01", "First Steps", "Wide platforms joined by short beams and one hop", 8, 110, [
    S(80, nos=0.5), B(40, 3.6), S(30), *kicker(10, 2.5, 16, 18), S(40), B(50, 3.6), S(40), FIN()])

level("imp02", "Tightrope", "Longer beams and the first bend out on a beam", 8, 110, [
    S(60, nos=0.5), B(50, 3.4), S(25), R(40, 90, width=4), S(25), B(50, 3.4), S(25),
    *kicker(12, 2.5, 16, 18), S(25), FIN()])

level("imp03", "Sweeper Alley", "A platform guarded by sweeping hurdles, then beams", 10, 110, [
    S(60, nos=0.5), S(60, obstacles=[hurdle(0.3, 1, 2.0, 4.4), hurdle(0.7, -1, -2.0, 4.4)]), B(50, 3.3),
    S(30), L(40, 90, width=5), S(25), *kicker(12, 2.5, 16, 18), S(30),
    S(50, obstacles=[hurdle(0.5, 1, 2.5, 4.4)]), FIN()])

level("imp04", "Leap of Faith", "A steep kicker over a wide gap onto a lower road", 8, 110, [
    S(70, nos=0.4), B(60, 3.2), S(30), *launch(22, 4.5, 18, 6, width=8),
    S(40, obstacles=[hurdle(0.6, 1, 2.5, 2.8)]), R(40, 90, width=5), S(25), B(60, 3.2), S(25), FIN()])

level("imp05", "The Drill", "Spinning blade rings over the road and narrow beams between them", 6, 110, [
    S(60, nos=0.5), S(50, obstacles=[blades(0.5, 2.0, 5.0)]), B(60, 3.2),
    S(30, obstacles=[blades(0.5, -2.5, 5.0)]), L(40, 90, width=5), S(25), *kicker(14, 3.0, 16, 20), S(30),
    B(40, 3.1), S(20), S(40, obstacles=[blades(0.5, 3.0, 5.0)]), FIN()])

level("imp06", "Zig Zag", "Beams that bend left and right with no rails", 6, 110, [
    S(60, nos=0.5), B(40, 3.2), L(35, 60, width=3.6), B(30, 3.2), R(35, 120, width=3.6), B(30, 3.2),
    L(35, 60, width=3.6), B(30, 3.2), S(30, obstacles=[blades(0.5, 2.5, 5.0)]),
    *kicker(14, 3.0, 16, 20), S(30), FIN()])

level("imp07", "Skydive", "Launches off high platforms onto roads far below, hurdles at each landing", 10, 110, [
    S(50, nos=0.5), RISE(50, 14), S(20), *launch(20, 3.5, 16, 10), S(40, obstacles=[hurdle(0.6, 1, 2.5, 4.4)]),
    R(40, 90, width=8), S(20), RISE(40, 8), B(30, 3.2), S(20), *launch(20, 3.5, 16, 10),
    S(40, obstacles=[hurdle(0.5, -1, -2.5, 4.4)]), FIN()], checkpoints=3)

level("imp08", "Gauntlet", "A run of blade rings and sweepers on a narrow road", 8, 110, [
    S(60, nos=0.5), S(40, obstacles=[blades(0.5, 2.5, 5.5)]), S(40, obstacles=[hurdle(0.5, 1, 3.0, 2.8)]),
    S(40, obstacles=[blades(0.5, -3.0, 5.5)]), B(60, 3.0), S(25), R(35, 90, width=6), S(30),
    *kicker(16, 3.0, 16, 20), S(30, obstacles=[hurdle(0.5, -1, -3.0, 2.8)]),
    L(35, 90, width=6), B(40, 3.0), S(40, obstacles=[blades(0.5, 3.0, 5.5)]), FIN()], checkpoints=3)

level("imp09", "Stairway", "A stair of short beams climbing into the sky, gaps between the steps", 8, 110, [
    S(60, nos=0.5), RISE(40, 6, width=4), B(40, 3.2), *kicker(12, 3.0, 16, 18, width=6), B(40, 3.2),
    RISE(40, 6, width=4), B(40, 3.2), S(25, obstacles=[blades(0.5, 2.0, 5.0)]), L(40, 90, width=5), S(25),
    *launch(18, 3.5, 16, 10), B(50, 3.0), S(25), FIN()], checkpoints=3)

level("imp10", "Needle", "One very long thin beam, then a speed zone down a narrow descent", 7, 110, [
    S(60, nos=0.5), B(120, 2.8), S(30, obstacles=[blades(0.5, -2.5, 5.0)]), R(40, 90, width=5),
    S(30, nos=0.5), *zone(100, 10, 16, 3.0, width=6), B(60, 2.9), S(25), FIN()], checkpoints=3)

level("imp11", "Windmills", "Blade rings and sweepers around bending beams", 8, 110, [
    S(60, nos=0.5), S(40, obstacles=[blades(0.5, 3.0, 5.5)]), B(50, 3.0), L(35, 90, width=3.6), B(40, 3.0),
    S(50, obstacles=[hurdle(0.3, 1, 3.0, 2.8), hurdle(0.7, -1, -3.0, 2.8)]), R(35, 90, width=3.6),
    B(40, 3.0), S(30), *kicker(16, 3.0, 16, 20), S(40, obstacles=[blades(0.5, -3.5, 5.5)]),
    R(35, 90, width=3.6), B(30, 3.0), S(30, obstacles=[hurdle(0.5, 1, 3.0, 2.8)]), FIN()], checkpoints=3)

level("imp12", "Free Fall", "A speed zone down a long drop into the biggest gap so far", 8, 120, [
    S(60, nos=0.5), B(60, 3.0), S(30, obstacles=[blades(0.5, 3.0, 5.5)]), L(40, 90, width=6), S(30, nos=0.5),
    S(30, enter=0.5), FALL(120, 16), S(30), *launch(30, 4.5, 18, 4), S(50, exit=0.35, nos=0.75),
    R(35, 90, width=5), B(60, 2.9), S(25), L(40, 60, width=5), S(15), FIN()], checkpoints=3)

level("imp13", "Spider Web", "Beams that climb in a loop and jump back over the start", 7, 110, [
    S(50, nos=0.5), B(40, 3.0), R(40, 90, width=3.6), RISE(50, 16, width=4), R(40, 90, width=3.6),
    B(30, 3.0), R(40, 90, width=3.6), B(30, 3.0), S(25, obstacles=[blades(0.5, -3.0, 5.0)]),
    *kicker(16, 3.0, 16, 20), S(25), R(40, 90, width=3.6), FALL(50, 10, width=4), B(30, 2.9), S(15), FIN()],
    checkpoints=3)

level("imp14", "Razor", "The thinnest beams, sweepers at every platform and big gaps", 9, 110, [
    S(60, nos=0.5), B(60, 2.7), S(40, obstacles=[hurdle(0.5, 1, 3.5, 3.6)]), *launch(24, 4.5, 18, 6),
    S(30), B(60, 2.7), S(40, obstacles=[hurdle(0.5, -1, -3.5, 3.6)]), L(35, 90, width=5), S(30),
    *kicker(18, 3.5, 16, 20), B(50, 2.7), S(40, obstacles=[blades(0.5, 3.5, 5.5)]), R(35, 90, width=5),
    S(25), B(40, 2.7), S(30, obstacles=[hurdle(0.5, 1, 3.5, 3.6)]), FIN()], checkpoints=3)

level("imp15", "Impossible", "The finale: every trick at once, the longest gap and the thinnest beam", 8, 120, [
    S(60, nos=0.5), B(50, 2.6), S(40, obstacles=[blades(0.5, 3.5, 5.5)]), R(35, 90, width=5), S(30),
    S(30, enter=0.5), FALL(110, 16), S(30), *launch(32, 4.5, 18, 4), S(50, exit=0.35, nos=0.75),
    S(40, obstacles=[hurdle(0.3, 1, 3.5, 3.6), hurdle(0.7, -1, -3.5, 3.6)]), B(50, 2.6), S(25),
    L(35, 90, width=5), S(25), *kicker(18, 3.5, 16, 20), S(40, obstacles=[blades(0.5, -4.0, 5.5)]),
    FIN()], checkpoints=3)


if __name__ == "__main__":
    main(sys.argv[1:])
