"""encode and decode: a message is built in the C library from its Python values, every one
checked first, and read back from it; the library does all the wire work."""
from __future__ import annotations

from ctypes import byref, c_int, c_int32, c_size_t, c_uint32, c_void_p
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple, Type, TypeVar, Union, overload

from ._errors import check
from ._messages import CLASSES, NUMBER, PROPERTIES, TEXT, Message, PortInfo
from ._native import LIMITS_VERSION, CLimits, copy_out, library
from ._values import I32, I32_MIN, U32, U32_MAX, Form, Node, PropertyValue, form_number

_KIND_EMPTY, _KIND_UNSIGNED, _KIND_INT, _KIND_BOOL, _KIND_TEXT = -1, 1, 2, 3, 4


@dataclass(frozen=True)
class Limits:
    """What decode takes at most: levels below the root, nodes (and the values of every
    sequence), and bytes of input."""

    max_depth: int = 100
    max_nodes: int = 1_000_000
    max_bytes: int = 64 * 1024 * 1024

    def to_c(self) -> CLimits:
        """The limits as the C library takes them (vexlo_limits), each checked to be an int
        from 0 to 4294967295."""
        values = [_number(name, getattr(self, name)) for name in ("max_depth", "max_nodes", "max_bytes")]
        return CLimits(LIMITS_VERSION, *values)


def _number(name: str, value: Any) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} takes an int, not {type(value).__name__}")
    if not 0 <= value <= U32_MAX:
        raise ValueError(f"{name} takes 0 to {U32_MAX}, not {value}")
    return int(value)


def _utf8(name: str, text: Any) -> bytes:
    if not isinstance(text, str):
        raise TypeError(f"{name} takes a str, not {type(text).__name__}")
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError as error:
        raise ValueError(f"{name} is not Unicode text: {error.reason} at {error.start}") from None


# A property prepared for the library: (key, setter, arguments after the key).
_Property = Tuple[bytes, Any, Tuple[Any, ...]]


def _property(key: Any, value: Any) -> _Property:
    utf8_key = _utf8("a property key", key)
    where = f"property {key!r}"
    if isinstance(value, bool):
        return utf8_key, library.vexlo_property_set_bool, (int(value),)
    if isinstance(value, U32):
        return utf8_key, library.vexlo_property_set_u32, (int(value),)
    if isinstance(value, I32):
        return utf8_key, library.vexlo_property_set_i32, (int(value),)
    if isinstance(value, int):
        if 0 <= value <= U32_MAX:
            return utf8_key, library.vexlo_property_set_u32, (int(value),)
        if I32_MIN <= value < 0:
            return utf8_key, library.vexlo_property_set_i32, (int(value),)
        raise ValueError(f"{where}: {value} is neither a U32 (0 to {U32_MAX}) nor a negative "
                         f"I32 (down to {I32_MIN})")
    if isinstance(value, str):
        text = _utf8(where, value)
        return utf8_key, library.vexlo_property_set_text, (text, len(text))
    if isinstance(value, Node):
        data = value.data or None
        return utf8_key, library.vexlo_property_set_node, (form_number(value.form), data,
                                                           len(value.data))
    raise TypeError(f"{where}: a value is a bool, int, U32, I32, str or Node, not "
                    f"{type(value).__name__}")


def _properties(port: Any) -> List[_Property]:
    if not isinstance(port, PortInfo):
        raise TypeError(f"a port is a PortInfo, not {type(port).__name__}")
    if not isinstance(port.properties, dict):
        raise TypeError(f"properties is a dict, not {type(port.properties).__name__}")
    return [_property(key, value) for key, value in port.properties.items()]


def _prepare(message: Any) -> List[Tuple[str, Optional[int], Any]]:
    """Every member of the message checked and converted, before the library sees any."""
    if not isinstance(message, Message) or type(message) not in CLASSES:
        raise TypeError(f"encode takes a message, not {type(message).__name__}")
    prepared: List[Tuple[str, Optional[int], Any]] = []
    for name, number, held in message.members:
        value = getattr(message, name)
        if held == NUMBER:
            prepared.append((held, number, _number(name, value)))
        elif held == TEXT:
            prepared.append((held, number, _utf8(name, value)))
        elif held == PROPERTIES:
            prepared.append((held, None, _properties(message)))
        else:
            if not isinstance(value, list):
                raise TypeError(f"ports is a list, not {type(value).__name__}")
            prepared.append((held, None, [_properties(port) for port in value]))
    return prepared


def _set_properties(port: c_void_p, properties: List[_Property]) -> None:
    for key, setter, arguments in properties:
        check(setter(port, key, len(key), *arguments))


def _build(handle: c_void_p, prepared: List[Tuple[str, Optional[int], Any]]) -> None:
    for held, number, value in prepared:
        if held == NUMBER:
            check(library.vexlo_set_u32(handle, number, value))
        elif held == TEXT:
            check(library.vexlo_set_text(handle, number, value, len(value)))
        elif held == PROPERTIES:
            _set_properties(handle, value)
        else:
            for properties in value:
                port = c_void_p()
                check(library.vexlo_port_add(handle, byref(port)))
                _set_properties(port, properties)


