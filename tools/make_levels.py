#!/usr/bin/env python3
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
    if faults:
        raise SystemExit("%s: %s" % (label, "; ".join(faults)))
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
                if any(key in p for key in ("finish", "speedEnter", "speedExit", "enabler")):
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
    return ("%-6s %-22s %5.0f m  %3d pieces  height %3.0f..%3.0f  gaps %-14s coins %3d  nos %d  cp %d  zones %d/%d  props %d"
            % (label, level["name"], length, len(doc["pieces"]), min(ys), max(ys),
               ",".join("%g" % g for g in gaps) or "-", coins, nos, count("checkpoint"),
               count("speedEnter"), count("speedExit"), props))


def main(argv):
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
