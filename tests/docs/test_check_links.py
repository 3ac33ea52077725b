#!/usr/bin/env python3
"""check_links.py on small trees: a sound one passes, and each kind of fault fails it, naming
the document and line."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_links.py")

README = """# Project

Guides: [C](docs/c.md), [its errors](docs/c.md#errors-and-codes), [the wire](docs/wire.md).

<!-- untested: CI runs it -->

    bash .ci/install-deps.sh && cmake --workflow --preset dev
"""
C_GUIDE = """# From C

- [Errors](#errors-and-codes)

## Errors and codes

See [the wire](wire.md#the-vxtb-header) and [the README](../README.md#project).

<!-- tested: c -->
```c
int x;
```
"""
WIRE_GUIDE = """# Wire

## The `VXTB` header
"""
RUN = "#!/usr/bin/env bash\nbash .ci/install-deps.sh && cmake --workflow --preset dev\n"


class CheckLinks(unittest.TestCase):
    def run_on(self, edit=None):
        with tempfile.TemporaryDirectory() as root:
            files = {"README.md": README, "docs/c.md": C_GUIDE, "docs/wire.md": WIRE_GUIDE,
                     ".ci/run": RUN}
            if edit:
                edit(files)
            for name, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECKER, root], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True)
            return done.returncode, done.stdout

    def test_a_sound_tree_passes(self):
        code, printed = self.run_on()
        self.assertEqual(code, 0, printed)

    def test_each_fault_fails_and_is_named(self):
        def replace(name, old, new):
            def edit(files):
                self.assertIn(old, files[name])
                files[name] = files[name].replace(old, new)
            return edit

        def add(name, text):
            def edit(files):
                files[name] = text
            return edit

        cases = [
            ("a guide named but missing", replace("README.md", "docs/wire.md)", "docs/gone.md)"),
             "README.md:3: the link docs/gone.md leads to no file"),
            ("a heading that is not there", replace("docs/c.md", "#the-vxtb-header", "#vxtb"),
             "docs/c.md:7: the link wire.md#vxtb names no heading of docs/wire.md"),
            ("an anchor of the same file", replace("docs/c.md", "(#errors-and-codes)", "(#errors)"),
             "docs/c.md:3: the link #errors names no heading of docs/c.md"),
            ("a guide the README does not name", add("docs/extra.md", "# Extra\n"),
             "README.md names no link to docs/extra.md"),
            ("a block without a marker", replace("docs/c.md", "<!-- tested: c -->\n", ""),
             "docs/c.md:9: a block of code or commands without a marker"),
            ("a test command other than CI's", replace(".ci/run", "--preset dev", "--preset ci"),
             ".ci/run runs `bash .ci/install-deps.sh && cmake --workflow --preset ci`"),
        ]
        for what, edit, expected in cases:
            with self.subTest(what):
                code, printed = self.run_on(edit)
                self.assertEqual(code, 1, printed)
                self.assertIn(expected, printed)

    def test_links_in_code_and_to_the_web_are_not_followed(self):
        code, printed = self.run_on(replace_readme(
            "Guides:", "See `[x](nowhere.md)` and [the site](https://example.invalid/a.md). Guides:"))
        self.assertEqual(code, 0, printed)


def replace_readme(old, new):
    def edit(files):
        files["README.md"] = files["README.md"].replace(old, new)
    return edit


if __name__ == "__main__":
    unittest.main()
