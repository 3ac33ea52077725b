"""The ten message classes of the browse service as dataclasses. The order of the classes is
the C library's class numbering, the order of each class's fields the order of its tree; both
are checked against the library's own listing when the package is imported."""
from __future__ import annotations

from dataclasses import dataclass, field, fields
from typing import ClassVar, Dict, List, Tuple, Type

from . import _native
from ._values import PropertyValue

NUMBER, TEXT, PROPERTIES, PORTS = "number", "text", "properties", "ports"

# Every member: its Python name, its number in the C library (None for the bag and the
# records, which have calls of their own) and how it is held.
MEMBERS: Dict[str, Tuple[object, str]] = {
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


class Message:
    """The base of the message classes: `number` is the class's number in the C library."""

    number: ClassVar[int] = -1
    # (name, C member number or None, how it is held), in the order of the tree.
    members: ClassVar[Tuple[Tuple[str, object, str], ...]] = ()


CLASSES: List[Type[Message]] = []


def _message(cls: Type[Message]) -> Type[Message]:
    cls.number = len(CLASSES)
    cls.members = tuple((f.name,) + MEMBERS[f.name] for f in fields(cls))  # type: ignore[arg-type]
    CLASSES.append(cls)
    return cls


@_message
@dataclass
class ServiceCreateIn(Message):
    service_id: int = 0
    service_specification: str = ""


@_message
@dataclass
class SessionOpenIn(Message):
    service_id: int = 0
    session_id: int = 0
    session_configuration: str = ""


@_message
@dataclass
class StartBrowseIn(Message):
    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0
    browse_parameters: str = ""


@_message
@dataclass
class StopBrowseIn(Message):
    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0


@_message
@dataclass
class CloseIn(Message):
    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0


@_message
@dataclass
class ServerStatusOut(Message):
    service_id: int = 0
    session_id: int = 0
    status_code: int = 0
    server_status: str = ""


@_message
@dataclass
class SessionStatusOut(Message):
    service_id: int = 0
    session_id: int = 0
    status_code: int = 0
    session_status: str = ""


@_message
@dataclass
class BrowseStatusOut(Message):
    service_id: int = 0
    session_id: int = 0
    browse_id: int = 0
    status_code: int = 0
    browse_status: str = ""


@_message
@dataclass
class PortInfo(Message):
    properties: Dict[str, PropertyValue] = field(default_factory=dict)


@_message
@dataclass
class BrowseResponseOut(Message):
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
