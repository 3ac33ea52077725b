"""The road the package took before the flat buffer: a message built in the C library from its
Python values one call at a time, and read back from it one call at a time. The tests hold the
package's road to it: the same messages, bytes and refusals."""
import json
from ctypes import byref, c_int, c_int32, c_size_t, c_uint32, c_void_p

import vexlo
from vexlo import I32, U32, Node
from vexlo._codec import (_KIND_BOOL, _KIND_EMPTY, _KIND_INT, _KIND_TEXT, _KIND_UNSIGNED,
                          _number, _utf8)
from vexlo._errors import check
from vexlo._messages import CLASSES, NUMBER, PROPERTIES, TEXT
from vexlo._native import copy_out, library
from vexlo._values import I32_MIN, U32_MAX, form_number


def _property(key, value):
    """(key, setter, arguments after the key), every value checked as the package checks it."""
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
        raise ValueError(f"{where}: {value} is out of range")
    if isinstance(value, str):
        text = _utf8(where, value)
        return utf8_key, library.vexlo_property_set_text, (text, len(text))
    if isinstance(value, Node):
        return utf8_key, library.vexlo_property_set_node, (form_number(value.form),
                                                           value.data or None, len(value.data))
    raise TypeError(f"{where}: {type(value).__name__}")


def _set_properties(port, properties):
    for key, value in properties.items():
        utf8_key, setter, arguments = _property(key, value)
        check(setter(port, utf8_key, len(utf8_key), *arguments))


def encode(message, form="binary"):
    handle = c_void_p()
    check(library.vexlo_message_new(message.number, byref(handle)))
    try:
        for name, number, held in message.members:
            value = getattr(message, name)
            if held == NUMBER:
                check(library.vexlo_set_u32(handle, number, _number(name, value)))
            elif held == TEXT:
                text = _utf8(name, value)
                check(library.vexlo_set_text(handle, number, text, len(text)))
            elif held == PROPERTIES:
                _set_properties(handle, message.properties)
            else:
                for port in value:
                    port_handle = c_void_p()
                    check(library.vexlo_port_add(handle, byref(port_handle)))
                    _set_properties(port_handle, port.properties)
        data = c_void_p()
        size = c_size_t()
        check(library.vexlo_encode(handle, form_number(form), byref(data), byref(size)))
        try:
            return copy_out(data.value, size.value)
        finally:
            library.vexlo_free(data)
    finally:
        library.vexlo_message_free(handle)


def _text(getter, *arguments):
    text = c_void_p()
    size = c_size_t()
    check(getter(*arguments, byref(text), byref(size)))
    return copy_out(text.value, size.value).decode("utf-8")


def _node(port, key, form):
    data = c_void_p()
    size = c_size_t()
    check(library.vexlo_property_get_node(port, key, len(key), form, byref(data), byref(size)))
    try:
        return copy_out(data.value, size.value)
    finally:
        library.vexlo_free(data)


def _value(port, key):
    kind = c_int()
    check(library.vexlo_property_kind(port, key, len(key), byref(kind)))
    if kind.value == _KIND_EMPTY:
        return Node(b"")
    getters = {_KIND_UNSIGNED: (library.vexlo_property_get_u32, c_uint32, U32),
               _KIND_INT: (library.vexlo_property_get_i32, c_int32, I32),
               _KIND_BOOL: (library.vexlo_property_get_bool, c_int, bool)}
    # A scalar whose node bears a name comes as its node, which alone keeps the name.
    if kind.value not in getters and kind.value != _KIND_TEXT or json.loads(
            _node(port, key, 1))["name"]:
        return Node(_node(port, key, 0))
    if kind.value == _KIND_TEXT:
        return _text(library.vexlo_property_get_text, port, key, len(key))
    getter, c_type, python_type = getters[kind.value]
    value = c_type()
    check(getter(port, key, len(key), byref(value)))
    return python_type(value.value)


def _read_properties(port):
    count = c_size_t()
    check(library.vexlo_property_count(port, byref(count)))
    keys = []
    for index in range(count.value):
        key = c_void_p()
        size = c_size_t()
        check(library.vexlo_property_key(port, index, byref(key), byref(size)))
        keys.append(copy_out(key.value, size.value))
    return {key.decode("utf-8"): _value(port, key) for key in keys}


def decode(data, cls=None, form=None, limits=None):
    data = bytes(data)
    if form is None:
        form = "binary" if data.startswith(b"VXTB") else "json"
    class_number = -1 if cls is None else cls.number
    c_limits = None if limits is None else byref(limits.to_c())
    handle = c_void_p()
    check(library.vexlo_decode(data, len(data), form_number(form), class_number, c_limits,
                               byref(handle)))
    try:
        cls = CLASSES[library.vexlo_message_class(handle)]
        values = []
        for name, number, held in cls.members:
            if held == NUMBER:
                number_value = c_uint32()
                check(library.vexlo_get_u32(handle, number, byref(number_value)))
                values.append(number_value.value)
            elif held == TEXT:
                values.append(_text(library.vexlo_get_text, handle, number))
            elif held == PROPERTIES:
                values.append(_read_properties(handle))
            else:
                count = c_size_t()
                check(library.vexlo_port_count(handle, byref(count)))
                ports = []
                for index in range(count.value):
                    port = c_void_p()
                    check(library.vexlo_port_at(handle, index, byref(port)))
                    ports.append(vexlo.PortInfo(_read_properties(port)))
                values.append(ports)
        return cls(*values)
    finally:
        library.vexlo_message_free(handle)
