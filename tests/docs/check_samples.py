#!/usr/bin/env python3
"""Runs the marked samples of a Markdown file and compares what they print with the file.

A sample is marked by a comment on the line before its block:

  <!-- tested: shell -->    a block of `$ command` lines, each followed by what it prints
                            (stdout and stderr as one stream); a command ending in a backslash
                            goes on to the next line. The commands of one block run in one bash,
                            in the Markdown file's folder, with --path first on PATH.
  <!-- tested: cpp -->      C++ compiled with --cxx and --cxxflags, then run: a whole program
  <!-- tested: c -->        if it defines main(), otherwise its #include lines and then the
                            rest as the body of main(); nothing is added, so a sample that
                            lacks an include fails. (C with --cc and --cflags.)
  <!-- tested: python -->   run by this Python, in the Markdown file's folder.
  <!-- tested: csharp -->   a whole C# program compiled with --mcs and run with --mono, in the
                            work folder.
  <!-- tested: output -->   what the code sample just before prints; a code sample without one
                            must print nothing. A code sample must exit with 0; the exit status
                            of a shell command is not compared (a refusal shows in its output).

A sample that cannot run here (an apt-get or dpkg line, which needs root and changes the
machine; a Windows command line of the reader's own machine) is marked instead with

  <!-- untested: WHY -->    the block after it is shown, not run; WHY says what runs it, if
                            anything does (a check of .ci/checks/, say).

Every fenced block of code or commands (```sh, ```cpp, ```c, ```python, ```csharp, ```cmake,
...) and every indented block of `$ ` commands must carry one of the two markers, so that
nothing a reader may copy is left unchecked by oversight. Blocks of other text (```text,
```json, a diagram) need none.

Further words in the marker: file=NAME also writes the code sample into the work folder under
NAME, before any sample runs; cwd=work runs a shell block in the work folder (--workdir, a
scratch folder by default), cwd=DIR in DIR, relative to the Markdown file's folder (cwd=.. in
the source tree, for a guide in docs/ whose commands name files of the tree);
group=NAME puts the sample in a group that runs only with --group NAME (the others run only
without --group). The comparison takes lines without their trailing blanks, ended by LF (a
Windows program's CR LF counts as LF).

A sample whose output differs fails with a diff that names its line. --update writes what the
samples print into the file instead, for a change the samples were meant to follow.
"""
import argparse
import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!--\s*tested:\s*(\w+)((?:\s+\w+=\S+)*)\s*-->\s*$")
# The line of tests/c/ReadmeExamples.cmake that holds a block to a file of the tree; it may
# stand between a marker and its block.
EXAMPLE = re.compile(r"^<!--\s*example:\s*\S+\s*-->\s*$")
UNTESTED = re.compile(r"^<!--\s*untested:\s*\S.*-->\s*$")
# The languages of fenced blocks that a reader runs or compiles, which must carry a marker.
RUNNABLE = {"sh", "shell", "bash", "console", "cpp", "c++", "c", "python", "py", "csharp", "cs",
            "cmake", "bat", "cmd", "powershell", "ps1", "make"}
SEPARATOR = "@@vexlo-sample-command@@"
CODE_KINDS = ("cpp", "c", "python", "csharp")


class Block:
    """One marked block: its kind, marker words, and its lines without their indentation,
    numbered as in the file (first is the number of its first line, 1-based)."""

    def __init__(self, kind, words, marker_line, first, lines, indent):
        self.kind, self.words, self.marker_line = kind, words, marker_line
        self.first, self.lines, self.indent = first, lines, indent


def parse(lines, name):
    blocks = []
    number = 0
    while number < len(lines):
        m = MARKER.match(lines[number])
        number += 1
        if not m:
            continue
        kind = m.group(1)
        words = dict(w.split("=", 1) for w in m.group(2).split())
        marker_line = number
        while number < len(lines) and (not lines[number].strip() or EXAMPLE.match(lines[number])):
            number += 1
        if number == len(lines):
            raise SystemExit(f"{name}:{marker_line}: a marker without a block after it")
        if lines[number].lstrip().startswith("```"):
            start = number + 1
            end = start
            while end < len(lines) and not lines[end].lstrip().startswith("```"):
                end += 1
            indent = len(lines[number]) - len(lines[number].lstrip())
            body = [l[indent:] for l in lines[start:end]]
            number = end + 1
        elif lines[number].startswith("    "):
            start = end = number
            while end < len(lines) and (lines[end].startswith("    ") or not lines[end].strip()):
                end += 1
            while end > start and not lines[end - 1].strip():
                end -= 1
            indent = 4
            body = [l[4:] for l in lines[start:end]]
            number = end
        else:
            raise SystemExit(f"{name}:{marker_line}: the marker is not followed by a code block")
        blocks.append(Block(kind, words, marker_line, start + 1, body, indent))
    return blocks


