"""encode and decode, each one crossing into the C library a message: decode has the library
read the wire bytes into a flat buffer (vexlo_c.h, "The flat buffer") and takes that apart in
bulk; encode checks every value, lays the message out as a flat buffer and has the library
write the wire form from it. The library does all the wire work: the flat buffer is no wire
form, only the way across."""
from __future__ import annotations

import struct
import sys
from array import array
from ctypes import byref, c_size_t, c_void_p, string_at
from dataclasses import dataclass
from itertools import islice
from typing import Any, Callable, Dict, List, Optional, Tuple, Type, TypeVar, Union, overload

from ._errors import LimitExceededError, UnencodableTreeError, check
from ._messages import CLASSES, NUMBER, PORTS, PROPERTIES, TEXT, Message, PortInfo
from ._native import LIMITS_VERSION, CLimits, copy_out, library
from ._values import I32, I32_MIN, U32, U32_MAX, Form, Node, PropertyValue, form_number

_CLASS_SET = frozenset(CLASSES)

# The node kinds as the per-property calls number them (VEXLO_KIND_...).
_KIND_EMPTY, _KIND_UNSIGNED, _KIND_INT, _KIND_BOOL, _KIND_TEXT = -1, 1, 2, 3, 4

# The flat buffer: a header of the magic and ten words, then the columns (vexlo_c.h).
_FLAT_MAGIC = b"VXFL"
_FLAT_VERSION = 1
_FLAT_HEADER = struct.Struct("<4s10I")
_FLAT_SEPARATOR = 0xFF
# A kind byte: the wire forms' tag of the value's node; CARRIED + the tag for a value carried as
# its node's binary form.
_FLAT_EMPTY, _FLAT_UNSIGNED, _FLAT_INT, _FLAT_BOOL, _FLAT_TEXT = 0, 2, 3, 4, 5
_FLAT_CARRIED = 0x80
# The binary form's header, after which the root's tag comes; the tags run from 1 to 11.
_BINARY_HEADER = b"VXTB\x01"
_LAST_TAG = 11
# The separator as a str decoded with surrogateescape: one split gives every text of a pool.
_SPLIT = bytes([_FLAT_SEPARATOR]).decode("utf-8", "surrogateescape")

# 32-bit words: little-endian in the buffer, byte-swapped on a big-endian machine.
_WORD = "I" if array("I").itemsize == 4 else "L"
_SWAP = sys.byteorder == "big"


def _words(buffer: bytes, start: int, size: int) -> List[int]:
    if not _SWAP:
        return memoryview(buffer)[start:start + 4 * size].cast(_WORD).tolist()
    words = array(_WORD)
    words.frombytes(buffer[start:start + 4 * size])
    words.byteswap()
    return words.tolist()


def _word_bytes(words: List[int]) -> bytes:
    column = array(_WORD, words)
    if _SWAP:
        column.byteswap()
    return column.tobytes()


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


_DEFAULT_LIMITS = Limits()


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


def _layout(number: int, members: List[int], sizes: List[int], keys: List[int],
            values: List[int], kinds: bytes, texts: List[bytes], nodes: List[bytes]) -> bytes:
    """A flat buffer from its columns; `texts` are the pool's texts in UTF-8, `nodes` the
    carried nodes in the binary form."""
    words = members + sizes + keys + values
    node_bytes = b""
    if nodes:
        words += map(len, nodes)
        node_bytes = b"".join(nodes)
    column = _word_bytes(words)
    texts.append(b"")
    pool = b"\xff".join(texts)
    del texts[-1]
    size = _FLAT_HEADER.size + len(column) + len(kinds) + len(pool) + len(node_bytes)
    if size > U32_MAX:
        raise UnencodableTreeError(205, f"the message's flat buffer would take {size} bytes, "
                                        f"more than {U32_MAX}")
    header = _FLAT_HEADER.pack(_FLAT_MAGIC, _FLAT_VERSION, size, number, len(members),
                               len(sizes), len(keys), len(texts), len(pool), len(nodes),
                               len(node_bytes))
    return b"".join((header, column, kinds, pool, node_bytes))


def _carried(data: bytes) -> int:
    """The kind byte of a value carried as a node in the binary form: the root's tag. Bytes
    whose tag cannot be read are carried under tag 1, for the library to refuse them as it
    refuses them anywhere."""
    tag = data[5] if len(data) > 5 and data.startswith(_BINARY_HEADER) else 0
    return _FLAT_CARRIED | (tag if 1 <= tag <= _LAST_TAG else 1)


