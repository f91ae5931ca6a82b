# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the menu sprites (select / buy button faces, lock, star and its empty outline) and the game's icon as PNGs.
import math
import os
import struct
import sys
import zlib

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")
ICONS = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist", "icons")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)  # the hicolor theme's; 256 is assets/sprites/icon.png
SS = 4  # supersamples per axis

FONT = {  # 5x7 cells, rows top to bottom
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    " ": ["00000"] * 7,
}


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def bounded(inside, x0, y0, x1, y1):
    """Marks a shape with a box it lies within, so render() skips pixels outside it."""
    inside.box = (x0, y0, x1, y1)
    return inside


def render(w, h, layers, ss=SS):
    """layers: list of (inside(x, y) -> bool, (r, g, b, a)); painted in order; ss samples per axis."""
    px = [0] * (w * h * 4)
    for y in range(h):
        for x in range(w):
            r = g = b = a = 0.0
            for inside, col in layers:
                box = getattr(inside, "box", None)
                if box and (x + 1 < box[0] or x > box[2] or y + 1 < box[1] or y > box[3]):
                    continue
                covers = getattr(inside, "covers", None)
                cov = ss * ss if covers and covers(x, y) else 0
                for sy in range(ss if not cov else 0):
                    for sx in range(ss):
                        if inside(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss):
                            cov += 1
                if not cov:
                    continue
                ca = col[3] / 255.0 * cov / (ss * ss)
                # "over" compositing, straight alpha
                na = ca + a * (1 - ca)
                if na > 0:
                    r = (col[0] * ca + r * a * (1 - ca)) / na
                    g = (col[1] * ca + g * a * (1 - ca)) / na
                    b = (col[2] * ca + b * a * (1 - ca)) / na
                a = na
            i = (y * w + x) * 4
            px[i:i + 4] = [int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)]
    return px


def rrect(x0, y0, x1, y1, rad):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + rad), x1 - rad)
        cy = min(max(y, y0 + rad), y1 - rad)
        return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad

    def covers(x, y):  # the whole pixel (x, y)-(x+1, y+1) lies inside, away from the corners
        return ((x0 + rad <= x and x + 1 <= x1 - rad and y0 <= y and y + 1 <= y1)
                or (x0 <= x and x + 1 <= x1 and y0 + rad <= y and y + 1 <= y1 - rad))
    inside.covers = covers
    return bounded(inside, x0, y0, x1, y1)


def circle(cx, cy, rad):
    return bounded(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad,
                   cx - rad, cy - rad, cx + rad, cy + rad)


def ring(cx, cy, r0, r1, below):
    return bounded(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1 and y <= below,
                   cx - r1, cy - r1, cx + r1, min(cy + r1, below))


def polygon(pts):
    def inside(x, y):
        c = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return bounded(inside, min(xs), min(ys), max(xs), max(ys))


def union(*fs):
    return lambda x, y: any(f(x, y) for f in fs)


def word(text, x0, y0, cell, grow=0.0):
    """The word as rounded cells of the 5x7 font, starting at (x0, y0), top left."""
    on = set()
    for k, ch in enumerate(text):
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    on.add((k * 6 + col, row))
    reach = int(math.ceil(grow / cell)) if cell else 0

    def inside(x, y):
        # Only the cells near (x, y) can hold it: look them up on the grid.
        gx, gy = int(math.floor((x - x0) / cell)), int(math.floor((y - y0) / cell))
        for i in range(gx - reach, gx + reach + 1):
            for j in range(gy - reach, gy + reach + 1):
                if (i, j) in on:
                    cx, cy = x0 + i * cell, y0 + j * cell
                    if cx - grow <= x <= cx + cell + grow and cy - grow <= y <= cy + cell + grow:
                        return True
        return False
    if not on:
        return bounded(inside, 0, 0, -1, -1)
    return bounded(inside, x0 + min(i for i, _ in on) * cell - grow, y0 + min(j for _, j in on) * cell - grow,
                   x0 + (max(i for i, _ in on) + 1) * cell + grow, y0 + (max(j for _, j in on) + 1) * cell + grow)


