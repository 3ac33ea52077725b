"""python -m vexlo browse: what vexlo-browse prints, from Python. A table of the ports (-v
every property), one JSON document a response (--json), and with --watch each change as a
line: `+` a port plugged in, `-` one unplugged, `~` a property that changed."""
from __future__ import annotations

import argparse
import signal
import ssl
import sys
import time
from types import FrameType
from typing import Dict, List, Optional, Sequence, TextIO, Tuple

from ._client import DEFAULT_PORT, Client, ClientError, StatusError, format_address
from ._messages import PortInfo
from ._values import I32, Node, PropertyValue

PROGRAM = "python -m vexlo browse"
Ports = List[PortInfo]


def parse_address(text: str) -> Tuple[str, int]:
    """HOST, HOST:PORT, [V6] or [V6]:PORT; a bare IPv6 address (two colons or more) is a host.
    ValueError for anything else."""
    host, port = text, ""
    if text.startswith("["):
        close = text.find("]")
        rest = text[close + 1:] if close > 0 else ""
        if close < 0 or (rest and (not rest.startswith(":") or len(rest) == 1)):
            raise ValueError(f"not HOST[:PORT]: {text}")
        host, port = text[1:close], rest[1:]
    elif text.count(":") == 1:
        host, port = text.split(":")
        if not port:
            raise ValueError(f"not HOST[:PORT]: {text}")
    if not host:
        raise ValueError(f"not HOST[:PORT]: {text}")
    if not port:
        return host, DEFAULT_PORT
    if not port.isdigit() or len(port) > 5 or not 0 < int(port) <= 65535:
        raise ValueError(f"not HOST[:PORT]: {text}")
    return host, int(port)


def printable(text: str) -> str:
    """A text from the server shown safely: control characters (a terminal's escape sequences
    among them) as \\xNN, never sent to the terminal as they are."""
    return "".join(f"\\x{ord(c):02X}" if ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 else c
                   for c in text)


def json_text(text: str) -> str:
    """A JSON string of `text`: quotes, backslashes and control characters escaped, the rest
    as it is."""
    out = ['"']
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif ord(c) < 0x20:
            out.append(f"\\u{ord(c):04x}")
        else:
            out.append(c)
    return "".join(out) + '"'


def value_text(value: Optional[PropertyValue], as_json: bool) -> str:
    """A property's value as JSON (numbers as numbers, texts as strings) or for people;
    absent as null or `-`."""
    if value is None:
        return "null" if as_json else "-"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(int(value))
    if isinstance(value, str):
        return json_text(value) if as_json else printable(value)
    # A node of another kind than the server's ports hold: its binary form in hex.
    shown = f"node {value.data.hex()}" if isinstance(value, Node) else repr(value)
    return json_text(shown) if as_json else shown


def _text(port: PortInfo, key: str) -> str:
    return value_text(port.properties.get(key), False)


def _hex4(value: Optional[PropertyValue]) -> str:
    """An unsigned number as four hex digits at least; "" for anything else."""
    if isinstance(value, int) and not isinstance(value, (bool, I32)) and value >= 0:
        return f"{int(value):04x}"
    return ""


def vid_pid(port: PortInfo) -> str:
    """`0403:6001`, or `-` when a number is missing."""
    vendor = _hex4(port.properties.get("VendorId"))
    product = _hex4(port.properties.get("ProductId"))
    return f"{vendor}:{product}" if vendor and product else "-"


def json_document(ports: Ports) -> str:
    """One line: {"ports": [{"PortName": "ttyUSB0", "VendorId": 1027, ...}, ...]}, the keys of
    each port in order."""
    documents = []
    for port in ports:
        members = [f"{json_text(key)}: {value_text(port.properties[key], True)}"
                   for key in sorted(port.properties)]
        documents.append("{" + ", ".join(members) + "}")
    return '{"ports": [' + ", ".join(documents) + "]}"


