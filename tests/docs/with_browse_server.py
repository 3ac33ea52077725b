#!/usr/bin/env python3
"""Runs a command while vexlo-browsed answers on 127.0.0.1 with the ports of the browse tests'
trees (tests/browse/browse_test.py), its port in VEXLO_BROWSE_PORT; ends the server after.

    with_browse_server.py SERVER COMMAND...
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browse"))
from browse_test import make_trees  # noqa: E402


def main():
    server, command = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        make_trees(sysfs, dev)
        process = subprocess.Popen([server, "--port", "0", "--sysfs-root", sysfs, "--dev-root", dev],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        try:
            first = process.stdout.readline()
            match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)\n", first)
            if not match:
                print(f"the server's first line: {first!r}", file=sys.stderr)
                return 1
            env = {**os.environ, "VEXLO_BROWSE_PORT": match.group(1)}
            return subprocess.run(command, env=env, timeout=300).returncode
        finally:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=10)
            process.stdout.close()


if __name__ == "__main__":
    sys.exit(main())