def button_face(path, top, bottom, icon):
    """A button's face with no word on it: the game writes the caption over it, in the player's language."""
    w, h = 512, 148
    body = rrect(2, 2, w - 2, h - 2, 40)
    upper = bounded(lambda x, y: body(x, y) and y < h * 0.5, 2, 2, w - 2, h * 0.5)
    upper.covers = lambda x, y: body.covers(x, y) and y + 1 <= h * 0.5
    layers = [(body, bottom), (upper, top)]
    if icon:
        cx, cy = 84, h / 2
        layers += [(circle(cx, cy, 34), (27, 58, 107, 255)), (circle(cx, cy, 30), (255, 200, 61, 255)),
                   (rrect(cx - 6, cy - 18, cx + 6, cy + 18, 4), (27, 58, 107, 255))]
    png(path, w, h, render(w, h, layers))


def lock(path):
    s = 128
    navy, white = (27, 58, 107, 255), (255, 255, 255, 255)
    layers = [
        (ring(64, 52, 20, 36, 60), navy), (ring(64, 52, 24, 32, 60), white),
        (rrect(20, 52, 108, 122, 16), navy), (rrect(25, 57, 103, 117, 12), white),
        (union(circle(64, 80, 10), rrect(59, 80, 69, 102, 4)), navy),
    ]
    png(path, s, s, render(s, s, layers))


def star_points(rad_out, rad_in):
    out = []
    for k in range(10):
        ang = -math.pi / 2 + k * math.pi / 5
        rad = rad_out if k % 2 == 0 else rad_in
        out.append((64 + rad * math.cos(ang), 68 + rad * math.sin(ang)))
    return out


def star(path):
    s = 128
    layers = [(polygon(star_points(62, 27)), (120, 80, 10, 255)),
              (polygon(star_points(54, 22)), (255, 255, 255, 255))]
    png(path, s, s, render(s, s, layers))


def star_empty(path):
    """A star not earned: the outline of the star's shape, so earned and not differ by shape, not colour."""
    s = 128
    outer, inner = polygon(star_points(62, 27)), polygon(star_points(44, 18))
    layers = [(bounded(lambda x, y: outer(x, y) and not inner(x, y), *outer.box), (255, 255, 255, 255))]
    png(path, s, s, render(s, s, layers))


# The game's icon as data: each layer a shape (in a 256-pixel square), a colour, whether it is cut
# to the rounded tile, and a box it lies within (only to skip pixels). The same layers make the
# PNG at every size and the scalable SVG.
NAVY_I, WHITE_I = (27, 58, 107, 255), (255, 255, 255, 255)


def icon_layers():
    """A car leaping off a raised ramp into the sky."""
    car = lambda shape: ("turn", shape, 182, 98, -16)
    body = ("union", [("rrect", -52, -6, 52, 18, 9), ("poly", [(-30, -6), (-16, -28), (18, -28), (36, -6)])])
    outline = ("union", [("rrect", -55, -9, 55, 21, 12), ("poly", [(-34, -9), (-19, -32), (21, -32), (41, -9)])])
    car_box = (110, 30, 252, 160)
    layers = [
        (("rrect", 4, 4, 252, 252, 52), (86, 170, 240, 255), False, None),
        (("rect", 0, 0, 256, 150), (126, 196, 255, 255), True, None),
        (("rect", 0, 0, 256, 80), (168, 218, 255, 255), True, None),
        (("union", [("circle", 62, 70, 22), ("circle", 90, 60, 28), ("circle", 118, 72, 20),
                    ("rrect", 46, 70, 132, 92, 11)]), WHITE_I, False, (40, 32, 150, 110)),
        (("poly", [(4, 252), (4, 214), (150, 168), (158, 176), (158, 252)]), NAVY_I, True, (4, 150, 162, 252)),
        (("poly", [(4, 206), (152, 160), (160, 170), (4, 222)]), (255, 184, 40, 255), True, (4, 150, 162, 252)),
        (("poly", [(20, 236), (150, 196), (150, 206), (20, 246)]), (255, 216, 110, 255), True, None),
    ]
    for k, (y0, x1) in enumerate(((132, 118), (148, 110), (164, 124))):  # speed lines
        layers.append((("rrect", 72 - 10 * k, y0 - 10 - 6 * k, x1 - 4 * k, y0 - 4 - 6 * k, 3), WHITE_I, True, None))
    glass = (200, 236, 255, 255)
    hub = (200, 206, 216, 255)
    for shape, colour in ((outline, NAVY_I), (body, (232, 52, 60, 255)),
                          (("poly", [(-24, -8), (-13, -23), (0, -23), (0, -8)]), glass),
                          (("poly", [(5, -8), (5, -23), (15, -23), (28, -8)]), glass),
                          (("circle", -30, 20, 16), NAVY_I), (("circle", 30, 20, 16), NAVY_I),
                          (("circle", -30, 20, 7), hub), (("circle", 30, 20, 7), hub)):
        layers.append((car(shape), colour, False, car_box))
    return layers


