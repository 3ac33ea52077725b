#!/usr/bin/env python3
"""Holds the README and the guides in docs/ to each other.

  check_links.py SOURCE_TREE

Fails when
- a guide the README names (a link to docs/NAME.md) is missing, or a guide in docs/ is not
  named by the README, so that a reader finds every guide from the README;
- a link of one of these documents to a file of the tree leads nowhere, or its #anchor names no
  heading of the file it leads to (headings as GitHub makes their anchors);
- a block of code or commands carries no marker (tests/docs/check_samples.py: every runnable
  block is marked tested or untested);
- the README's test command is not the one .ci/run runs, word for word.
Links to the web (http:, https:, mailto:) are not followed.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_samples import unmarked  # noqa: E402

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*```")


def prose(lines, code=False):
    """The lines outside fenced blocks, numbered from 1, with inline code removed (or, with
    code, only its backticks)."""
    fenced = False
    for number, line in enumerate(lines, 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line.replace("`", "") if code else re.sub(r"`[^`]*`", "", line)


def anchors(lines):
    """The anchors GitHub gives the headings: lower case, punctuation dropped, spaces as
    hyphens, a repeated one numbered -1, -2, ..."""
    seen = {}
    found = set()
    for _, line in prose(lines, code=True):
        m = HEADING.match(line)
        if not m:
            continue
        text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", m.group(2))
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    readme = os.path.join(root, "README.md")
    guides = sorted(os.path.join(root, "docs", name) for name in os.listdir(os.path.join(root, "docs"))
                    if name.endswith(".md"))
    documents = [readme] + guides
    faults = []
    cache = {}

    def lines_of(path):
        if path not in cache:
            cache[path] = read(path)
        return cache[path]

    named = set()
    for document in documents:
        shown = os.path.relpath(document, root)
        lines = lines_of(document)
        for number in unmarked(lines):
            faults.append(f"{shown}:{number}: a block of code or commands without a marker "
                          "(<!-- tested: KIND --> or <!-- untested: WHY -->)")
        for number, line in prose(lines):
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue
                path, _, anchor = target.partition("#")
                where = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path \
                    else document
                if document == readme and path:
                    named.add(where)
                if not os.path.exists(where):
                    faults.append(f"{shown}:{number}: the link {target} leads to no file")
                    continue
                if anchor and not where.endswith(".md"):
                    faults.append(f"{shown}:{number}: the link {target} names a heading of a "
                                  "file that has none")
                elif anchor and anchor not in anchors(lines_of(where)):
                    faults.append(f"{shown}:{number}: the link {target} names no heading of "
                                  f"{os.path.relpath(where, root)}")
    for guide in guides:
        if guide not in named:
            faults.append(f"README.md names no link to {os.path.relpath(guide, root)}: a reader "
                          "does not find it")

    # The README's test command is the one CI runs: .ci/run holds it as written.
    readme_lines = [l.strip() for l in lines_of(readme)]
    for line in read(os.path.join(root, ".ci", "run")):
        if line.startswith("bash .ci/install-deps.sh &&") and line.strip() not in readme_lines:
            faults.append(f".ci/run runs `{line.strip()}`, which README.md does not show as "
                          "its test command")

    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"{len(documents)} documents: every guide named, every link leads somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
