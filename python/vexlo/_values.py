"""The values a port's property holds beside bool and str: numbers that keep their node kind,
and the wire bytes of a node of any other kind."""
from __future__ import annotations

import operator
from dataclasses import dataclass
from typing import Dict, Literal, Union

U32_MAX = 0xFFFFFFFF
I32_MIN = -0x80000000
I32_MAX = 0x7FFFFFFF


class U32(int):
    """An unsigned 32-bit number (the node kind ScalarType<unsigned int>), made from an int
    (a float or a text is refused rather than converted)."""

    def __new__(cls, value: int = 0) -> "U32":
        number = int.__new__(cls, operator.index(value))
        if not 0 <= number <= U32_MAX:
            raise ValueError(f"U32 takes 0 to {U32_MAX}, not {int(number)}")
        return number

    def __repr__(self) -> str:
        return f"U32({int(self)})"


class I32(int):
    """A signed 32-bit number (the node kind ScalarType<int>)."""

    def __new__(cls, value: int = 0) -> "I32":
        number = int.__new__(cls, operator.index(value))
        if not I32_MIN <= number <= I32_MAX:
            raise ValueError(f"I32 takes {I32_MIN} to {I32_MAX}, not {int(number)}")
        return number

    def __repr__(self) -> str:
        return f"I32({int(self)})"


Form = Literal["binary", "json"]
"""The names of the two wire forms."""

FORMS: Dict[str, int] = {"binary": 0, "json": 1}


@dataclass(frozen=True)
class Node:
    """A value of any kind as the wire form of its node; Node(b"") is an empty value. Decoded
    values of kinds other than bool, text and the two numbers come in the binary form."""

    data: bytes
    form: Form = "binary"

    def __post_init__(self) -> None:
        if not isinstance(self.data, (bytes, bytearray, memoryview)):
            raise TypeError(f"Node takes bytes, not {type(self.data).__name__}")
        object.__setattr__(self, "data", bytes(self.data))
        form_number(self.form)


PropertyValue = Union[bool, int, str, Node]

# The kinds a property value is told by, as message equality compares them; the kind of a plain
# int is the one it encodes as.
KIND_U32, KIND_I32, KIND_BOOL, KIND_TEXT, KIND_NODE, KIND_NONE = range(6)


def kind_of(value: object) -> int:
    """The kind `value` encodes as: a plain int is a U32 from 0 to U32_MAX and an I32 when
    negative down to I32_MIN; KIND_NONE for what encode refuses."""
    if isinstance(value, bool):
        return KIND_BOOL
    if isinstance(value, U32):
        return KIND_U32
    if isinstance(value, I32):
        return KIND_I32
    if isinstance(value, int):
        if 0 <= value <= U32_MAX:
            return KIND_U32
        return KIND_I32 if I32_MIN <= value < 0 else KIND_NONE
    if isinstance(value, str):
        return KIND_TEXT
    return KIND_NODE if isinstance(value, Node) else KIND_NONE


def form_number(form: object) -> int:
    """The C library's number of a wire form's name."""
    if not isinstance(form, str):
        raise TypeError(f"a form is 'binary' or 'json', not {type(form).__name__}")
    try:
        return FORMS[form]
    except KeyError:
        raise ValueError(f"a form is 'binary' or 'json', not {form!r}") from None
