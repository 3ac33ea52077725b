#!/usr/bin/env python3
"""Runs the vexlo package's tests (the test_*.py files beside this one) and ends with the line
`N passed, N failed`.

  run_tests.py --source-dir DIR [--installed]

DIR is the source tree, for the golden files and vexlo_c.h. In the build tree the package comes
from PYTHONPATH and the C library from VEXLO_C_LIBRARY; --installed requires instead that both
come from an installed wheel: the package from outside the source tree, the library from the
package's own folder."""
import argparse
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--installed", action="store_true")
    parser.add_argument("-k", dest="pattern", action="append", help="only tests matching this")
    args = parser.parse_args()
    os.environ["VEXLO_SOURCE_DIR"] = os.path.abspath(args.source_dir)
    sys.path.insert(0, HERE)

    import vexlo

    print(f"vexlo {vexlo.__version__} from {os.path.dirname(vexlo.__file__)}, "
          f"C library {vexlo.library_version()} from {vexlo.library_path()}")
    if args.installed:
        folder = os.path.dirname(os.path.abspath(vexlo.__file__))
        source = os.path.join(os.environ["VEXLO_SOURCE_DIR"], "")
        if folder.startswith(source):
            print("--installed: the package was imported from the source tree", file=sys.stderr)
            return 1
        if os.path.dirname(vexlo.library_path()) != folder:
            print("--installed: the C library is not the package's own", file=sys.stderr)
            return 1

    loader = unittest.TestLoader()
    if args.pattern:
        loader.testNamePatterns = [f"*{p}*" for p in args.pattern]
    suite = loader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=1).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = result.testsRun - failed - len(result.skipped)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
