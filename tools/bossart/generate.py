#!/usr/bin/env python3
"""Writes the boss and item art files into resources/Art.

    tools/bossart/generate.py [art folder]

The files it writes are the product; run it again after changing a drawing
and look at the contact sheets (tools/art-sheet) before committing."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # and the shared artkit

import bosses  # noqa: E402
import items  # noqa: E402


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'resources', 'Art')
    bosses.write_all(folder)
    items.write_all(folder)


if __name__ == '__main__':
    main()