def _property_line(key: str, value: PropertyValue) -> str:
    shown = value_text(value, False)
    if key in ("VendorId", "ProductId") and _hex4(value):
        shown = _hex4(value)
    return f"{printable(key)}: {shown}"


def table(ports: Ports, verbose: bool = False) -> str:
    """One row a port under a header, widths fitted to the data; with `verbose` every
    property of a port, one a line under its row."""
    rows = [["PORT", "DESCRIPTION", "MANUFACTURER", "VID:PID", "SERIAL"]]
    rows += [[_text(p, "PortName"), _text(p, "Description"), _text(p, "Manufacturer"),
              vid_pid(p), _text(p, "SerialNumber")] for p in ports]
    widths = [max(len(row[column]) for row in rows) for column in range(len(rows[0]))]
    out = []
    for index, row in enumerate(rows):
        out.append("".join(cell + " " * (widths[column] - len(cell) + 2)
                           if column + 1 < len(row) else cell
                           for column, cell in enumerate(row)) + "\n")
        if verbose and index > 0:
            properties = ports[index - 1].properties
            out += [f"    {_property_line(key, properties[key])}\n" for key in sorted(properties)]
    return "".join(out)


def _by_name(ports: Ports) -> Dict[str, PortInfo]:
    named: Dict[str, PortInfo] = {}
    for port in ports:
        name = port.properties.get("PortName")
        if isinstance(name, str):
            named.setdefault(name, port)
    return named


def changes(before: Ports, now: Ports, stamp: Optional[str] = None) -> str:
    """The lines that tell how `now` differs from `before`, each after a local time stamp:
    `-` a port that went, `+` one that came, `~` a property of a port that changed (one line
    each), in the order of the names."""
    stamp = time.strftime("%Y-%m-%d %H:%M:%S") if stamp is None else stamp
    old, current = _by_name(before), _by_name(now)
    out = [f"{stamp} - {printable(name)}\n" for name in sorted(old) if name not in current]
    for name in sorted(current):
        port = current[name]
        if name not in old:
            out.append(f"{stamp} + {printable(name)} {_text(port, 'Description')} "
                       f"{vid_pid(port)} {_text(port, 'SerialNumber')}\n")
            continue
        was = old[name].properties
        for key in sorted(set(was) | set(port.properties)):
            start = value_text(was[key], True) if key in was else "-"
            end = value_text(port.properties[key], True) if key in port.properties else "-"
            if start != end:
                out.append(f"{stamp} ~ {printable(name)} {printable(key)}: {start} -> {end}\n")
    return "".join(out)


def add_arguments(parser: argparse.ArgumentParser) -> None:
    """The options of `browse`, those of vexlo-browse."""
    parser.add_argument("address", nargs="?", default="localhost", metavar="HOST[:PORT]",
                        help="the server (localhost:5150; an IPv6 address as [::1]:5150)")
    parser.add_argument("-v", "--verbose", action="store_true",
                        help="every property of each port, one a line under it")
    parser.add_argument("--json", action="store_true", help="one JSON document a response")
    parser.add_argument("--watch", action="store_true",
                        help="keep the browse open and print each change until Ctrl-C")
    parser.add_argument("--tls", action="store_true",
                        help="TLS, the server verified against the system's CAs or --ca")
    parser.add_argument("--ca", metavar="FILE", help="the CA of the server's certificate (PEM)")
    parser.add_argument("--cert", metavar="FILE", help="the client's certificate (PEM)")
    parser.add_argument("--key", metavar="FILE", help="the key of --cert")
    parser.add_argument("--server-name", metavar="NAME",
                        help="the name in the server's certificate, when not HOST")
    parser.add_argument("--timeout", type=int, default=10, metavar="SECONDS",
                        help="for the connection and each reply (10)")