def _binary_node(key: str, data: bytes) -> bytes:
    """The binary form of a node given in the JSON form, from the library (a PortInfo of its
    own holds it), refused as the library refuses a property set from that JSON."""
    utf8_key = key.encode("utf-8")
    port = c_void_p()
    check(library.vexlo_message_new(PortInfo.number, byref(port)))
    try:
        check(library.vexlo_property_set_node(port, utf8_key, len(utf8_key), 1, data, len(data)))
        binary = c_void_p()
        size = c_size_t()
        check(library.vexlo_property_get_node(port, utf8_key, len(utf8_key), 0, byref(binary),
                                              byref(size)))
        try:
            return copy_out(binary.value, size.value)
        finally:
            library.vexlo_free(binary)
    finally:
        library.vexlo_message_free(port)


# A property checked: its key, its kind byte, and its word, text (UTF-8) or node (a Node).
_Checked = Tuple[str, int, Any]


def _property(key: Any, value: Any) -> _Checked:
    _utf8("a property key", key)
    where = f"property {key!r}"
    if isinstance(value, bool):
        return key, _FLAT_BOOL, int(value)
    if isinstance(value, U32):
        return key, _FLAT_UNSIGNED, int(value)
    if isinstance(value, I32):
        return key, _FLAT_INT, int(value) & U32_MAX
    if isinstance(value, int):
        if 0 <= value <= U32_MAX:
            return key, _FLAT_UNSIGNED, int(value)
        if I32_MIN <= value < 0:
            return key, _FLAT_INT, int(value) & U32_MAX
        raise ValueError(f"{where}: {value} is neither a U32 (0 to {U32_MAX}) nor a negative "
                         f"I32 (down to {I32_MIN})")
    if isinstance(value, str):
        return key, _FLAT_TEXT, _utf8(where, value)
    if isinstance(value, Node):
        form_number(value.form)
        return key, (_FLAT_CARRIED if value.data else _FLAT_EMPTY), value
    raise TypeError(f"{where}: a value is a bool, int, U32, I32, str or Node, not "
                    f"{type(value).__name__}")


def _properties(port: Any) -> List[_Checked]:
    if not isinstance(port, PortInfo):
        raise TypeError(f"a port is a PortInfo, not {type(port).__name__}")
    if not isinstance(port.properties, dict):
        raise TypeError(f"properties is a dict, not {type(port.properties).__name__}")
    return [_property(key, value) for key, value in port.properties.items()]


def _checked(message: Message) -> bytes:
    """The flat buffer of a message of any values: every member and property checked first, in
    the order of the tree, raising TypeError or ValueError before the library sees any."""
    members: List[Any] = []
    ports: List[List[_Checked]] = []
    for name, _, held in message.members:
        value = getattr(message, name)
        if held == NUMBER:
            members.append(_number(name, value))
        elif held == TEXT:
            members.append(_utf8(name, value))
        elif held == PROPERTIES:
            ports = [_properties(message)]
        else:
            if not isinstance(value, list):
                raise TypeError(f"ports is a list, not {type(value).__name__}")
            ports = [_properties(port) for port in value]
    # Nodes in the JSON form, in the order given, taken to the binary form by the library.
    nodes = {id(node): _binary_node(key, node.data) if node.form == "json" else node.data
             for properties in ports for key, kind, node in properties if kind == _FLAT_CARRIED}
    texts: List[bytes] = []
    member_words = []
    for member in members:
        if isinstance(member, bytes):
            member_words.append(len(texts))
            texts.append(member)
        else:
            member_words.append(member)
    keys: Dict[str, int] = {}
    key_words: List[int] = []
    words: List[int] = []
    kinds = bytearray()
    carried: List[bytes] = []
    for properties in ports:
        # In code point order of the keys (str order), each key in the pool once.
        for key, kind, payload in sorted(properties, key=lambda checked: checked[0]):
            if key not in keys:
                keys[key] = len(texts)
                texts.append(key.encode("utf-8"))
            key_words.append(keys[key])
            if kind == _FLAT_TEXT:
                words.append(len(texts))
                texts.append(payload)
            elif kind == _FLAT_CARRIED:
                data = nodes[id(payload)]
                kind = _carried(data)
                words.append(len(carried))
                carried.append(data)
            else:
                words.append(payload if kind != _FLAT_EMPTY else 0)
            kinds.append(kind)
    return _layout(message.number, member_words, [len(properties) for properties in ports],
                   key_words, words, bytes(kinds), texts, carried)


