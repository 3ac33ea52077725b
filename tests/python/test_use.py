"""The package in use: threads that fail at once, memory over many cycles, python -m vexlo."""
import os
import subprocess
import sys
import threading
import unittest

import vexlo
from vexlo import Limits

from fixtures import GOLDEN_DIR, WIDE, golden

RESPONSE = golden(vexlo.BrowseResponseOut, "filled", "binary")


class Threads(unittest.TestCase):
    def test_threads_failing_at_once_each_get_their_own_error(self):
        # Each thread fails in its own way between successful round trips; a code or message
        # of another thread's failure would show.
        failures = [
            (203, b"VXTB\x01", None, "the input ends"),
            (204, RESPONSE, Limits(max_depth=1), "depth"),
            (202, b'{"kind":"CompositeType","name":"Nobody","children":[]}', None, "Nobody"),
            (204, RESPONSE, Limits(max_bytes=10), "10"),
        ]
        wrong = []
        start = threading.Barrier(len(failures))

        def run(code, data, limits, words):
            start.wait()
            for _ in range(300):
                try:
                    vexlo.decode(data, limits=limits)
                    wrong.append((code, "no error"))
                except vexlo.VexloError as error:
                    if error.code != code or words not in error.message:
                        wrong.append((code, error.code, error.message))
                if vexlo.encode(vexlo.decode(RESPONSE)) != RESPONSE:
                    wrong.append((code, "round trip"))

        threads = [threading.Thread(target=run, args=f) for f in failures]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(wrong, [])


def resident_kib():
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


@unittest.skipUnless(os.path.exists("/proc/self/status"), "RSS is read from /proc")
class Memory(unittest.TestCase):
    def test_many_cycles_hold_no_memory(self):
        # A port's key and text, borrowed from the library and copied; now and then a whole
        # response, and a failure.
        port = vexlo.encode(vexlo.PortInfo({"Description": WIDE}))
        limits = Limits(max_nodes=3)

        def cycles(count):
            for i in range(count):
                if vexlo.encode(vexlo.decode(port)) != port:
                    self.fail("round trip")
                if i % 100 == 0:
                    vexlo.encode(vexlo.decode(RESPONSE), "json")
                    with self.assertRaises(vexlo.LimitExceededError):
                        vexlo.decode(RESPONSE, limits=limits)

        cycles(2000)
        before = resident_kib()
        cycles(100_000)
        grown = resident_kib() - before
        self.assertLess(grown, 8 * 1024, f"RSS grew by {grown} KiB")


class Show(unittest.TestCase):
    def show(self, *args, stdin=None):
        return subprocess.run([sys.executable, "-m", "vexlo", "show", *args], input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_show_prints_one_member_a_line(self):
        done = self.show(os.path.join(GOLDEN_DIR, "BrowseResponseOut-filled.json"))
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.decode("utf-8").splitlines()
        self.assertEqual(lines[:6], [
            "BrowseResponseOut",
            "  service_id = 91",
            "  session_id = 92",
            "  browse_id = 4294967295",
            "  ports[0]",
            "    properties['BaudRate'] = U32(9600)",
        ])
        self.assertEqual(len(lines), 1 + 3 + 3 * 4)
        done = self.show("-", stdin=golden(vexlo.StopBrowseIn, "filled", "binary"))
        self.assertEqual(done.stdout.decode().splitlines()[1], "  service_id = 4294967295")

    def test_show_refuses_what_it_cannot_read(self):
        for args, stdin, words in ((["-"], b"VXTB", b"(code 203)"),
                                   ([os.path.join(GOLDEN_DIR, "none.bin")], None, b"none.bin")):
            with self.subTest(words=words):
                done = self.show(*args, stdin=stdin)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, b"")
                self.assertIn(words, done.stderr)


class Documentation(unittest.TestCase):
    def test_every_public_class_and_function_says_what_it_is(self):
        import inspect

        for name in vexlo.__all__:
            item = getattr(vexlo, name)
            if not (inspect.isclass(item) or inspect.isfunction(item)):
                continue
            with self.subTest(name=name):
                doc = inspect.getdoc(item) or ""
                # A dataclass without a docstring of its own gets its signature as one.
                self.assertTrue(doc and not doc.startswith(f"{name}("), doc)
                for member, value in vars(item).items() if inspect.isclass(item) else ():
                    if not member.startswith("_") and inspect.isfunction(value):
                        self.assertTrue(inspect.getdoc(value), f"{name}.{member}")
        self.assertIn("kind", inspect.getdoc(vexlo.PortInfo))


if __name__ == "__main__":
    unittest.main()
