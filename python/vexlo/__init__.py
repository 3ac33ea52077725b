"""The browse service's messages from Python, over VexloCommon's C library (ctypes).

    import vexlo
    data = vexlo.encode(vexlo.StopBrowseIn(service_id=1, session_id=2, browse_id=300))
    message = vexlo.decode(data)          # StopBrowseIn(service_id=1, ...)

    with vexlo.Client("lab-7", 5150) as client:   # a vexlo-browsed on the network
        ports = client.browse()                    # [PortInfo(properties={...}), ...]

Every encode and decode happens in the C library, one call a message, which the package loads
from VEXLO_C_LIBRARY when that is set, else from its own folder, else from the system. A form
is "binary" or "json" (the type vexlo.Form)."""
from __future__ import annotations

from ._native import library as _library, library_path as _library_path
from ._errors import (ArgumentError, InternalError, KindError, LimitExceededError,
                      MalformedEncodingError, MalformedTreeError, NoMemoryError, NotFoundError,
                      UnencodableTreeError, UnequalKeyValueCountError, Utf8Error, VexloError)
from ._values import I32, U32, Form, Node, PropertyValue
from ._messages import (BrowseResponseOut, BrowseStatusOut, CloseIn, Message, PortInfo,
                        ServerStatusOut, ServiceCreateIn, SessionOpenIn, SessionStatusOut,
                        StartBrowseIn, StopBrowseIn, CLASSES as _CLASSES)
from ._codec import Limits, decode, encode
from ._client import (Client, ClientError, ClientTimeoutError, ClosedError, ConnectError,
                      ProtocolError, StatusError, TlsError)

__version__ = "1.0.0"

MESSAGE_CLASSES = tuple(_CLASSES)


def library_path() -> str:
    """What the C library was loaded from: a file's path, or the name the system resolved."""
    return _library_path


def library_version() -> str:
    """The C library's version, "major.minor.patch"."""
    number = _library.vexlo_version()
    return f"{number // 10000}.{number // 100 % 100}.{number % 100}"


__all__ = [
    "ArgumentError", "BrowseResponseOut", "BrowseStatusOut", "Client", "ClientError",
    "ClientTimeoutError", "CloseIn", "ClosedError", "ConnectError", "Form", "I32",
    "InternalError", "KindError", "LimitExceededError", "Limits", "MESSAGE_CLASSES",
    "MalformedEncodingError", "MalformedTreeError", "Message", "NoMemoryError", "Node",
    "NotFoundError", "PortInfo", "PropertyValue", "ProtocolError", "ServerStatusOut",
    "ServiceCreateIn", "SessionOpenIn", "SessionStatusOut", "StartBrowseIn", "StatusError",
    "StopBrowseIn", "TlsError", "U32",
    "UnencodableTreeError", "UnequalKeyValueCountError", "Utf8Error", "VexloError", "decode",
    "encode", "library_path", "library_version",
]
