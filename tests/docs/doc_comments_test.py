#!/usr/bin/env python3
"""docs/doc-comments: which plain comments become documentation, on small headers."""
import importlib.machinery
import importlib.util
import sys
import unittest

loader = importlib.machinery.SourceFileLoader("doc_comments", sys.argv.pop(1))
module_spec = importlib.util.spec_from_loader("doc_comments", loader)
doc_comments = importlib.util.module_from_spec(module_spec)
loader.exec_module(doc_comments)


def run(text):
    return "\n".join(doc_comments.filter_lines(text.split("\n")))


CASES = [
    ("comment above a declaration",
     "namespace N {\nclass A {\npublic:\n  // Size.\n  int size() const;\n};\n}",
     "namespace N {\nclass A {\npublic:\n  /// Size.\n  int size() const;\n};\n}"),
    ("trailing comment and its continuation",
     "struct S {\n  int code;  // the key,\n             // or the button\n  int x;\n};",
     "struct S {\n  int code;  ///< the key,\n             ///< or the button\n  int x;\n};"),
    ("one comment above overloads becomes a group",
     "class A {\npublic:\n  // Set.\n  void set(int v);\n  void set(double v);\n};",
     "class A {\npublic:\n  /// Set. @{\n  void set(int v);\n  void set(double v); ///@}\n};"),
    ("group whose last line has a trailing comment closes on the next line",
     "class A {\npublic:\n  // Ops.\n  int f();\n  int g();  // why\n};",
     "class A {\npublic:\n  /// Ops. @{\n  int f();\n  int g();  ///< why\n/*@}*/ };"),
    ("several names in one declaration become a group",
     "class P {\npublic:\n  // Coordinates.\n  double x = 0, y = 0;\n};",
     "class P {\npublic:\n  /// Coordinates. @{\n  double x = 0, y = 0; ///@}\n};"),
    ("comments inside a function body stay",
     "inline int f() {\n  // step\n  int a = 1;\n  return a;  // done\n}",
     "inline int f() {\n  // step\n  int a = 1;\n  return a;  // done\n}"),
    ("a comment followed by a blank line, an include or an access label stays",
     "// About this file.\n\n// Headers.\n#include <x>\nclass A {\n  // Section.\npublic:\n};",
     "// About this file.\n\n// Headers.\n#include <x>\nclass A {\n  // Section.\npublic:\n};"),
    ("the opening comment goes to the first class without its own",
     "#pragma once\n// Colours.\n#include <x>\n\nnamespace N {\n\nclass Color {\n};\n\nclass Other {\n};\n}",
     "#pragma once\n// Colours.\n#include <x>\n\nnamespace N {\n\n/** Colours. */ class Color {\n};\n\nclass Other {\n};\n}"),
    ("doc comments already written stay as they are",
     "class A {\n  /// Done.\n  int f();  ///< kept\n};",
     "class A {\n  /// Done.\n  int f();  ///< kept\n};"),
    ("strings holding slashes are not comments",
     "class A {\n  // Path.\n  const char* p = \"a//b\";\n};",
     "class A {\n  /// Path.\n  const char* p = \"a//b\";\n};"),
]


class DocComments(unittest.TestCase):
    def test_cases(self):
        for name, source, expected in CASES:
            with self.subTest(name):
                self.assertEqual(run(source), expected)

    def test_line_count_kept(self):
        for name, source, _ in CASES:
            with self.subTest(name):
                self.assertEqual(run(source).count("\n"), source.count("\n"))

    def test_example_links_in_markdown(self):
        out = doc_comments.filter_markdown(["see [it](examples/mouse_trail.cpp) and [x](other.cpp)"])
        self.assertEqual(out, ["see [it](mouse_trail_8cpp-example.html) and [x](other.cpp)"])


if __name__ == "__main__":
    unittest.main()
