#!/usr/bin/env python3
"""Checks that scripts/packages.txt brings every package the CMake files ask for.

Every pkg_check_modules / pkg_search_module module and every find_package of every
CMakeLists.txt and *.cmake file in the tree must be provided by a Debian package that the list
names, or that a listed package depends on (Depends and Pre-Depends, recursively). A module that
only a package installed by hand provides passes the build on that machine and fails on a new
one, so this check fails naming the module, where it is asked for and the package to add.

Usage: check-packages.py [--root DIR] [--list FILE]
Exit status: 0 when everything is covered, 1 when something is missing, 2 on a usage error.
"""

import argparse
import functools
import glob
import os
import re
import subprocess
import sys

# find_package names answered by CMake's own Find modules: a file that the package providing
# the library installs. None: nothing to install (part of the toolchain).
FIND_MODULE_FILES = {
    "Threads": None,
    "PkgConfig": ["/usr/bin/pkg-config"],
    "ZLIB": ["/usr/include/zlib.h"],
    "PNG": ["/usr/include/png.h", "/usr/include/libpng16/png.h"],
    "JPEG": ["/usr/include/jpeglib.h", "/usr/include/x86_64-linux-gnu/jpeglib.h"],
    "TIFF": ["/usr/include/tiffio.h", "/usr/include/x86_64-linux-gnu/tiffio.h"],
    "Python3": ["/usr/bin/python3"],
    "X11": ["/usr/include/X11/Xlib.h"],
}

CALL = re.compile(r"\b(pkg_check_modules|pkg_search_module|find_package)\s*\(([^)]*)\)", re.I | re.S)
PKG_KEYWORDS = {"REQUIRED", "QUIET", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH",
                "IMPORTED_TARGET", "GLOBAL"}
FIND_KEYWORDS = {"REQUIRED", "QUIET", "CONFIG", "MODULE", "NO_MODULE", "EXACT", "GLOBAL",
                 "NO_POLICY_SCOPE", "BYPASS_PROVIDER", "COMPONENTS", "OPTIONAL_COMPONENTS"}


def cmake_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        top = rel.split(os.sep)[0]
        if top.startswith("build") or top.startswith(".") and top != ".":
            dirnames[:] = []
            continue
        for name in filenames:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                yield os.path.join(dirpath, name)


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def requests(root):
    """(kind, name, components, where) for every module the CMake files ask for."""
    for path in sorted(cmake_files(root)):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        for m in CALL.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            where = f"{os.path.relpath(path, root)}:{line}"
            words = m.group(2).split()
            call = m.group(1).lower()
            if call == "find_package":
                if not words:
                    continue
                name, rest = words[0], words[1:]
                components, in_components = [], False
                for w in rest:
                    if w in ("COMPONENTS", "OPTIONAL_COMPONENTS"):
                        in_components = True
                    elif w in FIND_KEYWORDS or re.match(r"^[0-9.]+$", w):
                        in_components = False
                    elif in_components or (not w.isupper() and name.startswith("Qt")):
                        components.append(w)
                yield ("cmake", name, components, where)
            else:
                for w in words[1:]:
                    if w in PKG_KEYWORDS or w.startswith("${"):
                        continue
                    module = re.split(r"[<>=!]", w)[0]
                    if module:
                        yield ("pkg-config", module, [], where)


def run(args):
    return subprocess.run(args, capture_output=True, text=True, check=False)


@functools.lru_cache(maxsize=None)
def pc_dirs():
    out = run(["pkg-config", "--variable", "pc_path", "pkg-config"]).stdout.strip()
    dirs = [d for d in out.split(":") if d]
    extra = os.environ.get("PKG_CONFIG_PATH", "")
    return [d for d in extra.split(":") if d] + dirs


