#!/usr/bin/env python3
"""scripts/check-levels.py: no source includes a header of a higher level or a Qt header."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-levels.py")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True,
                          text=True, check=False)


class CheckLevelsTest(unittest.TestCase):
    def setUp(self):
        # A copy of the README and of src/, where each case adds one wrong include.
        self.root = tempfile.mkdtemp(prefix="sigil-levels-")
        shutil.copy(os.path.join(ROOT, "README.md"), self.root)
        shutil.copytree(os.path.join(ROOT, "src"), os.path.join(self.root, "src"))

    def tearDown(self):
        shutil.rmtree(self.root)

    def add_source(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def test_the_project_keeps_its_levels(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_wrong_include_is_named(self):
        cases = (
            ("src/model/IRDraws.cpp", '#include "render/IRRenderer.h"\n', '"render/..."'),
            ("src/base/Up.h", '#include "model/IRDocument.h"\n', '"model/..."'),
            ("src/picture/Way.cpp", '#include "storage/documentPackage.h"\n', '"storage/..."'),
            ("src/gfx/Codec.cpp", '#  include "codec/ImageCodec.h"\n', '"codec/..."'),
            ("src/storage/Build.cpp", '#include "engine/IROutputFiles.h"\n', '"engine/..."'),
            ("src/render/Icons.cpp", '#include "iconfile/iconReader.h"\n', '"iconfile/..."'),
            # The editor is the top: no core folder uses it, and its windows do not use the shell.
            ("src/engine/Window.cpp", '#include "ui/DocumentWindow.h"\n', '"ui/..."'),
            ("src/cli/Shell.cpp", '#include "app/App.h"\n', '"app/..."'),
            ("src/ui/Shell.cpp", '#include "app/Preferences.h"\n', '"app/..."'),
        )
        for relative, text, named in cases:
            with self.subTest(relative):
                self.add_source(relative, text)
                result = run_check(self.root)
                os.unlink(os.path.join(self.root, relative))
                self.assertEqual(result.returncode, 1)
                self.assertIn(relative + ": includes " + named, result.stderr)

    def test_a_qt_header_in_a_core_folder_is_named(self):
        for header in ("QString", "QtCore/QObject"):
            with self.subTest(header):
                self.add_source("src/storage/Window.cpp", f"#include <{header}>\n")
                result = run_check(self.root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/storage/Window.cpp: includes the Qt header <{header}>",
                              result.stderr)

    def test_qt_headers_are_fine_in_the_application_shell(self):
        self.add_source("src/app/App.cpp", '#include <QApplication>\n#include "cli/commands.h"\n')
        result = run_check(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_folder_missing_from_the_table_is_named(self):
        self.add_source("src/extra/Thing.cpp", "int thing;\n")
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/extra: not in the README's level table", result.stderr)


if __name__ == "__main__":
    unittest.main()