def _fast(message: Message) -> Optional[bytes]:
    """The flat buffer of a message whose members and values are of the exact types that the
    package makes (int, str, list, dict, PortInfo, U32, I32, bool, Node in the binary form);
    None for anything else, which _checked lays out, or refuses with the error of its first
    fault. Both give buffers of the same message."""
    members: List[int] = []
    texts: List[str] = []
    ports: Any = ()
    for name, _, held in message.members:
        value = getattr(message, name)
        if held == NUMBER:
            if type(value) is not int or not 0 <= value <= U32_MAX:
                return None
            members.append(value)
        elif held == TEXT:
            if type(value) is not str:
                return None
            members.append(len(texts))
            texts.append(value)
        elif held == PROPERTIES:
            ports = (message,)
        elif type(value) is list:
            ports = value
        else:
            return None
    index: Dict[str, int] = {}
    keys: List[int] = []
    words: List[int] = []
    kinds = bytearray()
    sizes: List[int] = []
    nodes: List[bytes] = []
    text, key_word, word, kind = texts.append, keys.append, words.append, kinds.append
    for port in ports:
        if type(port) is not PortInfo:
            return None
        properties = port.properties
        if type(properties) is not dict:
            return None
        # In code point order (str order), each key in the pool once.
        ordered = sorted(properties)
        sizes.append(len(ordered))
        for key in ordered:
            at = index.get(key)
            if at is None:
                if type(key) is not str:
                    return None
                at = index[key] = len(texts)
                text(key)
            key_word(at)
            value = properties[key]
            of = type(value)
            if of is str:
                kind(_FLAT_TEXT)
                word(len(texts))
                text(value)
            elif of is U32:
                kind(_FLAT_UNSIGNED)
                word(value)
            elif of is bool:
                kind(_FLAT_BOOL)
                word(value)
            elif of is I32 or of is int and I32_MIN <= value < 0:
                kind(_FLAT_INT)
                word(value & U32_MAX)
            elif of is int and 0 <= value <= U32_MAX:
                kind(_FLAT_UNSIGNED)
                word(value)
            elif of is Node and value.form == "binary":
                if value.data:
                    kind(_carried(value.data))
                    word(len(nodes))
                    nodes.append(value.data)
                else:
                    kind(_FLAT_EMPTY)
                    word(0)
            else:
                return None
    # A str that is not Unicode (a lone surrogate) fails here.
    pool = list(map(str.encode, texts))
    return _layout(message.number, members, sizes, keys, words, bytes(kinds), pool, nodes)


def encode(message: Message, form: Form = "binary") -> bytes:
    """The message's wire form: "binary" (the default) or "json". Every member is checked
    before the library sees any: a value of a wrong type raises TypeError, one out of range (or
    a str that is not Unicode) ValueError; a failure of the library raises its VexloError."""
    form_code = form_number(form)
    if type(message) not in _CLASS_SET:
        raise TypeError(f"encode takes a message, not {type(message).__name__}")
    try:
        flat = _fast(message)
    except Exception:
        # Keys that do not sort, a text that is not Unicode, ...: _checked finds the first
        # fault in the order of the tree and refuses it as it must.
        flat = None
    if flat is None:
        flat = _checked(message)
    # The buffer is bounded as wire bytes are, by the default limits; a message whose buffer
    # is larger is the caller's own and is taken whole.
    limits = None
    if len(flat) > _DEFAULT_LIMITS.max_bytes:
        limits = byref(CLimits(LIMITS_VERSION, _DEFAULT_LIMITS.max_depth,
                               _DEFAULT_LIMITS.max_nodes, min(len(flat), U32_MAX)))
    data = c_void_p()
    size = c_size_t()
    failed = library.vexlo_encode_flat(flat, len(flat), form_code, limits, byref(data),
                                       byref(size))
    if failed:
        check(failed)
    try:
        return string_at(data, size.value)
    finally:
        library.vexlo_free(data)


# U32 and I32 made without the checks of their constructors: the library's words fit them.
_new = int.__new__
_TEXTS_AND_UNSIGNED = bytes([_FLAT_TEXT, _FLAT_UNSIGNED])
_ValueOf = Callable[[int, int], PropertyValue]