def unmarked(lines):
    """The 1-based line numbers of runnable blocks that neither marker introduces."""
    found = []
    fenced = False
    previous = ""  # the last non-blank line before the current one, outside fences
    blank_before = True
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if fenced:
            if stripped.startswith("```"):
                fenced = False
                previous, blank_before = line, False
            continue
        if stripped.startswith("```"):
            fenced = True
            language = stripped[3:].strip().split()[0].lower() if stripped[3:].strip() else ""
            marked = MARKER.match(previous.strip()) or UNTESTED.match(previous.strip())
            if language in RUNNABLE and not marked:
                found.append(number)
            continue
        if (line.startswith("    $ ") and blank_before and not previous.startswith("    ")
                and not (MARKER.match(previous) or UNTESTED.match(previous))):
            found.append(number)
        if stripped and not EXAMPLE.match(line):
            previous = line
            blank_before = False
        else:
            blank_before = True
    return found


def normalised(text):
    text = text.replace("\r\n", "\n")
    return [l.rstrip() for l in text.rstrip("\n").split("\n")] if text.strip("\n") else []


def shell_commands(block, name):
    """(command, expected output lines, index of the first output line) for each command."""
    commands = []
    i = 0
    if block.lines and not block.lines[0].startswith("$ "):
        raise SystemExit(f"{name}:{block.first}: a shell block must start with a `$ ` command")
    while i < len(block.lines):
        command = block.lines[i][2:]
        i += 1
        while command.endswith("\\") and i < len(block.lines):
            command += "\n" + block.lines[i]
            i += 1
        start = i
        while i < len(block.lines) and not block.lines[i].startswith("$ "):
            i += 1
        expected = [l.rstrip() for l in block.lines[start:i]]
        while expected and not expected[-1].strip():
            expected.pop()
        commands.append((command, expected, start))
    return commands


def run_shell(block, commands, cwd, env):
    script = "exec 2>&1\n" + "".join(
        f"echo {SEPARATOR}\n{command}\n" for command, _, _ in commands)
    done = subprocess.run(["bash", "-c", script], cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=600)
    printed = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    parts = printed.split(SEPARATOR + "\n")[1:]
    parts += [""] * (len(commands) - len(parts))
    return [normalised(p) for p in parts]


def program_source(block):
    text = "\n".join(block.lines) + "\n"
    if re.search(r"\bint\s+main\s*\(", text):
        return text
    head = [l for l in block.lines if l.startswith("#include")]
    body = [l for l in block.lines if not l.startswith("#include")]
    return "\n".join(head) + "\nint main() {\n" + "\n".join(body) + "\n}\n"


