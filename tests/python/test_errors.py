"""Failures: every code the C library gives arrives as a VexloError of that code with the
library's message; wrong Python types and values are refused before any call into it."""
import ctypes
import re
import unittest
from ctypes import byref, c_size_t, c_uint32, c_void_p
from unittest import mock

import vexlo
from vexlo import I32, U32, Limits, Node, _codec, _errors, _native, _values

from fixtures import HEADER, golden

lib = _native.library
UTF8 = "utf-8"


def new(number):
    handle = c_void_p()
    _errors.check(lib.vexlo_message_new(number, byref(handle)))
    return handle


def port_with_text():
    port = new(8)
    _errors.check(lib.vexlo_property_set_text(port, b"t", 1, b"x", 1))
    return port


BAG_2_KEYS_1_VALUE = (
    b'{"kind":"CompositeType","name":"PortInfo","children":[{"kind":"DictionaryType",'
    b'"name":"PropertyBag","keys":{"kind":"SequenceType<std::wstring>","name":"keys",'
    b'"values":["a","b"]},"values":{"kind":"AnyTypeSequenceType","name":"values","elements":'
    b'[{"kind":"AnyTypeServiceType","name":"value","node":null}]}}]}')


class LibraryErrors(unittest.TestCase):
    def test_every_code_arrives_with_its_kind_and_message(self):
        u32 = c_uint32()
        response = golden(vexlo.BrowseResponseOut, "filled", "binary")
        cases = [  # (code, error class, what fails, words of the message)
            (101, vexlo.ArgumentError, lambda: _errors.check(lib.vexlo_get_u32(None, 100, byref(u32))),
             "vexlo_get_u32"),
            (101, vexlo.ArgumentError, lambda: _errors.check(lib.vexlo_get_u32(new(3), 104, byref(u32))),
             "vexlo_get_u32"),
            (102, vexlo.Utf8Error, lambda: _errors.check(lib.vexlo_set_text(new(5), 104, b"\xff", 1)),
             "vexlo_set_text"),
            (104, vexlo.KindError,
             lambda: _errors.check(lib.vexlo_property_get_u32(port_with_text(), b"t", 1, byref(u32))),
             "vexlo_property_get_u32"),
            (105, vexlo.NotFoundError,
             lambda: _errors.check(lib.vexlo_property_get_u32(port_with_text(), b"u", 1, byref(u32))),
             "vexlo_property_get_u32"),
            (201, vexlo.UnequalKeyValueCountError, lambda: vexlo.decode(BAG_2_KEYS_1_VALUE),
             "The number of key and value elements must be equal"),
            (202, vexlo.MalformedTreeError,
             lambda: vexlo.decode(golden(vexlo.ServiceCreateIn, "filled", "binary"),
                                  vexlo.StopBrowseIn),
             "StopBrowseIn::InitFrom"),
            (202, vexlo.MalformedTreeError,
             lambda: vexlo.decode(b'{"kind":"CompositeType","name":"Nobody","children":[]}'),
             "Nobody"),
            (202, vexlo.MalformedTreeError,
             lambda: vexlo.decode(b'{"kind":"CompositeType","name":"a\\nb\\u001b[1m","children":[]}'),
             'the root "a\\nb\\u{1B}[1m" names none'),
            (203, vexlo.MalformedEncodingError, lambda: vexlo.decode(b"VXTB\x01"), "the input ends"),
            (203, vexlo.MalformedEncodingError, lambda: vexlo.decode(b""), "JSON"),
            (204, vexlo.LimitExceededError,
             lambda: vexlo.decode(response, limits=Limits(max_depth=1)), "depth"),
            (204, vexlo.LimitExceededError,
             lambda: vexlo.decode(response, limits=Limits(max_bytes=10)), "10"),
        ]
        for code, error_class, fail, words in cases:
            with self.subTest(code=code, words=words):
                with self.assertRaises(error_class) as raised:
                    fail()
                self.assertIsInstance(raised.exception, vexlo.VexloError)
                self.assertEqual(raised.exception.code, code)
                self.assertIn(words, raised.exception.message)
                self.assertFalse([c for c in raised.exception.message if ord(c) < 0x20])
                self.assertEqual(str(raised.exception), f"{raised.exception.message} (code {code})")

    def test_every_code_of_the_header_has_its_error_class(self):
        with open(HEADER, encoding=UTF8) as f:
            names = {int(n): name for name, n in re.findall(r"#define (VEXLO_E_\w+) (\d+)", f.read())}
        self.assertEqual(set(_errors.ERRORS), set(names))
        for code, error_class in _errors.ERRORS.items():
            self.assertTrue(issubclass(error_class, vexlo.VexloError))
            self.assertEqual(error_class(code, "m").code, code)
            self.assertEqual(error_class(code, "m").name, names[code])
        self.assertEqual(vexlo.VexloError(0, "m").name, "VEXLO_OK")
        self.assertIsNone(vexlo.VexloError(7, "m").name)
        self.assertTrue(issubclass(vexlo.NoMemoryError, MemoryError))