def encode(message: Message, form: Form = "binary") -> bytes:
    """The message's wire form: "binary" (the default) or "json". Every member is checked
    before the library sees any: a value of a wrong type raises TypeError, one out of range (or
    a str that is not Unicode) ValueError; a failure of the library raises its VexloError."""
    form_code = form_number(form)
    prepared = _prepare(message)
    handle = c_void_p()
    check(library.vexlo_message_new(message.number, byref(handle)))
    try:
        _build(handle, prepared)
        data = c_void_p()
        size = c_size_t()
        check(library.vexlo_encode(handle, form_code, byref(data), byref(size)))
        try:
            return copy_out(data.value, size.value)
        finally:
            library.vexlo_free(data)
    finally:
        library.vexlo_message_free(handle)


def _text(getter: Any, *arguments: Any) -> str:
    text = c_void_p()
    size = c_size_t()
    check(getter(*arguments, byref(text), byref(size)))
    return copy_out(text.value, size.value).decode("utf-8")


def _value(port: c_void_p, key: bytes) -> PropertyValue:
    kind = c_int()
    check(library.vexlo_property_kind(port, key, len(key), byref(kind)))
    if kind.value == _KIND_UNSIGNED:
        unsigned = c_uint32()
        check(library.vexlo_property_get_u32(port, key, len(key), byref(unsigned)))
        return U32(unsigned.value)
    if kind.value == _KIND_INT:
        signed = c_int32()
        check(library.vexlo_property_get_i32(port, key, len(key), byref(signed)))
        return I32(signed.value)
    if kind.value == _KIND_BOOL:
        flag = c_int()
        check(library.vexlo_property_get_bool(port, key, len(key), byref(flag)))
        return bool(flag.value)
    if kind.value == _KIND_TEXT:
        return _text(library.vexlo_property_get_text, port, key, len(key))
    if kind.value == _KIND_EMPTY:
        return Node(b"")
    data = c_void_p()
    size = c_size_t()
    check(library.vexlo_property_get_node(port, key, len(key), 0, byref(data), byref(size)))
    try:
        return Node(copy_out(data.value, size.value))
    finally:
        library.vexlo_free(data)


def _read_properties(port: c_void_p) -> Dict[str, PropertyValue]:
    count = c_size_t()
    check(library.vexlo_property_count(port, byref(count)))
    keys = []
    for index in range(count.value):
        key = c_void_p()
        size = c_size_t()
        check(library.vexlo_property_key(port, index, byref(key), byref(size)))
        keys.append(copy_out(key.value, size.value))
    return {key.decode("utf-8"): _value(port, key) for key in keys}


def _read(handle: c_void_p) -> Message:
    cls = CLASSES[library.vexlo_message_class(handle)]
    values: Dict[str, Any] = {}
    for name, number, held in cls.members:
        if held == NUMBER:
            number_value = c_uint32()
            check(library.vexlo_get_u32(handle, number, byref(number_value)))
            values[name] = number_value.value
        elif held == TEXT:
            values[name] = _text(library.vexlo_get_text, handle, number)
        elif held == PROPERTIES:
            values[name] = _read_properties(handle)
        else:
            count = c_size_t()
            check(library.vexlo_port_count(handle, byref(count)))
            ports = []
            for index in range(count.value):
                port = c_void_p()
                check(library.vexlo_port_at(handle, index, byref(port)))
                ports.append(PortInfo(_read_properties(port)))
            values[name] = ports
    message: Message = cls(**values)
    return message


Bytes = Union[bytes, bytearray, memoryview]
M = TypeVar("M", bound=Message)


@overload
def decode(data: Bytes, cls: Type[M], form: Optional[Form] = None,
           limits: Optional[Limits] = None) -> M: ...


@overload
def decode(data: Bytes, cls: None = None, form: Optional[Form] = None,
           limits: Optional[Limits] = None) -> Message: ...


def decode(data: Bytes, cls: Optional[Type[Message]] = None, form: Optional[Form] = None,
           limits: Optional[Limits] = None) -> Message:
    """The message that `data` encodes. The form is told by the binary form's "VXTB" header
    when not given. The class is the one the root's name names when not given (a name of no
    class is a MalformedTreeError); a class given reads the tree by position, whatever its
    root's name, and a tree of another shape is a MalformedTreeError."""
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError(f"decode takes bytes, not {type(data).__name__}")
    data = bytes(data)
    if form is None:
        form = "binary" if data.startswith(b"VXTB") else "json"
    form_code = form_number(form)
    if cls is None:
        class_number = -1
    elif isinstance(cls, type) and cls in CLASSES:
        class_number = cls.number
    else:
        raise TypeError(f"cls is a message class or None, not {cls!r}")
    if limits is not None and not isinstance(limits, Limits):
        raise TypeError(f"limits is a Limits or None, not {type(limits).__name__}")
    c_limits = None if limits is None else byref(limits.to_c())
    handle = c_void_p()
    check(library.vexlo_decode(data, len(data), form_code, class_number, c_limits,
                               byref(handle)))
    try:
        return _read(handle)
    finally:
        library.vexlo_message_free(handle)
