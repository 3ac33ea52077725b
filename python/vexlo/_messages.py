"""The ten message classes of the browse service as dataclasses. The order of the classes is
the C library's class numbering, the order of each class's fields the order of its tree; both
are checked against the library's own listing when the package is imported."""
from __future__ import annotations

from dataclasses import dataclass, field, fields
from typing import Any, ClassVar, Dict, List, Optional, Tuple, Type, TypeVar

from . import _native
from ._values import KIND_NONE, PropertyValue, kind_of

NUMBER, TEXT, PROPERTIES, PORTS = "number", "text", "properties", "ports"

# Every member: its Python name, its number in the C library (None for the bag and the
# records, which have calls of their own) and how it is held.
MEMBERS: Dict[str, Tuple[Optional[int], str]] = {
    "service_id": (100, NUMBER),
    "session_id": (101, NUMBER),
    "browse_id": (102, NUMBER),
    "status_code": (103, NUMBER),
    "server_status": (104, TEXT),
    "session_status": (105, TEXT),
    "browse_status": (106, TEXT),
    "service_specification": (107, TEXT),
    "session_configuration": (108, TEXT),
    "browse_parameters": (109, TEXT),
    "properties": (None, PROPERTIES),
    "ports": (None, PORTS),
}


def _kind_key(value: object) -> object:
    # What tells a property value's kind apart: the kind it encodes as, or for a value that
    # encode refuses, its type.
    kind = kind_of(value)
    return type(value) if kind == KIND_NONE else kind


def _same(ours: object, theirs: object) -> bool:
    if isinstance(ours, dict) and isinstance(theirs, dict):
        return ours.keys() == theirs.keys() and all(
            _kind_key(value) == _kind_key(theirs[key]) and value == theirs[key]
            for key, value in ours.items())
    return ours == theirs


class Message:
    """The base of the message classes: `number` is the class's number in the C library.

    Two messages are equal when they are of the same class and their members are equal, the
    kinds of property values included: a U32, an I32, a bool, a str and a Node are five kinds,
    and a plain int is of the kind it encodes as (U32 from 0 to 4294967295, I32 when negative).
    So PortInfo({"X": U32(5)}) != PortInfo({"X": I32(5)}) and PortInfo({"X": 1}) !=
    PortInfo({"X": True}), as their bytes differ, while PortInfo({"X": 5}) ==
    PortInfo({"X": U32(5)}). The values alone compare as ints do (U32(5) == I32(5) == 5)."""

    number: ClassVar[int] = -1
    # (name, C member number or None, how it is held), in the order of the tree.
    members: ClassVar[Tuple[Tuple[str, Optional[int], str], ...]] = ()

    def __eq__(self, other: object) -> bool:
        if other.__class__ is not self.__class__:
            return NotImplemented
        return all(_same(getattr(self, name), getattr(other, name)) for name, _, _ in self.members)


CLASSES: List[Type[Message]] = []
M = TypeVar("M", bound=Type[Message])


def _message(cls: M) -> M:
    # The dataclasses are made with eq=False, so that Message.__eq__ compares them.
    cls.number = len(CLASSES)
    cls.members = tuple((f.name,) + MEMBERS[f.name] for f in fields(cls))
    CLASSES.append(cls)
    return cls


@_message
@dataclass(eq=False)
class ServiceCreateIn(Message):
    """The request that creates a service: its identifier and the XML text that describes the
    service. Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    service_specification: str = ""


@_message
@dataclass(eq=False)
class SessionOpenIn(Message):
    """The request that opens a session of a service: the service's and the session's
    identifiers and the session's configuration, an XML text.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    session_configuration: str = ""


@_message
@dataclass(eq=False)
class StartBrowseIn(Message):
    """The request that starts a browse in a session: the three identifiers and the browse's
    parameters, an XML text.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0
    browse_parameters: str = ""


@_message
@dataclass(eq=False)
class StopBrowseIn(Message):
    """The request that stops a browse: the service's, the session's and the browse's
    identifiers.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0


@_message
@dataclass(eq=False)
class CloseIn(Message):
    """The request that closes a service, a session or a browse: the three identifiers.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0


@_message
@dataclass(eq=False)
class ServerStatusOut(Message):
    """The server's status in reply: the service's and the session's identifiers, a status
    code and the status, an XML text.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    status_code: int = 0
    server_status: str = ""


@_message
@dataclass(eq=False)
class SessionStatusOut(Message):
    """A session's status in reply: the service's and the session's identifiers, a status
    code and the status, an XML text.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    status_code: int = 0
    session_status: str = ""


@_message
@dataclass(eq=False)
class BrowseStatusOut(Message):
    """A browse's status in reply: the three identifiers, a status code and the status, an XML
    text.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0
    status_code: int = 0
    browse_status: str = ""


@_message
@dataclass(eq=False)
class PortInfo(Message):
    """One port found by a browse: its properties, a dict from key to value (bool, U32, I32,
    str or Node). Keys decode in code point order. Two ports are equal when they hold the same
    keys with values equal and of the same kind, a plain int being of the kind it encodes as:
    PortInfo({"X": 5}) == PortInfo({"X": U32(5)}), but PortInfo({"X": U32(5)}) !=
    PortInfo({"X": I32(5)}) and PortInfo({"X": 1}) != PortInfo({"X": True})."""

    properties: Dict[str, PropertyValue] = field(default_factory=dict)


@_message
@dataclass(eq=False)
class BrowseResponseOut(Message):
    """A browse's reply: the three identifiers and the ports found, a list of PortInfo.
    Its numbers are ints from 0 to 4294967295."""

    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0
    ports: List[PortInfo] = field(default_factory=list)


def check_listing() -> None:
    """Refuses a library whose classes or members are not those above: the numbers would
    reach the wrong members. A later library may append classes."""
    listed = _native.listing()
    for cls in CLASSES:
        ours = (cls.__name__, tuple(m[1] for m in cls.members if m[1] is not None))
        theirs = listed[cls.number] if cls.number < len(listed) else None
        if theirs != ours:
            raise ImportError(f"vexlo: {_native.library_path} lists class {cls.number} as "
                              f"{theirs}, this package as {ours}")


check_listing()