def run_code(block, args, work, env, name):
    """Compiles or runs a code sample; returns its output lines, or raises with the reason."""
    where = f"{name}:{block.first}"
    if block.kind == "python":
        command = [sys.executable, "-c", "\n".join(block.lines)]
        cwd = args.base
    elif block.kind == "csharp":
        if not args.mcs or not args.mono:
            raise RuntimeError(f"{where}: a csharp sample, but no --mcs and --mono were given")
        source = os.path.join(work, f"sample-{block.first}.cs")
        program = os.path.join(work, f"sample-{block.first}.exe")
        with open(source, "w", encoding="utf-8") as f:
            f.write("\n".join(block.lines) + "\n")
        built = subprocess.run([args.mcs, "-nologo", "-warnaserror+", f"-out:{program}", source],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if built.returncode:
            raise RuntimeError(f"{where}: the csharp sample does not compile as written:\n"
                               + built.stdout.decode("utf-8", "replace"))
        command = [args.mono, program]
        cwd = work
    else:
        compiler, flags = (args.cxx, args.cxxflags) if block.kind == "cpp" else (args.cc, args.cflags)
        if not compiler:
            raise RuntimeError(f"{where}: a {block.kind} sample, but no compiler was given")
        source = os.path.join(work, f"sample-{block.first}.{block.kind}")
        program = os.path.join(work, f"sample-{block.first}")
        with open(source, "w", encoding="utf-8") as f:
            f.write(program_source(block))
        built = subprocess.run([compiler, source, "-o", program] + shlex.split(flags or ""),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if built.returncode:
            raise RuntimeError(f"{where}: the {block.kind} sample does not compile as written:\n"
                               + built.stdout.decode("utf-8", "replace"))
        command = [program]
        cwd = work
    done = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=300)
    output = normalised(done.stdout.decode("utf-8", "replace"))
    if done.returncode:
        raise RuntimeError(f"{where}: the {block.kind} sample exits with {done.returncode}:\n"
                           + "\n".join(output))
    return output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[2:]))
    parser.add_argument("markdown")
    parser.add_argument("--path", action="append", default=[],
                        help="a folder to put first on PATH (the built programs)")
    parser.add_argument("--cxx"), parser.add_argument("--cxxflags", default="")
    parser.add_argument("--cc"), parser.add_argument("--cflags", default="")
    parser.add_argument("--mcs"), parser.add_argument("--mono")
    parser.add_argument("--group", default="", help="run the samples of this group alone")
    parser.add_argument("--workdir", help="the work folder (default: a scratch folder)")
    parser.add_argument("--files-from", action="append", default=[],
                        help="another Markdown file whose file=NAME samples are written too")
    parser.add_argument("--update", action="store_true",
                        help="write what the samples print into the file")
    args = parser.parse_args()
    name = args.markdown
    args.base = os.path.dirname(os.path.abspath(name))
    with open(name, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks = parse(lines, name)
    loose = unmarked(lines)
    if loose:
        for number in loose:
            print(f"{name}:{number}: a block of code or commands without a marker: "
                  "<!-- tested: KIND --> or <!-- untested: WHY -->", file=sys.stderr)
        return 1

    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([os.path.abspath(p) for p in args.path] + [env.get("PATH", "")])
    # The samples' output is the programs' own, not a translation.
    env["LC_ALL"] = "C.UTF-8"
    scratch = None
    if args.workdir:
        work = os.path.abspath(args.workdir)
    else:
        scratch = tempfile.TemporaryDirectory(prefix="samples-")
        work = scratch.name

    faults = []
    replacements = []  # (first line index, line count, new lines, indent)
    ran = 0

    def compare(expected, printed, first, what):
        if expected == printed:
            return
        diff = difflib.unified_diff(expected, printed, f"{name}:{first + 1} (what it says)",
                                    "what it prints now", lineterm="")
        faults.append(f"{what}: the output differs from {name}\n" + "\n".join(diff))

    # The files first: a sample may use one that the file shows further down, or that another
    # document shows (--files-from: a guide that builds the README's program).
    others = []
    for other in args.files_from:
        with open(other, encoding="utf-8") as f:
            others += parse(f.read().split("\n"), other)
    for block in others + blocks:
        if "file" in block.words:
            with open(os.path.join(work, block.words["file"]), "w", encoding="utf-8") as f:
                f.write("\n".join(block.lines) + "\n")
    for index, block in enumerate(blocks):
        if block.kind == "output" or block.words.get("group", "") != args.group:
            continue
        indent = block.indent
        if block.kind == "shell":
            commands = shell_commands(block, name)
            cwd = block.words.get("cwd", ".")
            cwd = work if cwd == "work" else os.path.normpath(os.path.join(args.base, cwd))
            outputs = run_shell(block, commands, cwd, env)
            ran += 1
            for (command, expected, start), printed in zip(commands, outputs):
                first = block.first - 1 + start
                what = f"{name}:{block.first - 1 + start} `$ {command.splitlines()[0]}`"
                compare(expected, printed, first, what)
                if expected != printed:
                    replacements.append((first, len(expected), printed, indent))
        elif block.kind in CODE_KINDS:
            following = blocks[index + 1] if index + 1 < len(blocks) else None
            output = following if following is not None and following.kind == "output" else None
            try:
                printed = run_code(block, args, work, env, name)
            except RuntimeError as error:
                faults.append(str(error))
                continue
            ran += 1
            expected = [l.rstrip() for l in output.lines] if output else []
            where = output.first if output else block.first
            compare(expected, printed, where - 1, f"{name}:{block.first} ({block.kind} sample)")
            if expected != printed:
                if output is None:
                    faults[-1] += f"\n(a sample that prints needs an output block after it)"
                else:
                    replacements.append((output.first - 1, len(expected), printed, output.indent))
        else:
            faults.append(f"{name}:{block.marker_line}: unknown sample kind {block.kind}")

    if args.update and replacements:
        for first, count, printed, indent in sorted(replacements, reverse=True):
            lines[first:first + count] = [(" " * indent + l) if l else "" for l in printed]
        with open(name, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        print(f"{name}: wrote the output of {len(replacements)} sample(s); review the diff")
        return 0
    for fault in faults:
        print(fault + "\n", file=sys.stderr)
    if faults:
        print(f"{len(faults)} sample(s) of {name} fail as written.", file=sys.stderr)
        # Writing the output in mends only a stale output, not a sample that does not run.
        if replacements:
            again = " ".join(shlex.quote(a) for a in sys.argv) + " --update"
            print(f"Of them, {len(replacements)} print other than it says: if the programs are\n"
                  f"right and the file is stale, write their output into it with\n  {again}",
                  file=sys.stderr)
        return 1
    if ran == 0:
        print(f"{name}: no sample of group '{args.group}' is marked", file=sys.stderr)
        return 1
    print(f"{name}: {ran} sample(s) print what it says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