def inside_of(shape):
    """The shape as an inside(x, y) test, with the render's shortcuts where they are exact."""
    kind = shape[0]
    if kind == "rrect":
        return rrect(*shape[1:])
    if kind == "circle":
        return circle(*shape[1:])
    if kind == "poly":
        return polygon(shape[1])
    if kind == "rect":
        x0, y0, x1, y1 = shape[1:]
        inside = bounded(lambda x, y: x0 <= x < x1 and y0 <= y < y1, x0, y0, x1, y1)
        inside.covers = lambda x, y: x0 <= x and x + 1 <= x1 and y0 <= y and y + 1 <= y1
        return inside
    if kind == "union":
        return union(*[inside_of(s) for s in shape[1]])
    if kind == "turn":
        f, cx, cy, deg = inside_of(shape[1]), shape[2], shape[3], shape[4]
        c, sn = math.cos(math.radians(deg)), math.sin(math.radians(deg))
        return lambda x, y: f((x - cx) * c + (y - cy) * sn, -(x - cx) * sn + (y - cy) * c)
    raise ValueError(kind)


def icon_layer(shape, clipped, box, tile, k):
    """One layer's inside test at scale k (pixels per icon unit), cut to the tile when asked."""
    f = inside_of(shape)
    covers = getattr(f, "covers", None)
    box = box or getattr(f, "box", None)
    test = (lambda x, y: tile(x, y) and f(x, y)) if clipped else f
    scaled = test if k == 1.0 else (lambda x, y: test(x / k, y / k))
    g = lambda x, y: scaled(x, y)  # a test of its own, to carry this layer's box and covers
    if box:
        bounded(g, *(v * k for v in box))
    if covers and k == 1.0:  # whole pixels inside: only at the size the shapes are given in
        g.covers = (lambda x, y: tile.covers(x, y) and covers(x, y)) if clipped else covers
    return g


def icon(path, size=256, ss=SS):
    """The icon drawn `size` pixels square."""
    k = size / 256.0
    tile = inside_of(icon_layers()[0][0])
    layers = [(icon_layer(shape, clipped, box, tile, k), colour)
              for shape, colour, clipped, box in icon_layers()]
    png(path, size, size, render(size, size, layers, ss))