def tls_context(address: str, ca: Optional[str], cert: Optional[str],
                key: Optional[str]) -> ssl.SSLContext:
    """A client context: the server verified against `ca` (else the system's CAs), TLS 1.2 at
    least, never renegotiated, with the client's certificate when given."""
    def failed(what: str, error: Exception) -> ClientError:
        reason = error.strerror if isinstance(error, OSError) and error.strerror else str(error)
        return ClientError(f"TLS with {address} failed: {what}: {reason[:1].lower()}{reason[1:]}",
                           address)

    try:
        context = ssl.create_default_context(cafile=ca)
    except (OSError, ssl.SSLError) as error:
        raise failed(f"cannot read the CA file {ca}", error) from error
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.options |= getattr(ssl, "OP_NO_RENEGOTIATION", 0)
    if cert:
        try:
            context.load_cert_chain(cert, key)
        except (OSError, ssl.SSLError) as error:
            raise failed(f"cannot read the certificate {cert} or the key {key}", error) from error
    return context


class _Stop(Exception):
    """SIGINT or SIGTERM during --watch."""


class _Signals:
    """While a watch runs: the first SIGINT or SIGTERM ends the wait for the next change
    (raises _Stop where the program waits); later ones are noted only, so that stopping the
    browse and closing are not cut off."""

    def __init__(self) -> None:
        self.signalled = False

    def __call__(self, signum: int, frame: Optional[FrameType]) -> None:
        if not self.signalled:
            self.signalled = True
            raise _Stop()


def _watch(client: Client, as_json: bool, verbose: bool, out: TextIO) -> None:
    last: Optional[Ports] = None
    for ports in client.watch():
        if as_json:
            out.write(json_document(ports) + "\n")
        elif last is None:
            out.write(table(ports, verbose))
        else:
            out.write(changes(last, ports))
        out.flush()
        last = ports


def run(args: argparse.Namespace, out: TextIO = sys.stdout, err: TextIO = sys.stderr) -> int:
    """Exit status: 0 done, 1 a reply reported an error, 2 the connection or the exchange
    failed (or the command line was wrong), 130 when a watch stopped by a signal could not
    then stop the browse and close."""
    def say(line: str) -> None:
        out.flush()
        err.write(f"{PROGRAM}: {line}\n")

    try:
        host, port = parse_address(args.address)
    except ValueError as error:
        say(str(error))
        return 2
    if bool(args.cert) != bool(args.key):
        say("--cert and --key go together")
        return 2
    if not 1 <= args.timeout <= 3600:
        say("--timeout needs a number of seconds from 1 to 3600")
        return 2
    address = format_address(host, port)
    signals = _Signals()
    try:
        context = None
        if args.tls or args.ca or args.cert:
            context = tls_context(address, args.ca, args.cert, args.key)
        client = Client(host, port, ssl_context=context, timeout=args.timeout,
                        server_hostname=args.server_name)
        if not args.watch:
            with client:
                ports = client.browse()
            out.write(json_document(ports) + "\n" if args.json else table(ports, args.verbose))
            return 0
        previous = {number: signal.signal(number, signals)
                    for number in (signal.SIGINT, signal.SIGTERM)}
        try:
            with client:
                try:
                    _watch(client, args.json, args.verbose, out)
                except _Stop:
                    pass  # the generator stopped its browse; `with` closes the rest, or fails
        except _Stop:
            pass  # a signal while connecting: nothing is left open
        finally:
            for number, handler in previous.items():
                signal.signal(number, handler)
        return 0
    except ClientError as error:
        if signals.signalled:
            say(f"stopped by a signal, then {error}")
            return 130
        say(str(error))
        return 1 if isinstance(error, StatusError) else 2


def main(argv: Optional[Sequence[str]] = None) -> int:
    """`browse` alone, as `python -m vexlo browse ARGS` runs it."""
    parser = argparse.ArgumentParser(prog=PROGRAM)
    add_arguments(parser)
    return run(parser.parse_args(argv))
