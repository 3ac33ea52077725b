"""python -m vexlo show FILE: a decoded message, one member a line.
python -m vexlo browse [HOST[:PORT]] [--watch] [--json] [--tls ...]: the ports of a server, as
vexlo-browse prints them."""
from __future__ import annotations

import argparse
import sys
from typing import List, Optional

from . import Message, VexloError, decode
from . import _browse


def lines(message: Message, indent: str = "") -> List[str]:
    """`name = value` for each member; a response's ports as `ports[i]`, their properties
    indented below them."""
    out = []
    for name, _, _ in message.members:
        value = getattr(message, name)
        if isinstance(value, dict):
            out += [f"{indent}{name}[{key!r}] = {item!r}" for key, item in value.items()]
        elif isinstance(value, list):
            for index, port in enumerate(value):
                out.append(f"{indent}{name}[{index}]")
                out += lines(port, indent + "  ")
        else:
            out.append(f"{indent}{name} = {value!r}")
    return out


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python -m vexlo",
                                     description="A quick look at an encoded message, or at "
                                                 "the ports of a vexlo-browsed.")
    commands = parser.add_subparsers(dest="command", required=True)
    show = commands.add_parser("show", help="print a decoded message, one member a line")
    show.add_argument("file", help="a message in the binary or the JSON form; - for stdin")
    browse = commands.add_parser("browse", help="the ports of a server, as vexlo-browse prints "
                                                "them")
    _browse.add_arguments(browse)
    args = parser.parse_args(argv)
    if args.command == "browse":
        return _browse.run(args)
    try:
        if args.file == "-":
            data = sys.stdin.buffer.read()
        else:
            with open(args.file, "rb") as f:
                data = f.read()
        message = decode(data)
    except (OSError, VexloError) as error:
        print(f"python -m vexlo: {error}", file=sys.stderr)
        return 1
    print(type(message).__name__)
    for line in lines(message, "  "):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