def icon_svg(path):
    """The icon as a scalable picture, from the same layers: one path per layer, so the parts of
    a union meet without a seam."""
    def subpaths(shape):
        kind = shape[0]
        if kind == "rrect":
            x0, y0, x1, y1, r = shape[1:]
            return ("M%g,%g H%g A%g,%g 0 0 1 %g,%g V%g A%g,%g 0 0 1 %g,%g H%g A%g,%g 0 0 1 %g,%g V%g "
                    "A%g,%g 0 0 1 %g,%gZ" % (x0 + r, y0, x1 - r, r, r, x1, y0 + r, y1 - r, r, r, x1 - r, y1,
                                             x0 + r, r, r, x0, y1 - r, y0 + r, r, r, x0 + r, y0))
        if kind == "rect":
            x0, y0, x1, y1 = shape[1:]
            return "M%g,%g H%g V%g H%gZ" % (x0, y0, x1, y1, x0)
        if kind == "circle":
            cx, cy, r = shape[1:]
            return "M%g,%g A%g,%g 0 1 1 %g,%g A%g,%g 0 1 1 %g,%gZ" % (cx - r, cy, r, r, cx + r, cy, r, r, cx - r, cy)
        if kind == "poly":
            return "M" + " L".join("%g,%g" % p for p in shape[1]) + "Z"
        if kind == "union":
            return " ".join(subpaths(s) for s in shape[1])
        raise ValueError(kind)

    def element(shape, attributes=""):
        if shape[0] == "turn":
            attributes += ' transform="translate(%g %g) rotate(%g)"' % shape[2:5]
            shape = shape[1]
        return '<path d="%s"%s/>' % (subpaths(shape), attributes)

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '<clipPath id="tile">%s</clipPath>' % element(icon_layers()[0][0])]
    for shape, colour, clipped, _ in icon_layers():
        fill = ' fill="#%02X%02X%02X"' % colour[:3]
        out.append(element(shape, fill + (' clip-path="url(#tile)"' if clipped else "")))
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# --- promotion pictures -----------------------------------------------------------
NAVY = (27, 58, 107, 255)
WHITE = (255, 255, 255, 255)
GOLD_C = (255, 200, 61, 255)

# Seven sibling games for "PromoOne" (title, sky top, sky bottom, car colour, scene),
# then seven looks of the new game for "PromoTwo".
MORE_GAMES = [
    ("DRIFT", (255, 122, 69), (255, 196, 110), (27, 58, 107), "road"),
    ("RALLY", (67, 160, 71), (170, 220, 120), (232, 52, 60), "hills"),
    ("TURBO", (30, 99, 214), (110, 180, 255), (255, 200, 61), "ramp"),
    ("JUMP", (122, 79, 216), (200, 160, 255), (255, 128, 0), "ramp"),
    ("LOOP", (0, 137, 123), (110, 215, 200), (232, 52, 60), "loop"),
    ("CLIMB", (142, 36, 170), (230, 140, 220), (255, 255, 255), "hills"),
    ("DASH", (229, 57, 53), (255, 160, 140), (27, 58, 107), "road"),
]
NEW_GAME = [
    ("SKY 2", (30, 99, 214), (126, 196, 255), c, sc)
    for c, sc in (((232, 52, 60), "ramp"), ((255, 128, 0), "loop"), ((67, 160, 71), "ramp"),
                  ((255, 200, 61), "hills"), ((142, 36, 170), "ramp"), ((255, 255, 255), "road"),
                  ((0, 137, 123), "loop"))
]


def car_shape(cx, cy, k, deg, colour):
    """A side-on car of scale k at (cx, cy), turned by deg: its layers."""
    c, sn = math.cos(math.radians(deg)), math.sin(math.radians(deg))

    def at(f):
        g = lambda x, y: f(((x - cx) * c + (y - cy) * sn) / k, (-(x - cx) * sn + (y - cy) * c) / k)
        return bounded(g, cx - 60 * k, cy - 40 * k, cx + 60 * k, cy + 30 * k)
    body = union(rrect(-52, -6, 52, 18, 9), polygon([(-30, -6), (-16, -28), (18, -28), (36, -6)]))
    outline = union(rrect(-56, -10, 56, 22, 12), polygon([(-34, -10), (-19, -32), (21, -32), (41, -10)]))
    glass = union(polygon([(-24, -8), (-13, -23), (0, -23), (0, -8)]), polygon([(5, -8), (5, -23), (15, -23), (28, -8)]))
    return [(at(outline), NAVY), (at(body), colour + (255,)), (at(glass), (200, 236, 255, 255)),
            (at(circle(-30, 20, 16)), NAVY), (at(circle(30, 20, 16)), NAVY),
            (at(circle(-30, 20, 7)), (200, 206, 216, 255)), (at(circle(30, 20, 7)), (200, 206, 216, 255))]


