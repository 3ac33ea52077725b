"""VexloError and its kinds, one per code the C library gives."""
from __future__ import annotations

from typing import Dict, Optional, Type

from . import _native


class VexloError(Exception):
    """A failure the C library reported: its code, the code's name in vexlo_c.h
    ("VEXLO_E_KIND", None for a number that is no code) and the message."""

    code = 0

    def __init__(self, code: int, message: str) -> None:
        super().__init__(message)
        self.code = code
        self.name: Optional[str] = _native.error_name(code)
        self.message = message

    def __str__(self) -> str:
        return f"{self.message} (code {self.code})"


class ArgumentError(VexloError):
    """101: an argument the library refused."""


class Utf8Error(VexloError):
    """102: a text that is not strict UTF-8."""


class NoMemoryError(VexloError, MemoryError):
    """103: the library could not allocate."""


class KindError(VexloError):
    """104: a property whose value is of another kind than asked for."""


class NotFoundError(VexloError):
    """105: no property of that key."""


class UnequalKeyValueCountError(VexloError):
    """201: a property bag whose keys and values differ in number."""


class MalformedTreeError(VexloError):
    """202: a tree of another shape than the class reads, or of another class."""


class MalformedEncodingError(VexloError):
    """203: bytes that encode no tree."""


class LimitExceededError(VexloError):
    """204: an encoding past the decoder's limits."""


class UnencodableTreeError(VexloError):
    """205: a tree the encoders cannot write."""


class InternalError(VexloError):
    """199: anything else the library caught."""


ERRORS: Dict[int, Type[VexloError]] = {
    101: ArgumentError,
    102: Utf8Error,
    103: NoMemoryError,
    104: KindError,
    105: NotFoundError,
    201: UnequalKeyValueCountError,
    202: MalformedTreeError,
    203: MalformedEncodingError,
    204: LimitExceededError,
    205: UnencodableTreeError,
    199: InternalError,
}


def check(code: int) -> None:
    """Raises the error of a failed call, with this thread's last message; nothing for 0."""
    if code:
        raise ERRORS.get(code, VexloError)(code, _native.last_error_message())