def _reader(texts: List[str], node_sizes: List[int], nodes: bytes) -> _ValueOf:
    """What gives a property's value from its kind byte and its word."""
    starts = [0]
    for size in node_sizes:
        starts.append(starts[-1] + size)

    def value(kind: int, word: int) -> PropertyValue:
        if kind == _FLAT_TEXT:
            return texts[word]
        if kind == _FLAT_UNSIGNED:
            return _new(U32, word)
        if kind == _FLAT_INT:
            return _new(I32, word - ((word >> 31) << 32))
        if kind == _FLAT_BOOL:
            return word == 1
        if kind == _FLAT_EMPTY:
            return Node(b"")
        return Node(nodes[starts[word]:starts[word + 1]])

    return value


# Per class number: the class, where its text members stand, and whether ports follow them.
_PLANS = [(cls, tuple(at for at, (_, _, held) in enumerate(cls.members) if held == TEXT),
           cls.members[-1][2] == PORTS) for cls in CLASSES]


def _from_flat(buffer: bytes) -> Message:
    """The message of a flat buffer that the library wrote."""
    (magic, version, size, number, members, ports, properties, _, pool_size, node_count,
     node_bytes) = _FLAT_HEADER.unpack_from(buffer)
    if magic != _FLAT_MAGIC or version != _FLAT_VERSION or size != len(buffer):
        raise ImportError(f"vexlo: the C library wrote a flat buffer of version {version}; "
                          f"this package reads version {_FLAT_VERSION}")
    count_words = members + ports + 2 * properties + node_count
    words = _words(buffer, _FLAT_HEADER.size, count_words)
    at = _FLAT_HEADER.size + 4 * count_words
    texts = buffer[at + properties:at + properties + pool_size].decode(
        "utf-8", "surrogateescape").split(_SPLIT)
    cls, text_members, has_ports = _PLANS[number]
    port_list: List[PortInfo] = []
    if ports:
        start = members + ports
        end = start + properties
        kinds = buffer[at:at + properties]
        entries = zip(words[start:end], kinds, words[end:end + properties])
        sizes = words[members:start]
        if not kinds.translate(None, _TEXTS_AND_UNSIGNED):
            # Texts and unsigned numbers alone, the common case.
            port_list = [PortInfo({texts[key]: texts[word] if kind == _FLAT_TEXT
                                   else _new(U32, word)
                                   for key, kind, word in islice(entries, size)})
                         for size in sizes]
        else:
            value = _reader(texts, words[end + properties:],
                            buffer[at + properties + pool_size:])
            port_list = [PortInfo({texts[key]: value(kind, word)
                                   for key, kind, word in islice(entries, size)})
                         for size in sizes]
    if cls is PortInfo:
        return port_list[0]
    arguments: List[Any] = words[:members]
    for index in text_members:
        arguments[index] = texts[arguments[index]]
    if has_ports:
        arguments.append(port_list)
    message: Message = cls(*arguments)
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
    class is a MalformedTreeError); a class given takes only a root of its own name (another
    is a MalformedTreeError, told after the faults of the bytes themselves), and a tree of
    another shape is a MalformedTreeError. An input longer than the limits' max_bytes is a
    LimitExceededError, told before a bytearray or memoryview is copied."""
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError(f"decode takes bytes, not {type(data).__name__}")
    if limits is not None and not isinstance(limits, Limits):
        raise TypeError(f"limits is a Limits or None, not {type(limits).__name__}")
    c_limits = None if limits is None else limits.to_c()
    if not isinstance(data, bytes):
        # The copy the library needs is made only of an input the limits let through. The
        # default limits are made only here, so that decoding bytes pays nothing for them.
        length = memoryview(data).nbytes
        max_bytes = (c_limits if c_limits is not None else Limits().to_c()).max_bytes
        if length > max_bytes:
            raise LimitExceededError(204, f"decode: the input is {length} bytes long, more than "
                                          f"max_bytes {max_bytes}")
        data = bytes(data)
    if form is None:
        form_code = 0 if data.startswith(b"VXTB") else 1
    else:
        form_code = form_number(form)
    if cls is None:
        class_number = -1
    elif isinstance(cls, type) and cls in _CLASS_SET:
        class_number = cls.number
    else:
        raise TypeError(f"cls is a message class or None, not {cls!r}")
    flat = c_void_p()
    size = c_size_t()
    failed = library.vexlo_decode_flat(data, len(data), form_code, class_number,
                                       None if c_limits is None else byref(c_limits),
                                       byref(flat), byref(size))
    if failed:
        check(failed)
    try:
        buffer = string_at(flat, size.value)
    finally:
        library.vexlo_free(flat)
    return _from_flat(buffer)
