#!/usr/bin/env python3
"""Runs a command while a vexlo-browsed serves the test trees of tests/browse on 127.0.0.1,
its port in VEXLO_BROWSE_PORT; exits with the command's status, the server ended.

  with_browsed.py SERVER COMMAND...
"""
import importlib
import os
import re
import subprocess
import sys
import tempfile

SECONDS = 120


def main() -> int:
    server_path, command = sys.argv[1], sys.argv[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "browse"))
    browse_test = importlib.import_module("browse_test")
    with tempfile.TemporaryDirectory() as trees:
        sysfs, dev = os.path.join(trees, "sys"), os.path.join(trees, "dev")
        os.makedirs(dev)
        browse_test.make_trees(sysfs, dev)
        server = subprocess.Popen([server_path, "--port", "0", "--sysfs-root", sysfs,
                                   "--dev-root", dev], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, text=True)
        try:
            first = server.stdout.readline()
            match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)\n", first)
            if not match:
                print(f"with_browsed.py: the server's first line: {first!r}", file=sys.stderr)
                return 1
            environment = dict(os.environ, VEXLO_BROWSE_PORT=match.group(1))
            return subprocess.run(command, env=environment, timeout=SECONDS).returncode
        finally:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait(timeout=10)
            server.stdout.close()


if __name__ == "__main__":
    sys.exit(main())
