#!/usr/bin/env python3
"""Checks the floors of the source tree: a file includes headers of its own folder or of folders
below it (earlier in the list given), and a folder's core/ includes nothing from a ui/ folder.

Usage: check_floors.py SOURCE_DIR FOLDER... (the folders bottom first, as CMake adds them)."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(top, folder):
    for d, dirs, files in os.walk(os.path.join(top, folder)):
        dirs[:] = [x for x in dirs if x != 'build']
        for f in files:
            if f.endswith(('.h', '.cpp', '.c')):
                yield os.path.relpath(os.path.join(d, f), top)


def part(path):
    """'core', 'ui' or 'tests' for a file inside a folder's subfolder, else ''."""
    bits = path.split('/')
    return bits[1] if len(bits) > 2 and bits[1] in ('core', 'ui', 'tests') else ''


def main():
    top, floors = sys.argv[1], sys.argv[2:]
    rank = {f: i for i, f in enumerate(floors)}
    headers = {}
    for folder in floors:
        for p in sources(top, folder):
            if p.endswith('.h'):
                headers.setdefault(os.path.basename(p), []).append(p)
    faults = []
    for folder in floors:
        for p in sources(top, folder):
            text = open(os.path.join(top, p), encoding='utf-8', errors='replace').read()
            for name in INCLUDE.findall(text):
                candidates = headers.get(os.path.basename(name), [])
                if not candidates:
                    continue  # a header of a library outside the tree, or a generated one
                # A name found in the file's own folder is that folder's header.
                own = [c for c in candidates if c.split('/')[0] == folder]
                target = (own or candidates)[0]
                where = target.split('/')[0]
                if rank[where] > rank[folder]:
                    faults.append(f'{p}: includes {target}, a floor above')
                elif where == folder and part(p) == 'core' and part(target) == 'ui':
                    faults.append(f'{p}: includes {target}, a window from the logic')
                elif part(target) == 'tests' and part(p) != 'tests':
                    faults.append(f'{p}: includes {target}, test code')
    for f in faults:
        print(f)
    print(f'{len(faults)} include(s) against the floors')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
