#!/usr/bin/env python3
"""The rooms keep to their floors: no source includes from a room above its own.

Run with the source tree's root. Each rule names a folder under src/, the rooms it may not
include from, and the files allowed to all the same, with the reason.
"""
import os
import re
import sys
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')

# (folder, rooms it may not include from, files allowed to: path -> reason)
RULES = [
    # The platform halves of the input classes speak the input room's key codes and events.
    ("platform", {"luminance", "experiment", "console", "canvas", "app", "text", "image", "matrix", "wave", "markers", "sound"},
     {"platform/win/entry.cpp": "the Windows process entry, WinMain, runs the user's entry"}),
    ("canvas", {"console", "input", "text", "experiment", "app", "markers", "sound"}, {}),
    ("experiment", {"app", "markers", "sound"}, {}),
    ("markers", {"app"}, {}),
    ("sound", {"app", "markers"}, {}),
    # Calibrations and encoders are plain computation: no drawing, no display, no input.
    ("luminance", {"canvas", "console", "input", "text", "image", "matrix", "wave", "experiment", "app", "stimuli", "markers"}, {}),
    ("core", {"platform", "canvas", "console", "input", "text", "image", "matrix", "wave", "experiment", "app", "markers"}, {}),
    ("process", {"canvas", "console", "input", "text", "image", "matrix", "wave", "experiment", "app", "markers"}, {}),
]


def sources(folder):
    base = os.path.join(ROOT, "src", folder)
    for dirpath, _, names in os.walk(base):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(dirpath, name)
                yield os.path.relpath(path, os.path.join(ROOT, "src")), path


class IncludeFloors(unittest.TestCase):
    def test_no_room_includes_from_above(self):
        found = []
        for folder, above, allowed in RULES:
            for rel, path in sources(folder):
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in above and rel not in allowed:
                            found.append(f"src/{rel}:{number}: includes {m.group(1)}/")
        self.assertEqual(found, [], "\n".join(found))

    def test_the_rule_sees_an_upward_include(self):
        line = '#include "experiment/data_file.h"'
        self.assertEqual(INCLUDE.match(line).group(1), "experiment")


if __name__ == "__main__":
    unittest.main()