def promo_tile(path, title, top, bottom, car_colour, scene):
    """A cross-promotion tile: the game's title and a PLAY tag over a little stunt scene."""
    w, h = 240, 84
    tile = rrect(1, 1, w - 1, h - 1, 14)
    upper = bounded(lambda x, y: tile(x, y) and y < h * 0.55, 1, 1, w - 1, h * 0.55)
    upper.covers = lambda x, y: tile.covers(x, y) and y + 1 <= h * 0.55
    layers = [(tile, bottom + (255,)), (upper, top + (255,))]
    ground = (255, 255, 255, 90)
    if scene == "ramp":
        layers.append((polygon([(120, 83), (226, 83), (226, 50)]), NAVY))
        layers += car_shape(186, 36, 0.42, -17, car_colour)
    elif scene == "loop":
        layers.append((ring(188, 44, 24, 31, 83), NAVY))
        layers += car_shape(188, 64, 0.34, 0, car_colour)
    elif scene == "hills":
        layers.append((union(circle(150, 104, 40), circle(215, 96, 38)), (27, 58, 107, 200)))
        layers += car_shape(196, 50, 0.38, -12, car_colour)
    else:  # road
        layers.append((rrect(110, 68, 238, 82, 3), NAVY))
        layers.append((rrect(130, 73, 150, 76, 1), ground))
        layers.append((rrect(180, 73, 200, 76, 1), ground))
        layers += car_shape(182, 54, 0.4, 0, car_colour)
    cell = 4.2 if len(title) <= 5 else 3.6
    x0, y0 = 12, 12
    layers += [(word(title, x0, y0, cell, 1.6), NAVY), (word(title, x0, y0, cell), WHITE)]
    layers += [(rrect(12, 54, 72, 74, 10), GOLD_C), (word("PLAY", 20, 57.5, 2.0), NAVY)]
    png(path, w, h, render(w, h, layers, 3))  # small pictures: three samples a side do


def app_icon(path, letter, back, front, car_colour):
    """A sibling game's round-cornered icon: its letter over a leaping car."""
    s = 96
    tile = rrect(2, 2, s - 2, s - 2, 20)
    upper = bounded(lambda x, y: tile(x, y) and y < s * 0.6, 2, 2, s - 2, s * 0.6)
    upper.covers = lambda x, y: tile.covers(x, y) and y + 1 <= s * 0.6
    layers = [(tile, back + (255,)), (upper, front + (255,)),
              (polygon([(2, 94), (2, 80), (60, 64), (64, 94)]), NAVY)]
    layers += car_shape(62, 52, 0.42, -15, car_colour)
    layers += [(word(letter, 10, 10, 4.4, 1.8), NAVY), (word(letter, 10, 10, 4.4), WHITE)]
    png(path, s, s, render(s, s, layers, 3))


os.makedirs(OUT, exist_ok=True)
for k, args in enumerate(MORE_GAMES):
    promo_tile(os.path.join(OUT, "promo_more%d.png" % k), *args)
for k, args in enumerate(NEW_GAME):
    promo_tile(os.path.join(OUT, "promo_new%d.png" % k), *args)
for k, (title, top, bottom, car, _) in enumerate(MORE_GAMES[:4]):
    app_icon(os.path.join(OUT, "promo_app%d.png" % (k + 1)), title[0], bottom, top, car)
button_face(os.path.join(OUT, "garage_select.png"), (88, 224, 150, 255), (47, 191, 113, 255), False)
button_face(os.path.join(OUT, "garage_buy.png"), (255, 216, 110, 255), (255, 184, 40, 255), True)
lock(os.path.join(OUT, "lock.png"))
star(os.path.join(OUT, "star.png"))
star_empty(os.path.join(OUT, "star_empty.png"))
icon(os.path.join(OUT, "icon.png"))
# The desktop's icon sizes and the scalable icon, installed into the hicolor theme.
os.makedirs(ICONS, exist_ok=True)
for size in ICON_SIZES:
    if size != 256:
        icon(os.path.join(ICONS, "%d.png" % size), size, 2 if size > 256 else SS)
icon_svg(os.path.join(ICONS, "scalable.svg"))
print("sprites written to", OUT, "and icons to", ICONS)
