"""What the tests share: the source tree's files, and every class filled as the C++ tests fill
it for the golden files (tests/support/MessageFill.h)."""
import os

import vexlo
from vexlo import U32

SOURCE_DIR = os.environ["VEXLO_SOURCE_DIR"]
GOLDEN_DIR = os.path.join(SOURCE_DIR, "tests", "wire", "golden")
HEADER = os.path.join(SOURCE_DIR, "c", "vexlo_c.h")
HERE = os.path.dirname(os.path.abspath(__file__))

MAX = 4294967295
WIDE = "Stat\u00fcs \u2713 \U0001F600 <&>"


def port(seed: int) -> vexlo.PortInfo:
    return vexlo.PortInfo({"BaudRate": U32(9600 + seed), "Description": WIDE,
                           "PortName": f"COM{seed}"})


FILLED = [
    vexlo.ServiceCreateIn(MAX, f'<service id="1">{WIDE}</service>'),
    vexlo.SessionOpenIn(11, MAX, "<session/>"),
    vexlo.StartBrowseIn(21, 22, MAX, f"<browse {WIDE}/>"),
    vexlo.StopBrowseIn(MAX, 32, 33),
    vexlo.CloseIn(41, MAX, 43),
    vexlo.ServerStatusOut(51, 52, MAX, WIDE),
    vexlo.SessionStatusOut(61, MAX, 63, WIDE),
    vexlo.BrowseStatusOut(71, 72, MAX, 74, WIDE),
    port(81),
    vexlo.BrowseResponseOut(91, 92, MAX, [port(0), port(1), port(2)]),
]


def golden(cls: type, which: str, form: str) -> bytes:
    extension = "bin" if form == "binary" else "json"
    with open(os.path.join(GOLDEN_DIR, f"{cls.__name__}-{which}.{extension}"), "rb") as f:
        return f.read()


def every_kind() -> bytes:
    """A port whose properties hold every node kind and an empty value, under keys with
    U+0000, U+E000 and U+1F600 and an empty key, as the C interface's test writes it."""
    with open(os.path.join(HERE, "every_kind.json"), "rb") as f:
        return f.read()
