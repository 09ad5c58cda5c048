#!/usr/bin/env python3
"""Draws the HUD sprites into Sprites/ (run from anywhere; standard library only).

Shapes are signed-distance functions sampled 3x3 per pixel, white on a dark outline so that a tint in the
template colours them and they stay readable over the bright course. Rerun after changing a shape.
"""
import math
import os
import sys
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Sprites")
SS = 3  # samples per pixel along each axis


def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def draw(name, w, h, layers):
    """layers: list of (sdf(x, y) -> distance, (r, g, b, a)); later layers paint over earlier ones.
    Coordinates are pixels with y up from the bottom left, as the engine samples textures."""
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    fx = x + (sx + 0.5) / SS
                    fy = (h - 1 - y) + (sy + 0.5) / SS
                    c = [0.0, 0.0, 0.0, 0.0]
                    for sdf, col in layers:
                        if sdf(fx, fy) <= 0:
                            a = col[3]
                            for i in range(3):
                                c[i] = col[i] * a + c[i] * (1 - a)
                            c[3] = a + c[3] * (1 - a)
                    for i in range(4):
                        acc[i] += c[i]
            n = SS * SS
            a = acc[3] / n
            o = (y * w + x) * 4
            for i in range(3):
                px[o + i] = int(round(255 * min(1, acc[i] / n / a))) if a > 0 else 0
            px[o + 3] = int(round(255 * a))
    write_png(os.path.join(OUT, name + ".png"), w, h, px)
    print("wrote", name)


