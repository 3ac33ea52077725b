"""Messages built in Python give the golden files' bytes, and the golden files give back the
values; property values keep their node kind through both forms."""
import os
import unittest

import vexlo
from vexlo import I32, U32, Node

from fixtures import FILLED, GOLDEN_DIR, every_kind, golden

FORMS = ("binary", "json")


def typed(value):
    """A value with the types of its property values, which == alone does not tell apart
    (U32(5) == I32(5))."""
    if isinstance(value, vexlo.PortInfo):
        return {key: (type(item), item) for key, item in value.properties.items()}
    if isinstance(value, vexlo.BrowseResponseOut):
        return [typed(port) for port in value.ports]
    return value


class GoldenFiles(unittest.TestCase):
    def test_every_class_encodes_to_its_golden_files_and_decodes_from_them(self):
        for filled in FILLED:
            cls = type(filled)
            for form in FORMS:
                for which, message in (("filled", filled), ("default", cls())):
                    with self.subTest(cls=cls.__name__, form=form, which=which):
                        data = golden(cls, which, form)
                        self.assertEqual(vexlo.encode(message, form), data)
                        for decoded in (vexlo.decode(data), vexlo.decode(data, cls, form)):
                            self.assertIs(type(decoded), cls)
                            self.assertEqual(decoded, message)
                            self.assertEqual(typed(decoded), typed(message))
                            self.assertEqual(vexlo.encode(decoded, form), data)

    def test_every_golden_file_decodes_and_encodes_back_to_its_bytes(self):
        names = sorted(n for n in os.listdir(GOLDEN_DIR) if n.endswith((".bin", ".json")))
        self.assertIn("PortInfo-named.bin", names)
        for name in names:
            with self.subTest(name=name):
                with open(os.path.join(GOLDEN_DIR, name), "rb") as f:
                    data = f.read()
                form = "binary" if name.endswith(".bin") else "json"
                self.assertEqual(vexlo.encode(vexlo.decode(data), form), data)

    def test_a_scalar_whose_node_has_a_name_comes_as_its_node(self):
        port = vexlo.decode(golden(vexlo.PortInfo, "named", "binary"))
        for key in ("Bool", "Int", "Text", "Unsigned"):
            with self.subTest(key=key):
                self.assertIsInstance(port.properties[key], Node)

    def test_a_form_is_read_as_told(self):
        data = golden(vexlo.CloseIn, "filled", "json")
        self.assertEqual(vexlo.decode(bytearray(data)), FILLED[4])
        self.assertEqual(vexlo.decode(memoryview(data), form="json"), FILLED[4])
        with self.assertRaises(vexlo.MalformedEncodingError):
            vexlo.decode(data, form="binary")


class PropertyValues(unittest.TestCase):
    def test_every_kind_keeps_its_kind_and_its_bytes(self):
        data = every_kind()
        port = vexlo.decode(data)
        expected = {
            "": Node(b""),
            "Bool": True,
            "Int": I32(-2147483648),
            "Unsigned": U32(4294967295),
            "Text\0with nul": "a\0b Stat\u00fcs \u2713 \U0001F600 <&>",
            "\ue000": I32(7),
            "\U0001F600": "",
        }
        for key, value in expected.items():
            with self.subTest(key=key):
                self.assertIs(type(port.properties[key]), type(value))
                self.assertEqual(port.properties[key], value)
        # The other kinds come as the binary form of their node.
        for key in ("Any", "Anys", "Composite", "Dictionary", "Numbers", "Records", "Texts"):
            with self.subTest(key=key):
                self.assertIsInstance(port.properties[key], Node)
                self.assertTrue(port.properties[key].data)
        self.assertEqual(vexlo.encode(port, "json"), data)
        binary = vexlo.encode(port)
        again = vexlo.decode(binary)
        self.assertEqual(typed(again), typed(port))
        self.assertEqual(vexlo.encode(again), binary)
        # Keys are given back in code point order, U+0000 and U+1F600 included.
        self.assertEqual(list(port.properties), sorted(port.properties))

    def test_python_values_take_the_kind_they_mean(self):
        node = vexlo.decode(every_kind()).properties["Numbers"]
        json_node = Node(b'{"kind":"SequenceType<unsigned int>","name":"","values":[1,2]}', "json")
        cases = [  # (value given, value and type read back)
            (True, True),
            (False, False),
            (1, U32(1)),
            (0, U32(0)),
            (4294967295, U32(4294967295)),
            (-1, I32(-1)),
            (-2147483648, I32(-2147483648)),
            (I32(5), I32(5)),
            (U32(5), U32(5)),
            ("", ""),
            ("\0\U0010FFFF", "\0\U0010FFFF"),
            (Node(b""), Node(b"")),
            (node, node),
        ]
        for given, read in cases:
            with self.subTest(given=given):
                value = vexlo.decode(vexlo.encode(vexlo.PortInfo({"k": given}))).properties["k"]
                self.assertIs(type(value), type(read))
                self.assertEqual(value, read)
        numbers = vexlo.decode(vexlo.encode(vexlo.PortInfo({"k": json_node}))).properties["k"]
        self.assertEqual(vexlo.decode(vexlo.encode(vexlo.PortInfo({"k": numbers}), "json")),
                         vexlo.PortInfo({"k": numbers}))
        self.assertIn(b'"values":[1,2]', vexlo.encode(vexlo.PortInfo({"k": numbers}), "json"))

    def test_messages_are_equal_when_their_bytes_are(self):
        # Equality sees the kinds of property values: a plain int is of the kind it encodes as.
        cases = [  # (properties, properties, equal)
            ({"X": 5}, {"X": U32(5)}, True),
            ({"X": -5}, {"X": I32(-5)}, True),
            ({"a": "x", "b": True}, {"b": True, "a": "x"}, True),
            ({"X": Node(b"")}, {"X": Node(b"")}, True),
            ({"X": U32(5)}, {"X": I32(5)}, False),
            ({"X": 1}, {"X": True}, False),
            ({"X": 0}, {"X": False}, False),
            ({"X": 0}, {"X": Node(b"")}, False),
            ({"X": "5"}, {"X": 5}, False),
            ({"X": 5}, {"X": 6}, False),
            ({"X": 1}, {"Y": 1}, False),
            ({"X": 1}, {"X": 1, "Y": 1}, False),
        ]
        for ours, theirs, equal in cases:
            with self.subTest(ours=ours, theirs=theirs):
                for a, b in ((vexlo.PortInfo(ours), vexlo.PortInfo(theirs)),
                             (vexlo.BrowseResponseOut(1, 2, 3, [vexlo.PortInfo(ours)]),
                              vexlo.BrowseResponseOut(1, 2, 3, [vexlo.PortInfo(theirs)]))):
                    self.assertEqual(a == b, equal)
                    self.assertEqual(a != b, not equal)
                    self.assertEqual(vexlo.encode(a) == vexlo.encode(b), equal)
        # The values alone compare as ints; messages of other classes or other members differ.
        self.assertEqual(U32(5), I32(5))
        self.assertNotEqual(vexlo.CloseIn(1, 2, 3), vexlo.StopBrowseIn(1, 2, 3))
        self.assertNotEqual(vexlo.CloseIn(1, 2, 3), vexlo.CloseIn(1, 2, 4))
        self.assertNotEqual(vexlo.PortInfo(), {})
        with self.assertRaises(TypeError):
            hash(vexlo.CloseIn())


if __name__ == "__main__":
    unittest.main()
