#!/usr/bin/env python3
"""scripts/check-packages.py: the install list must bring every module the build asks for."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-packages.py")
LIST = os.path.join(ROOT, "scripts", "packages.txt")


def run_check(list_text, root=ROOT):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(list_text)
    try:
        return subprocess.run([sys.executable, CHECK, "--root", root, "--list", f.name],
                              capture_output=True, text=True, check=False)
    finally:
        os.unlink(f.name)


def listed_without(package):
    with open(LIST, encoding="utf-8") as f:
        lines = f.read().splitlines()
    return "\n".join(" ".join(w for w in line.split() if w != package) if not line.startswith("#")
                     else line for line in lines) + "\n"


class CheckPackagesTest(unittest.TestCase):
    def test_the_project_list_brings_everything(self):
        with open(LIST, encoding="utf-8") as f:
            result = run_check(f.read())
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_removed_package_is_named_with_its_module(self):
        for package, module in (("libpango1.0-dev", "pangocairo"), ("libplist-dev", "libplist-2.0"),
                                ("libbenchmark-dev", "benchmark")):
            with self.subTest(package=package):
                result = run_check(listed_without(package))
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"'{module}'", result.stderr)
                self.assertIn(f"add {package}", result.stderr)

    def test_a_module_of_a_new_folder_is_checked(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "plugin"))
            with open(os.path.join(root, "src", "plugin", "CMakeLists.txt"), "w") as f:
                f.write("pkg_check_modules(X REQUIRED IMPORTED_TARGET\n  cairo>=1.16)\n")
            result = run_check("cmake\n", root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("'cairo' (src/plugin/CMakeLists.txt:1)", result.stderr)
            self.assertIn("add libcairo2-dev", result.stderr)

    def test_a_module_nothing_provides_is_reported(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
                f.write("find_package(NoSuchThingAnywhere REQUIRED)\n")
            result = run_check("cmake\n", root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("'NoSuchThingAnywhere'", result.stderr)


if __name__ == "__main__":
    unittest.main()