def owners(paths):
    """The Debian package that installed each path (links resolved), None for none."""
    wanted = {p: os.path.realpath(p) for p in paths}
    asked = sorted(set(wanted) | set(wanted.values()))
    found = {}
    if asked:
        out = run(["dpkg-query", "-S"] + asked).stdout
        for line in out.splitlines():
            packages, _, path = line.partition(": ")
            found.setdefault(path.strip(), packages.split(",")[0].split(":")[0].strip())
    return {p: found.get(p) or found.get(real) for p, real in wanted.items()}


def config_files(name):
    patterns = []
    for base in ("/usr/lib/cmake", "/usr/lib/*/cmake", "/usr/share/cmake", "/usr/share/*/cmake",
                 "/usr/lib/*/cmake/*", "/usr/share/*/cmake/*"):
        for file in (f"{name}Config.cmake", f"{name.lower()}-config.cmake"):
            patterns.append(f"{base}/{name}/{file}")
            patterns.append(f"{base}/{name.lower()}/{file}")
            patterns.append(f"{base}/{file}")
    found = []
    for pattern in patterns:
        found.extend(glob.glob(pattern))
    return sorted(set(found))


def providing_files(kind, name, components):
    """(files that show the module, what to look for) for one request; files None: nothing."""
    if kind == "pkg-config":
        return [os.path.join(d, f"{name}.pc") for d in pc_dirs()], f"{name}.pc"
    if name in FIND_MODULE_FILES:
        return FIND_MODULE_FILES[name], name
    names = [name] + [f"{name}{c}" for c in components]
    files = []
    for n in names:
        files.append(config_files(n) or [f"<{n}Config.cmake>"])
    return files, f"{name}Config.cmake"


def closure(listed):
    """Every package the listed ones bring: themselves and their Depends, recursively."""
    fields = "${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n"
    out = run(["dpkg-query", "-W", "-f", fields]).stdout
    deps, provides = {}, {}
    for line in out.splitlines():
        parts = (line.split("\t") + ["", ""])[:3]
        name, prov, dep = parts
        names = [re.split(r"[ :(]", alt.strip())[0]
                 for group in dep.split(",") for alt in group.split("|") if alt.strip()]
        deps.setdefault(name, []).extend(names)
        for p in prov.split(","):
            p = re.split(r"[ :(]", p.strip())[0]
            if p:
                provides.setdefault(p, []).append(name)
    seen, todo = set(), list(listed)
    while todo:
        package = todo.pop()
        if package in seen:
            continue
        seen.add(package)
        todo.extend(deps.get(package, []))
        todo.extend(provides.get(package, []))
    return seen


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return sorted({w for line in f for w in line.split("#", 1)[0].split()})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--list", default=None)
    options = parser.parse_args()
    list_path = options.list or os.path.join(options.root, "scripts", "packages.txt")
    shown_list = options.list or "scripts/packages.txt"
    listed = read_list(list_path)
    brought = closure(listed)

    problems, located, checked = [], [], set()
    for kind, name, components, where in requests(options.root):
        key = (kind, name, tuple(components))
        if key in checked:
            continue
        checked.add(key)
        files, shown = providing_files(kind, name, components)
        if files is None:
            continue
        groups = files if files and isinstance(files[0], list) else [files]
        for group in groups:
            existing = [f for f in group if os.path.exists(f)]
            if existing:
                located.append((kind, name, where, existing[0]))
            else:
                wanted = group[0] if group and group[0].startswith("<") else shown
                problems.append(f"{kind} module '{name}' ({where}): no installed package provides "
                                f"{wanted.strip('<>')}; add the Debian package that ships it "
                                f"to {shown_list}")
    owner = owners([file for _, _, _, file in located])
    for kind, name, where, file in located:
        package = owner[file]
        if package is None:
            problems.append(f"{kind} module '{name}' ({where}): {file} belongs to no Debian "
                            f"package (installed by hand?)")
        elif package not in brought:
            problems.append(f"{kind} module '{name}' ({where}) comes from the Debian package "
                            f"{package}, which {shown_list} does not bring: add {package}")
    for p in problems:
        print(f"check-packages: {p}", file=sys.stderr)
    if problems:
        return 1
    print(f"check-packages: {len(checked)} modules, all from listed packages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
