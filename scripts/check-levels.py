#!/usr/bin/env python3
"""Checks the level table of the README's code map against every include under src/.

Each folder of src/ may include headers of its own folder and of the folders its row lists
under "may use"; core folders (every folder but app and ui) include no Qt header. Prints one
line per violation and exits 1 when there is any; a folder of src/ missing from the table is a
violation too, so a new library cannot escape the levels.
"""

import argparse
import os
import re
import sys

TABLE_ROW = re.compile(r"^\|\s*`src/([a-z_/]+)`\s*\|.*\|\s*([^|]*)\|\s*$")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z_]+)/[^"]+"', re.M)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s*<(Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*)>", re.M)
UI_FOLDERS = {"app", "ui"}


def read_levels(readme):
    """{folder: set of folders it may use}, from the rows of the README's level table."""
    levels = {}
    with open(readme, encoding="utf-8") as f:
        for line in f:
            match = TABLE_ROW.match(line.rstrip("\n"))
            if not match:
                continue
            folder, uses = match.group(1), match.group(2)
            allowed = {word.strip(" `") for word in uses.split(",")}
            levels[folder] = {word for word in allowed if word and word not in ("-", "—")}
    return levels


def sources(folder):
    for base, _dirs, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                yield os.path.join(base, name)


def violations(root, levels):
    src = os.path.join(root, "src")
    found = []
    top_folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    known = set(top_folders)
    for folder in top_folders:
        if folder not in levels and not any(k.startswith(folder + "/") for k in levels):
            found.append(f"src/{folder}: not in the README's level table")
            continue
        for path in sources(os.path.join(src, folder)):
            relative = os.path.relpath(path, root)
            # A folder nested in the table (plugin/blockbridge) has a row of its own.
            own = next((k for k in sorted(levels, key=len, reverse=True)
                        if relative.startswith(f"src/{k}/")), folder)
            allowed = levels.get(own, set()) | {own.split("/")[0]}
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in QUOTED_INCLUDE.findall(text):
                if included in known and included not in allowed:
                    found.append(f"{relative}: includes \"{included}/...\", a level src/{own} "
                                 f"may not use")
            if own.split("/")[0] not in UI_FOLDERS:
                for header in QT_INCLUDE.findall(text):
                    found.append(f"{relative}: includes the Qt header <{header}> in a core folder")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    levels = read_levels(os.path.join(args.root, "README.md"))
    if not levels:
        print("README.md: no level table found", file=sys.stderr)
        return 1
    found = violations(args.root, levels)
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
