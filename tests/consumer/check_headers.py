#!/usr/bin/env python3
"""Headers that a user's project cannot break.

  check_headers.py --installed DIR   DIR is an installed include/VexloCommon/ folder
  check_headers.py --tree ROOT       ROOT is the source tree

--installed: every header below DIR includes the others of the package by a quoted path that
resolves beside itself, inside DIR ("ServiceType.h", "../module/Export.h"). The compiler looks
there before it looks at any include path, so a user's module/Export.h earlier on the path is
never taken. A quoted path that does not resolve so, or an angle include of a file the package
holds, goes through the include path and is refused.

--tree (and --installed): every header has an include guard with the project's prefix
VEXLOCOMMON_, and no two headers share a guard, so that a user's MODULE_EXPORT_H_ cannot hide
one of ours.

Both may be given together; the exit status is 1 when anything is refused, with one line per
fault naming the file, the line and the fix.
"""
import argparse
import os
import re
import sys

PREFIX = "VEXLOCOMMON_"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Folders of build output and of other projects' sources, which hold no header of ours.
SKIPPED = {".git", "build", "node_modules", "__pycache__"}
# The files of a user's project that the consumer test puts first on its include path.
USERS = os.path.join("tests", "consumer", "user")


def headers_below(root, suffixes):
    for folder, folders, files in os.walk(root):
        if os.path.relpath(folder, root) == USERS:
            folders[:] = []
            continue
        folders[:] = sorted(f for f in folders if f not in SKIPPED and not f.startswith("build"))
        for name in sorted(files):
            if name.endswith(suffixes):
                yield os.path.join(folder, name)


def guard_of(lines):
    """The macro of the header's include guard, or None: the first directive must be #ifndef G,
    the next line #define G. Comments before it, // or /* */ (the C header's), are passed over."""
    text = re.sub(r"/\*.*?\*/", " ", "\n".join(lines), flags=re.S)
    code = [(i, l.strip()) for i, l in enumerate(text.splitlines())
            if l.strip() and not l.lstrip().startswith("//")]
    if len(code) < 2:
        return None
    first, second = code[0][1], code[1][1]
    m = re.fullmatch(r"#\s*ifndef\s+(\w+)", first)
    if not m or not re.fullmatch(r"#\s*define\s+%s" % re.escape(m.group(1)), second):
        return None
    return m.group(1)


def check_guards(files, shown, faults):
    seen = {}
    for path in files:
        with open(path, encoding="utf-8") as f:
            guard = guard_of(f.read().splitlines())
        name = shown(path)
        if guard is None:
            faults.append(f"{name}: no include guard (#ifndef {PREFIX}..._H_ and its #define first)")
        elif not guard.startswith(PREFIX):
            faults.append(f"{name}: include guard {guard} lacks the prefix {PREFIX}: "
                          f"a user's header may define {guard} too; rename it {PREFIX}{guard}")
        elif guard in seen:
            faults.append(f"{name}: include guard {guard} is also the guard of {seen[guard]}")
        else:
            seen[guard] = name


def check_includes(root, files, faults):
    root = os.path.realpath(root)
    ours = set(os.listdir(root))
    for path in files:
        here = os.path.dirname(os.path.realpath(path))
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = f"{os.path.relpath(path, root)}:{number}"
            beside = os.path.realpath(os.path.join(here, target))
            inside = os.path.commonpath([root, beside]) == root
            if kind == '"' and inside and os.path.isfile(beside):
                continue
            held = os.path.isfile(os.path.join(root, target)) or target.split("/")[0] in ours
            if kind == "<" and not held:
                continue  # a header of the system or of another package
            if held:
                fix = os.path.relpath(os.path.join(root, target), here).replace(os.sep, "/")
                faults.append(f'{where}: {line.strip()} goes through the include path, where a '
                              f'user\'s {target} may come first; write #include "{fix}"')
            else:
                faults.append(f"{where}: {line.strip()} names no installed header beside it")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--installed", action="append", default=[], metavar="DIR")
    parser.add_argument("--tree", action="append", default=[], metavar="ROOT")
    args = parser.parse_args()
    if not args.installed and not args.tree:
        parser.error("give --installed DIR or --tree ROOT")
    faults = []
    for root in args.installed:
        files = list(headers_below(root, (".h", ".hpp")))
        if not files:
            faults.append(f"{root}: holds no header")
        check_includes(root, files, faults)
        check_guards(files, lambda p, r=root: os.path.join(r, os.path.relpath(p, r)), faults)
    for root in args.tree:
        # The templates the build configures into headers count as headers.
        files = list(headers_below(root, (".h", ".hpp", ".h.in")))
        check_guards(files, lambda p, r=root: os.path.relpath(p, r), faults)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} fault(s) in the headers", file=sys.stderr)
        return 1
    print("headers ok: " + ", ".join(args.installed + args.tree))
    return 0


if __name__ == "__main__":
    sys.exit(main())
