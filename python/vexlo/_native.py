"""The C library (libvexlo_c.so.1, vexlo_c.dll) through ctypes: where it is loaded from, and
every function of vexlo_c.h declared once, in one table."""
from __future__ import annotations

import ctypes
import os
import sys
from ctypes import POINTER, c_char_p, c_int, c_int32, c_size_t, c_uint32, c_void_p
from typing import Any, Dict, List, Optional, Sequence, Tuple


class CLimits(ctypes.Structure):
    """vexlo_limits."""

    _fields_ = [
        ("version", c_uint32),
        ("max_depth", c_uint32),
        ("max_nodes", c_uint32),
        ("max_bytes", c_uint32),
    ]


LIMITS_VERSION = 1

# Handles (vexlo_message*) and memory the library hands out travel as c_void_p; an output
# pointer of any pointer type is a POINTER(c_void_p). Input texts and bytes are c_char_p, which
# takes a bytes object as it stands, U+0000 included: the size travels beside it.
_handle = c_void_p
_out_pointer = POINTER(c_void_p)
_key = (c_char_p, c_size_t)

# name: (restype, argtypes), in the order of vexlo_c.h.
FUNCTIONS: Dict[str, Tuple[Any, Tuple[Any, ...]]] = {
    "vexlo_version": (c_uint32, ()),
    "vexlo_class_name": (c_char_p, (c_int,)),
    "vexlo_class_member": (c_int, (c_int, c_size_t)),
    "vexlo_message_new": (c_int, (c_int, _out_pointer)),
    "vexlo_message_free": (None, (_handle,)),
    "vexlo_message_class": (c_int, (_handle,)),
    "vexlo_message_copy": (c_int, (_handle, _out_pointer)),
    "vexlo_encode": (c_int, (_handle, c_int, _out_pointer, POINTER(c_size_t))),
    "vexlo_decode": (c_int, (c_char_p, c_size_t, c_int, c_int, POINTER(CLimits), _out_pointer)),
    "vexlo_free": (None, (c_void_p,)),
    "vexlo_get_u32": (c_int, (_handle, c_int, POINTER(c_uint32))),
    "vexlo_set_u32": (c_int, (_handle, c_int, c_uint32)),
    "vexlo_get_text": (c_int, (_handle, c_int, _out_pointer, POINTER(c_size_t))),
    "vexlo_set_text": (c_int, (_handle, c_int, c_char_p, c_size_t)),
    "vexlo_port_count": (c_int, (_handle, POINTER(c_size_t))),
    "vexlo_port_at": (c_int, (_handle, c_size_t, _out_pointer)),
    "vexlo_port_add": (c_int, (_handle, _out_pointer)),
    "vexlo_port_remove": (c_int, (_handle, c_size_t)),
    "vexlo_property_count": (c_int, (_handle, POINTER(c_size_t))),
    "vexlo_property_key": (c_int, (_handle, c_size_t, _out_pointer, POINTER(c_size_t))),
    "vexlo_property_kind": (c_int, (_handle, *_key, POINTER(c_int))),
    "vexlo_property_get_u32": (c_int, (_handle, *_key, POINTER(c_uint32))),
    "vexlo_property_get_i32": (c_int, (_handle, *_key, POINTER(c_int32))),
    "vexlo_property_get_bool": (c_int, (_handle, *_key, POINTER(c_int))),
    "vexlo_property_get_text": (c_int, (_handle, *_key, _out_pointer, POINTER(c_size_t))),
    "vexlo_property_set_u32": (c_int, (_handle, *_key, c_uint32)),
    "vexlo_property_set_i32": (c_int, (_handle, *_key, c_int32)),
    "vexlo_property_set_bool": (c_int, (_handle, *_key, c_int)),
    "vexlo_property_set_text": (c_int, (_handle, *_key, c_char_p, c_size_t)),
    "vexlo_property_get_node": (c_int, (_handle, *_key, c_int, _out_pointer, POINTER(c_size_t))),
    "vexlo_property_set_node": (c_int, (_handle, *_key, c_int, c_char_p, c_size_t)),
    "vexlo_property_remove": (c_int, (_handle, *_key)),
    "vexlo_last_error_code": (c_int, ()),
    "vexlo_last_error_message": (c_char_p, ()),
    "vexlo_error_name": (c_char_p, (c_int,)),
    "vexlo_decode_flat": (c_int, (c_char_p, c_size_t, c_int, c_int, POINTER(CLimits), _out_pointer,
                                  POINTER(c_size_t))),
    "vexlo_encode_flat": (c_int, (c_char_p, c_size_t, c_int, POINTER(CLimits), _out_pointer,
                                  POINTER(c_size_t))),
}

LIBRARY_NAME = "vexlo_c.dll" if sys.platform == "win32" else "libvexlo_c.so.1"


def candidates() -> List[Tuple[str, str]]:
    """Where the library is looked for, in order, as (where, what is loaded): the file that
    VEXLO_C_LIBRARY names when it is set (and nothing else then), else the package's own
    folder (a wheel carries the library there), else the system's search."""
    named = os.environ.get("VEXLO_C_LIBRARY")
    if named:
        return [("VEXLO_C_LIBRARY", named)]
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)
    return [("the package's folder", here), ("the system's library path", LIBRARY_NAME)]


def _load() -> Tuple[ctypes.CDLL, str]:
    tried = []
    for where, what in candidates():
        if os.path.isabs(what) and not os.path.exists(what):
            tried.append(f"{where}: {what} (no such file)")
            continue
        try:
            return ctypes.CDLL(what), what
        except OSError as error:
            tried.append(f"{where}: {what} ({error})")
    raise ImportError("vexlo: the C library of VexloCommon was not found; tried\n  "
                      + "\n  ".join(tried))


def _declare(library: ctypes.CDLL, path: str) -> None:
    for name, (restype, argtypes) in FUNCTIONS.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            raise ImportError(f"vexlo: {path} has no {name}: this package needs the flat "
                              f"buffer of VexloCommon's C interface 1.1 (VEXLO_C_1.1)") from None
        function.restype = restype
        function.argtypes = argtypes


library, library_path = _load()
_declare(library, library_path)


def last_error_message() -> str:
    """This thread's last failure's message, copied at once."""
    message = library.vexlo_last_error_message() or b""
    return message.decode("utf-8", "replace")


def error_name(code: int) -> Optional[str]:
    """The name vexlo_c.h gives a code ("VEXLO_E_KIND"); None for a number that is no code."""
    name = library.vexlo_error_name(code)
    return None if name is None else name.decode("utf-8")


def copy_out(pointer: Optional[int], size: int) -> bytes:
    """The bytes a borrowed pointer shows, copied into Python before anything else runs."""
    if not size:
        return b""
    if pointer is None:
        raise RuntimeError(f"vexlo: the C library gave {size} bytes at a null pointer")
    return ctypes.string_at(pointer, size)


def listing() -> Sequence[Tuple[str, Tuple[int, ...]]]:
    """The library's own list of classes and of their members' numbers."""
    classes: List[Tuple[str, Tuple[int, ...]]] = []
    number = 0
    while True:
        name = library.vexlo_class_name(number)
        if name is None:
            return classes
        members: List[int] = []
        while True:
            member = library.vexlo_class_member(number, len(members))
            if member < 0:
                break
            members.append(member)
        classes.append((name.decode("utf-8"), tuple(members)))
        number += 1
