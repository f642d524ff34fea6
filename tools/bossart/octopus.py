"""The Undertow, a great octopus: a violet mantle (V on OC) with dark spots,
eight curling arms with pink suckers, one arm raised high at the front. Its
eyes are gold (K) with a dark slit (E), the only K and E cells of the sprite."""

import math

from paint import Canvas
from common import W, H

REMAP = {'V': 'OC', 'N': 'IK'}
RAGE_REMAP = {'V': 'MM', 'N': 'IK'}


def arm(c, pts, width0, ch='V'):
    n = len(pts) - 1
    for i in range(n):
        w = max(1, int(round(width0 * (1 - i / n))))
        c.line(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], ch, w)


def ground_arm(root_x, dir_, length, phase, curl):
    pts = []
    x, y = root_x, 24
    for i in range(length):
        t = i / max(length - 1, 1)
        x += dir_ * 1.2
        y = min(33, 24 + i * 1.6) - (0 if i < length - 3 else (i - (length - 3)) * curl)
        pts.append((x + math.sin(i * 0.9 + phase) * 0.6 * t, y))
    return pts


def draw(breath=0, phase=0, raise_='up', eyes='open', puff=0, ink=0, droop=0):
    c = Canvas(W, H)
    ph = phase * 1.6
    # back arms
    for root, d, ln in [(28, 1, 9), (31, 1, 7), (24, 1, 6)]:
        arm(c, ground_arm(root, d, ln, ph, 1), 3)
    for root, d, ln in [(16, -1, 8), (20, -1, 6)]:
        arm(c, ground_arm(root, d, ln, ph + 1, 1), 3)
    c.shade(lambda x, y: c.get(x, y) == 'V')
    # mantle
    mx, my = 22, 11 + breath + droop
    rx, ry = 10 + puff, 9 + puff - droop * 0.6
    c.ellipse(mx, my + 6, 9 + puff, 5, 'V')
    c.ellipse(mx + 1, my, rx, ry, 'V')
    for (x, y) in [(mx - 3, my - 5), (mx + 4, my - 6), (mx + 7, my - 1), (mx + 1, my - 2), (mx - 6, my - 1),
                   (mx + 5, my + 3), (mx + 9, my + 4)]:
        c.set(x, y, 'v')
        c.set(x + 1, y, 'v')
    c.shade(lambda x, y: c.get(x, y) == 'V' and (x - mx) * 0.7 + (y - my) > 8)
    # front arms in front of the body
    for root, d, ln, p in [(19, -1, 9, 0.5), (25, 1, 8, 2.0), (22, -1, 5, 1.2)]:
        arm(c, ground_arm(root, d, ln, ph + p, 2), 4)
    # raised arm
    if raise_ == 'up':
        pts = [(13, 18), (9, 15), (7, 11), (7, 7), (9, 4), (11, 3 + breath), (12, 5)]
    elif raise_ == 'back':
        pts = [(13, 18), (10, 13), (9, 8), (11, 3), (15, 1), (18, 2), (17, 4)]
    elif raise_ == 'slam':
        pts = [(13, 19), (8, 22), (4, 26), (2, 30), (1, 33), (3, 33)]
    else:
        pts = [(13, 19), (9, 21), (6, 25), (5, 29), (7, 31), (9, 30)]
    arm(c, pts, 4)
    # suckers along the undersides
    for y in range(H):
        for x in range(W):
            if c.get(x, y) in 'Vv' and c.get(x, y + 1) == '.' and y > my + 7 and (x + y) % 2 == 0:
                c.set(x, y, 'O')
    for (x, y) in pts[1:-1]:
        if c.get(int(x) + 1, int(y)) in 'Vv':
            c.set(int(x) + 1, int(y), 'O')
    # eyes
    ey = my + 3
    if eyes == 'squint':
        c.stamp("vvv\nKKK", mx - 7, ey)
        c.stamp("vvv\nKKK", mx, ey)
    else:
        c.stamp(".K.\nKEK\nKEK\n.k.".replace('k', 'K'), mx - 7, ey - 1)
        c.stamp(".K.\nKEK\nKEK\n.K.", mx, ey - 1)
    # siphon and ink
    c.stamp("VV\nVV", mx - 10, my + 7)
    if ink == 1:
        c.stamp("..NN.\n.NNNN\nNNN:N\n.NNN.", 3, my + 6)
        c.stamp("NN\nN.", 9, my + 7)
    elif ink == 2:
        c.ellipse(5, my + 7, 5, 4, 'N')
        c.ellipse(2, my + 3, 3, 2.5, 'N')
        for (x, y) in [(1, my + 8), (5, my + 5), (8, my + 9), (3, my + 2)]:
            c.set(x, y, ':')
    return c


def puddle(stage):
    c = Canvas(W, H)
    c.ellipse(22, 31 - stage, 14 - stage, 3 + (1 - stage), 'V')
    c.ellipse(22, 28 - stage, 9, 4.5 - stage, 'V')
    for x0, d in [(9, -1), (33, 1), (14, -1), (29, 1)]:
        c.line(x0, 32, x0 + d * 5, 33, 'V', 2)
    c.shade(lambda x, y: c.get(x, y) == 'V' and ((x + y) % 3 == 0 or y >= 31))
    c.stamp("vvv\nKKK", 17, 28 - stage)
    c.stamp("vvv\nKKK", 23, 28 - stage)
    if stage == 0:
        for (x, y) in [(10, 25), (34, 24), (22, 21)]:
            c.set(x, y, '~')
    return c
