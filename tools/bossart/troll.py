"""The Unthawed, a frost troll: blue hide (S on TR), a shaggy white mane, ice
crystals grown out of its back, an ice club, tusks and two glowing eyes (K, k)."""

from paint import Canvas
from common import W, H

REMAP = {'S': 'TR'}
RAGE_REMAP = {'S': 'RH'}
SICK_REMAP = {'S': 'CU'}


def club(c, pose, breath):
    """A tree-trunk club with a head of ice."""
    if pose == 'raise':
        hand, head, radius = (10, 13), (12, 3), (3.6, 3.2)
    elif pose == 'slam':
        hand, head, radius = (7, 23), (2, 29), (3.4, 3.6)
    else:
        hand, head, radius = (6, 24 + breath), (3, 30), (3.2, 2.8)
    c.line(hand[0], hand[1], head[0], head[1], 'D', 2)
    c.ellipse(head[0], head[1], radius[0], radius[1], 'C')
    c.shade(lambda x, y: c.get(x, y) == 'C' and (x - head[0]) + (y - head[1]) > 1)
    c.shade(lambda x, y: c.get(x, y) == 'D' and (x + y) % 2 == 0)
    c.set(head[0] - 1, head[1] - 1, 'X')
    c.set(head[0] + 1, head[1] - 2, 'x')
    return hand


def draw(breath=0, step=0, arm='rest', eyes='open', lean=0, sparkle=0, bubbles=0, jaw=0):
    c = Canvas(W, H)
    b = breath
    # legs
    c.rect(19, 27, 24, 33, 'S')
    c.rect(30, 27 - (1 if step else 0), 35, 33 - (1 if step else 0), 'S')
    c.rect(17, 32, 24, 33, 'S')
    c.rect(29, 32 - (1 if step else 0), 36, 33 - (1 if step else 0), 'S')
    c.shade(lambda x, y: c.get(x, y) == 'S' and (x >= 33 or y == 33))
    # back arm
    c.line(36, 15 + b, 39, 23 + b, 'S', 4)
    c.ellipse(39, 25 + b, 3, 2.5, 'S')
    c.shade(lambda x, y: c.get(x, y) == 'S' and x >= 37)
    # torso
    c.ellipse(27 + lean, 18 + b, 11, 10, 'S')
    c.ellipse(23 + lean, 21 + b, 6, 5, 'S')
    # belly lighter patch is left to the baker; fur loincloth
    c.polygon([(17 + lean, 23), (37 + lean, 23), (36 + lean, 29), (31, 28), (27, 30), (22, 28), (18, 29)], 'D')
    c.shade(lambda x, y: c.get(x, y) == 'D' and (y >= 27 or (x + y) % 3 == 0))
    # mane over the shoulders
    for y in range(6 + b, 17 + b):
        for x in range(16 + lean, 40 + lean):
            if c.get(x, y) == 'S' and (y < 11 + b + ((x * 5) % 3) or x > 35 + lean - (y - 10) // 3):
                c.set(x, y, 'W' if (x + 2 * y) % 5 else 'w')
    # ice crystals out of the back
    for (bx, by, tx, ty) in [(26, 8, 27, 1), (30, 8, 33, 2), (34, 10, 39, 5), (22, 8, 21, 3)]:
        c.polygon([(bx - 2 + lean, by + b), (bx + 2 + lean, by + b), (tx + lean, ty + b)], 'C')
        c.set(tx + lean, ty + 1 + b, 'X')
    c.shade(lambda x, y: c.get(x, y) == 'C' and y < 9 + b and (x % 3 == 2))
    # head, jutting forward
    hx, hy = 13 + lean, 11 + b
    c.ellipse(hx, hy, 6, 5.5, 'S')
    c.ellipse(hx - 3, hy + 4, 4, 2.5 + jaw * 0.5, 'S')  # jaw
    c.shade(lambda x, y: c.get(x, y) == 'S' and y >= hy + 4 and x <= hx + 3)
    c.rect(hx - 5, hy - 3, hx + 3, hy - 2, 'S')  # brow
    c.stamp("W.\nW.", hx - 6, hy + 2 - jaw)       # tusks
    c.stamp("W", hx - 2, hy + 2 - jaw)
    if jaw:
        c.rect(hx - 5, hy + 3, hx - 1, hy + 3, 'E')
    c.stamp(".ww\nwWW", hx + 2, hy - 7)  # a tuft of mane on the head
    if eyes == 'squint':
        c.stamp("kk..kk", hx - 5, hy - 1)
    elif eyes == 'rage':
        c.stamp("hF..Fh", hx - 5, hy - 1)
    else:
        c.stamp("KK..KK\nk....k", hx - 5, hy - 1)
    c.shade(lambda x, y: c.get(x, y) == 'S' and y == hy - 2)
    # front arm down to the club
    hand = club(c, arm, b)
    c.line(19 + lean, 16 + b, hand[0] + 1, hand[1] - 2, 'S', 4)
    c.ellipse(hand[0], hand[1], 2.6, 2.6, 'S')
    for i in range(sparkle):
        for (x, y) in [(8, 8), (40, 10), (15, 3), (37, 20), (5, 18), (30, 4), (22, 14), (28, 20)][i::2]:
            c.stamp(".I.\nI4I\n.i.", x - 1, y - 2 * i - 1)
    for i in range(bubbles):
        for (x, y) in [(9, 6), (20, 4), (38, 12), (6, 20), (33, 3)]:
            c.set(x + i, y - i, '&' if (x + i) % 2 else '$')
    return c
