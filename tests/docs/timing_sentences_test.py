#!/usr/bin/env python3
"""The pages that say how long flip(n) holds a frame say the same as canvas.h."""
import pathlib
import re
import sys
import unittest

ROOT = pathlib.Path(sys.argv.pop(1))

# What every page states about flip(n): the frame is held from its own onset, and the call
# returns n - 1/2 periods after that onset. (file, sentences it must hold)
REQUIRED = [
    ("src/canvas/canvas.h", ["hold the frame n refresh periods from its own onset",
                             "returns n - 0.5 periods after it"]),
    ("README.md", ["`flip(n)` holds its frame n periods counted from the frame's *own* onset",
                   "returns once n − ½ periods have passed"]),
    ("docs/frame-pacing.md", ["`flip(n)` holds its frame n periods counted from the frame's *own* onset",
                              "returns once n − ½ periods have passed"]),
    ("docs/user-area.md", ["`flip(n)` holds its frame n periods counted from the frame's *own* onset",
                           "returns once n − ½ periods have passed"]),
]

# The old rule, counted from the flip before; no page may state it again.
STALE = [
    r"counts? from the previous flip",
    r"since the \*?previous\*? flip",
    r"flip\(n\)[^.]*from the (previous|last) flip",
]


def prose(path):
    """The file's text with comment markers dropped and all white space as one space."""
    text = (ROOT / path).read_text(encoding="utf-8")
    text = re.sub(r"^\s*//+ ?", " ", text, flags=re.M)
    return re.sub(r"\s+", " ", text)


class TimingSentences(unittest.TestCase):
    def test_every_page_states_the_rule(self):
        for path, sentences in REQUIRED:
            text = prose(path)
            for sentence in sentences:
                with self.subTest(path=path, sentence=sentence):
                    self.assertTrue(sentence in text, f"{path} does not say: {sentence}")

    def test_no_page_states_the_old_rule(self):
        pages = [p for p, _ in REQUIRED] + sorted(
            str(p.relative_to(ROOT)) for p in (ROOT / "docs").glob("*.md"))
        for path in pages:
            text = prose(path)
            for pattern in STALE:
                with self.subTest(path=path, pattern=pattern):
                    found = re.search(pattern, text, flags=re.I)
                    self.assertIsNone(found, f"{path} says: {found and found.group(0)}")


if __name__ == "__main__":
    unittest.main()