class HeaderNumbers(unittest.TestCase):
    def test_the_packages_numbers_are_the_headers(self):
        with open(HEADER, encoding=UTF8) as f:
            defined = {name: int(value) for name, value in
                       re.findall(r"^#define (VEXLO_\w+) \(?(-?\d+)\)?", f.read(), re.M)}
        for name, value in [
                ("VEXLO_BINARY", _values.FORMS["binary"]), ("VEXLO_JSON", _values.FORMS["json"]),
                ("VEXLO_LIMITS_VERSION", _native.LIMITS_VERSION),
                ("VEXLO_KIND_EMPTY", _codec._KIND_EMPTY),
                ("VEXLO_KIND_UNSIGNED", _codec._KIND_UNSIGNED),
                ("VEXLO_KIND_INT", _codec._KIND_INT), ("VEXLO_KIND_BOOL", _codec._KIND_BOOL),
                ("VEXLO_KIND_TEXT", _codec._KIND_TEXT)]:
            with self.subTest(name=name):
                self.assertEqual(value, defined[name])


class NoCall(object):
    """Stands for the C library where no call may reach it."""

    def __getattr__(self, name):
        raise AssertionError(f"{name} was called")


class RefusedBeforeTheLibrary(unittest.TestCase):
    def test_wrong_types_and_values_never_reach_the_library(self):
        data = golden(vexlo.CloseIn, "filled", "binary")
        cases = [  # (error, what fails)
            (TypeError, lambda: vexlo.encode("CloseIn")),
            (TypeError, lambda: vexlo.encode(vexlo.Message())),
            (TypeError, lambda: vexlo.encode(vexlo.StopBrowseIn(service_id="1"))),
            (TypeError, lambda: vexlo.encode(vexlo.StopBrowseIn(service_id=True))),
            (TypeError, lambda: vexlo.encode(vexlo.StopBrowseIn(service_id=1.0))),
            (ValueError, lambda: vexlo.encode(vexlo.StopBrowseIn(service_id=-1))),
            (ValueError, lambda: vexlo.encode(vexlo.StopBrowseIn(browse_id=2**32))),
            (TypeError, lambda: vexlo.encode(vexlo.ServerStatusOut(server_status=b"up"))),
            (ValueError, lambda: vexlo.encode(vexlo.ServerStatusOut(server_status="up \ud800"))),
            (ValueError, lambda: vexlo.encode(vexlo.PortInfo({"k": 2**32}))),
            (ValueError, lambda: vexlo.encode(vexlo.PortInfo({"k": -2**31 - 1}))),
            (TypeError, lambda: vexlo.encode(vexlo.PortInfo({"k": 1.5}))),
            (TypeError, lambda: vexlo.encode(vexlo.PortInfo({"k": None}))),
            (TypeError, lambda: vexlo.encode(vexlo.PortInfo({"k": b"x"}))),
            (TypeError, lambda: vexlo.encode(vexlo.PortInfo({1: "x"}))),
            (ValueError, lambda: vexlo.encode(vexlo.PortInfo({"\udc80": "x"}))),
            (ValueError, lambda: vexlo.encode(vexlo.PortInfo({"k": "\udc80"}))),
            (TypeError, lambda: vexlo.encode(vexlo.PortInfo([("k", "x")]))),
            (TypeError, lambda: vexlo.encode(vexlo.BrowseResponseOut(ports=(vexlo.PortInfo(),)))),
            (TypeError, lambda: vexlo.encode(vexlo.BrowseResponseOut(ports=[vexlo.CloseIn()]))),
            (TypeError, lambda: vexlo.encode(
                vexlo.BrowseResponseOut(1, 2, 3, [vexlo.PortInfo(), vexlo.PortInfo({"k": 1.5})]))),
            (ValueError, lambda: vexlo.encode(vexlo.CloseIn(), "xml")),
            (TypeError, lambda: vexlo.encode(vexlo.CloseIn(), 1)),
            (TypeError, lambda: vexlo.decode("CloseIn")),
            (TypeError, lambda: vexlo.decode(data, int)),
            (TypeError, lambda: vexlo.decode(data, vexlo.Message)),
            (TypeError, lambda: vexlo.decode(data, vexlo.CloseIn())),
            (ValueError, lambda: vexlo.decode(data, form="xml")),
            (TypeError, lambda: vexlo.decode(data, limits={"max_depth": 1})),
            (ValueError, lambda: vexlo.decode(data, limits=Limits(max_depth=-1))),
            (ValueError, lambda: vexlo.decode(data, limits=Limits(max_nodes=2**32))),
            (TypeError, lambda: vexlo.decode(data, limits=Limits(max_bytes=1.0))),
            (ValueError, lambda: U32(-1)),
            (ValueError, lambda: U32(2**32)),
            (ValueError, lambda: I32(2**31)),
            (TypeError, lambda: U32(5.0)),
            (TypeError, lambda: I32("5")),
            (TypeError, lambda: Node("text")),
            (ValueError, lambda: Node(b"", "xml")),
        ]
        with mock.patch.object(_codec, "library", NoCall()):
            for error, fail in cases:
                with self.subTest(case=cases.index((error, fail))):
                    with self.assertRaises(error):
                        fail()


