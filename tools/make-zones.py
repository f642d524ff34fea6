#!/usr/bin/env python3
"""Writes resources/zones.json from the system's time-zone database.

Each zone of zone1970.tab gets its coordinate in tenths of a degree (north and
east positive); each link line of tzdata.zi whose target (followed through
other links) is such a zone becomes an alias of it.

Usage: tools/make-zones.py [zoneinfo folder] [output file]
"""

import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def tenths(sign, degrees, minutes, seconds):
    """Degrees, minutes and seconds as tenths of a degree, halves away from zero."""
    value = int(degrees) + int(minutes) / 60 + int(seconds or 0) / 3600
    scaled = int(value * 10 + 0.5)
    return -scaled if sign == "-" else scaled


COORDINATE = re.compile(r"^([+-])(\d{2})(\d{2})(\d{2})?([+-])(\d{3})(\d{2})(\d{2})?$")


def read_zones(path):
    zones = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            match = COORDINATE.match(fields[1])
            if not match:
                raise SystemExit(f"{path}: bad coordinate {fields[1]!r}")
            lat_sign, lat_d, lat_m, lat_s, lon_sign, lon_d, lon_m, lon_s = match.groups()
            zones[fields[2]] = [tenths(lat_sign, lat_d, lat_m, lat_s), tenths(lon_sign, lon_d, lon_m, lon_s)]
    return zones


def read_database(path):
    version = None
    links = {}
    with open(path, encoding="utf-8") as data:
        for line in data:
            if version is None and line.startswith("# version "):
                version = line.split()[2]
            fields = line.split()
            if len(fields) == 3 and fields[0] == "L":
                links[fields[2]] = fields[1]
    if version is None:
        raise SystemExit(f"{path}: no version line")
    return version, links


def main():
    zoneinfo = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/zoneinfo"
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "resources", "zones.json")
    zones = read_zones(os.path.join(zoneinfo, "zone1970.tab"))
    version, link_targets = read_database(os.path.join(zoneinfo, "tzdata.zi"))

    links = {}
    for alias, target in sorted(link_targets.items()):
        seen = {alias}
        while target not in zones and target in link_targets and target not in seen:
            seen.add(target)
            target = link_targets[target]
        if target in zones and alias not in zones:
            links.setdefault(target, []).append(alias)

    document = {"version": version, "zones": dict(sorted(zones.items())), "links": dict(sorted(links.items()))}
    text = json.dumps(document, indent=1, ensure_ascii=False) + "\n"
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, output)
    print(f"{output}: {len(zones)} zones, {sum(len(a) for a in links.values())} aliases (tzdata {version})")


if __name__ == "__main__":
    main()