def seg(ax, ay, bx, by, r):
    def f(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def grow(f, d):
    return lambda x, y: f(x, y) - d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


WHITE = (1, 1, 1, 1)
OUTLINE = (0.05, 0.06, 0.1, 0.85)

# Seven segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
DIGIT_SEGMENTS = {
    0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg",
    9: "abcdfg",
}


def digit_shape(n, w, h, r):
    l, rr, b, t, m = 18, w - 18, 18, h - 18, h / 2
    g = 5  # gap between segments
    segs = {
        "a": seg(l + g, t, rr - g, t, r), "g": seg(l + g, m, rr - g, m, r), "d": seg(l + g, b, rr - g, b, r),
        "f": seg(l, m + g, l, t - g, r), "b": seg(rr, m + g, rr, t - g, r),
        "e": seg(l, b + g, l, m - g, r), "c": seg(rr, b + g, rr, m - g, r),
    }
    return union(*(segs[s] for s in DIGIT_SEGMENTS[n]))


def gear(cx, cy, r_out, r_in, teeth, hole):
    def f(x, y):
        a = math.atan2(y - cy, x - cx)
        d = math.hypot(x - cx, y - cy)
        tooth = 0.5 + 0.5 * math.cos(a * teeth)
        edge = r_in + (r_out - r_in) * (1 if tooth > 0.45 else 0)
        return max(d - edge, hole - d)
    return f


def ring_arc(cx, cy, r, width, a0, a1):
    def f(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        if a0 <= a <= a1:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        ends = [(cx + r * math.cos(math.radians(q)), cy + r * math.sin(math.radians(q))) for q in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
    return f


def triangle(p0, p1, p2):
    # The largest signed distance to the three edge lines: exact inside, close enough outside for outlines.
    pts = [p0, p1, p2]
    area = (p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0])
    if area < 0:
        pts = [p0, p2, p1]

    def f(x, y):
        d = -1e9
        for i in range(3):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % 3]
            ex, ey = bx - ax, by - ay
            d = max(d, ((x - ax) * ey - (y - ay) * ex) / math.hypot(ex, ey))
        return d
    return f


def rounded_rect(x0, y0, x1, y1, r):
    def f(x, y):
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        inside = min(max(x0 + r - x, x - (x1 - r), y0 + r - y, y - (y1 - r)), 0)
        return math.hypot(qx, qy) + inside - r
    return f


# A 5x7 block font for the splash text.
FONT = {
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "C": [".XXXX", "X....", "X....", "X....", "X....", "X....", ".XXXX"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "P": ["XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "!": ["..X..", "..X..", "..X..", "..X..", "..X..", ".....", "..X.."],
    " ": ["....."] * 7,
}


def text_shape(lines, cell, x0, y_top, width):
    filled = set()  # (column, row) of every lit cell, rows counted down from y_top
    origin = []
    for li, line in enumerate(lines):
        lw = len(line) * 6 * cell - cell
        origin.append(x0 + (width - lw) / 2)
        for ci, ch in enumerate(line):
            for row, bits in enumerate(FONT[ch]):
                for col, bit in enumerate(bits):
                    if bit == "X":
                        filled.add((li, ci * 6 + col, li * 9 + row))

    def f(x, y):
        r = math.floor((y_top - y) / cell)
        li = max(0, min(len(lines) - 1, r // 9))
        c = math.floor((x - origin[li]) / cell)
        best = 1e9
        for dr in (-1, 0, 1):
            for dc in (-1, 0, 1):
                if (li, c + dc, r + dr) not in filled:
                    continue
                bx0 = origin[li] + (c + dc) * cell
                by1 = y_top - (r + dr) * cell
                dx = max(bx0 - x, 0, x - bx0 - cell)
                dy = max(by1 - cell - y, 0, y - by1)
                if dx == 0 and dy == 0:
                    return -1
                best = min(best, math.hypot(dx, dy))
        return best
    return f


def main():
    os.makedirs(OUT, exist_ok=True)
    only = set(sys.argv[1:])  # names to redraw; all when none given

    def render(name, w, h, layers):
        if not only or name in only:
            draw(name, w, h, layers)

    for n in range(10):
        shape = digit_shape(n, 96, 144, 8)
        render(f"digit{n}", 96, 144, [(grow(shape, 5), OUTLINE), (shape, WHITE)])

    g0 = gear(64, 64, 54, 40, 8, 16)
    render("settingsIcon0", 128, 128, [(grow(g0, 5), OUTLINE), (g0, WHITE)])
    bars = union(seg(22, 88, 106, 88, 7), seg(22, 64, 106, 64, 7), seg(22, 40, 106, 40, 7))
    knobs = union(circle(44, 88, 14), circle(84, 64, 14), circle(56, 40, 14))
    g1 = union(bars, knobs)
    render("settingsIcon1", 128, 128, [(grow(g1, 5), OUTLINE), (g1, WHITE)])

    render("disc", 128, 128, [(circle(64, 64, 62), WHITE)])
    render("badge", 64, 64, [(circle(32, 32, 30), (1, 1, 1, 1)), (circle(32, 32, 24), (0.9, 0.15, 0.2, 1))])
    render("coin", 96, 96, [(circle(48, 48, 46), (0.55, 0.33, 0.02, 1)), (circle(48, 48, 41), (1, 0.78, 0.15, 1)),
                            (circle(48, 48, 30), (0.95, 0.62, 0.08, 1)),
                            (rounded_rect(42, 28, 54, 68, 5), (1, 0.88, 0.4, 1))])

    arc = union(ring_arc(64, 64, 38, 16, 40, 330), triangle((64 + 38 + 22, 64 + 14), (64 + 38 - 22, 64 + 14),
                                                          (64 + 38, 64 + 44)))
    render("retry", 128, 128, [(grow(arc, 5), OUTLINE), (arc, WHITE)])

    play = triangle((50, 36), (50, 92), (94, 64))
    screen = rounded_rect(14, 20, 114, 108, 18)
    ad = lambda x, y: max(screen(x, y), -play(x, y))  # the screen with the play mark cut out
    render("adIcon", 128, 128, [(grow(screen, 5), OUTLINE), (ad, WHITE)])
    spin = ring_arc(64, 64, 44, 14, 0, 270)
    render("spinner", 128, 128, [(grow(spin, 4), OUTLINE), (spin, WHITE)])
    body = rounded_rect(44, 16, 84, 112, 10)
    waves = union(ring_arc(64, 64, 44, 8, 330, 360), ring_arc(64, 64, 44, 8, 0, 30), ring_arc(64, 64, 44, 8, 150, 210),
                  ring_arc(64, 64, 58, 8, 335, 360), ring_arc(64, 64, 58, 8, 0, 25), ring_arc(64, 64, 58, 8, 155, 205))
    phone = union(body, waves)
    render("vibrationOn", 128, 128, [(grow(phone, 5), OUTLINE), (phone, WHITE)])
    slash = seg(20, 20, 108, 108, 7)
    off = union(body, slash)
    render("vibrationOff", 128, 128, [(grow(off, 5), OUTLINE), (body, (0.75, 0.75, 0.78, 1)), (slash, (0.9, 0.15, 0.2, 1))])

    render("pill", 256, 112, [(rounded_rect(2, 2, 254, 110, 54), WHITE)])
    # The buy button's faces: their colours are in the sprites, the button tints them grey when inactive.
    render("pillMoney", 256, 112, [(rounded_rect(2, 2, 254, 110, 54), (0.2, 0.7, 0.3, 1)),
                                   (rounded_rect(2, 12, 254, 110, 54), (0.36, 0.85, 0.42, 1))])
    render("pillRewarded", 256, 112, [(rounded_rect(2, 2, 254, 110, 54), (0.4, 0.22, 0.75, 1)),
                                      (rounded_rect(2, 12, 254, 110, 54), (0.58, 0.4, 0.95, 1))])

    # The shop's level picker: previous, next, and a jump to the newest level.
    left = triangle((84, 24), (84, 104), (36, 64))
    render("arrowLeft", 128, 128, [(grow(left, 5), OUTLINE), (left, WHITE)])
    right = triangle((44, 24), (44, 104), (92, 64))
    render("arrowRight", 128, 128, [(grow(right, 5), OUTLINE), (right, WHITE)])
    newest = union(triangle((22, 28), (22, 100), (62, 64)), triangle((58, 28), (58, 100), (98, 64)),
                   rounded_rect(96, 28, 110, 100, 3))
    render("arrowNewest", 128, 128, [(grow(newest, 5), OUTLINE), (newest, WHITE)])
    # The colouring button: a palette with four paint dots (the colours are in the sprite).
    palette_body = lambda x, y: max(circle(64, 64, 54)(x, y), -circle(88, 44, 13)(x, y))
    render("palette", 128, 128, [(grow(palette_body, 5), OUTLINE), (palette_body, (0.97, 0.93, 0.85, 1)),
                                 (circle(40, 76, 11), (0.9, 0.2, 0.25, 1)), (circle(62, 94, 11), (1, 0.8, 0.15, 1)),
                                 (circle(88, 84, 11), (0.2, 0.7, 0.35, 1)), (circle(42, 46, 11), (0.25, 0.45, 0.95, 1))])
    # A plain rounded panel behind the shop's rows.
    render("panel", 256, 128, [(rounded_rect(2, 2, 254, 126, 30), WHITE)])

    text = text_shape(["LEVEL", "COMPLETE!"], 12, 0, 224, 720)
    render("levelComplete", 720, 240, [(grow(text, 7), (0.35, 0.12, 0.0, 1)), (text, WHITE)])

    if only and "levelCompleteGlow" not in only:
        return
    # The glow fades out from the centre and has soft rays; drawn directly, it needs no supersampling.
    w = h = 256
    px = bytearray(w * h * 4)
    for yy in range(h):
        for xx in range(w):
            dx, dy = xx + 0.5 - 128, yy + 0.5 - 128
            d = math.hypot(dx, dy) / 128
            rays = 0.65 + 0.35 * math.cos(12 * math.atan2(dy, dx))
            a = max(0.0, 1 - d) ** 1.5 * rays
            o = (yy * w + xx) * 4
            px[o:o + 4] = bytes([255, 214, 90, int(255 * min(1, a))])
    write_png(os.path.join(OUT, "levelCompleteGlow.png"), w, h, px)
    print("wrote levelCompleteGlow")


if __name__ == "__main__":
    main()