class Loading(unittest.TestCase):
    def test_a_library_that_lists_other_members_is_refused(self):
        listed = list(_native.listing())
        listed[3] = (listed[3][0], listed[3][1][::-1])
        with mock.patch.object(_native, "listing", lambda: listed):
            with self.assertRaisesRegex(ImportError, "class 3"):
                vexlo._messages.check_listing()

    def test_a_missing_library_names_where_it_was_looked_for(self):
        import subprocess
        import sys
        import os

        env = dict(os.environ, VEXLO_C_LIBRARY=os.path.join(os.sep, "nowhere", "libvexlo_c.so.1"))
        done = subprocess.run([sys.executable, "-c", "import vexlo"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b"ImportError: vexlo: the C library of VexloCommon was not found", done.stdout)
        self.assertIn(b"VEXLO_C_LIBRARY: " + env["VEXLO_C_LIBRARY"].encode() + b" (no such file)",
                      done.stdout)


class DeclaredFunctions(unittest.TestCase):
    C_TYPES = {
        "void": None, "int": ctypes.c_int, "uint32_t": ctypes.c_uint32, "int32_t": ctypes.c_int32,
        "size_t": c_size_t, "const char*": ctypes.c_char_p, "const uint8_t*": ctypes.c_char_p,
        "void*": c_void_p, "vexlo_message*": c_void_p, "const vexlo_message*": c_void_p,
        "int*": ctypes.POINTER(ctypes.c_int), "int32_t*": ctypes.POINTER(ctypes.c_int32),
        "uint32_t*": ctypes.POINTER(ctypes.c_uint32), "size_t*": ctypes.POINTER(c_size_t),
        "const char**": ctypes.POINTER(c_void_p), "uint8_t**": ctypes.POINTER(c_void_p),
        "vexlo_message**": ctypes.POINTER(c_void_p),
        "const vexlo_limits*": ctypes.POINTER(_native.CLimits),
    }

    def test_the_table_declares_every_function_of_the_header_as_it_stands(self):
        with open(HEADER, encoding=UTF8) as f:
            header = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
        declared = {}
        for returned, name, parameters in re.findall(
                r"^VEXLO_C_API\s+([\w ]+\**)\s*VEXLO_CALL\s+(\w+)\s*\((.*?)\);", header, re.S | re.M):
            types = []
            for parameter in parameters.split(","):
                parameter = " ".join(parameter.split())
                if parameter != "void":
                    # The type is all but the last word; a '*' belongs to the type.
                    c_type = re.match(r"(.*?)\s*\w+$", parameter).group(1).replace(" *", "*")
                    types.append(self.C_TYPES[c_type])
            declared[name] = (self.C_TYPES[returned.strip().replace(" *", "*")], tuple(types))
        self.assertEqual(len(declared), 37)
        self.assertEqual(list(declared), list(_native.FUNCTIONS))
        for name, (restype, argtypes) in declared.items():
            with self.subTest(function=name):
                self.assertEqual(_native.FUNCTIONS[name], (restype, argtypes))
                function = getattr(lib, name)
                self.assertEqual((function.restype, tuple(function.argtypes or ())),
                                 (restype, argtypes))

    def test_the_classes_are_the_librarys(self):
        listed = _native.listing()
        self.assertEqual([name for name, _ in listed], [c.__name__ for c in vexlo.MESSAGE_CLASSES])
        self.assertEqual(vexlo.library_version(), vexlo.__version__)


if __name__ == "__main__":
    unittest.main()
