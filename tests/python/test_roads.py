"""The package's road (one crossing a message, through the flat buffer) against the road of one
call a value (per_call.py): the same messages, the same bytes and the same refusals, over the
golden files, damaged copies of them and random messages."""
import os
import random
import unittest

import vexlo
from vexlo import I32, U32, Limits, Node, _codec

import per_call
from fixtures import FILLED, GOLDEN_DIR, every_kind

FORMS = ("binary", "json")
NODES = [value for value in vexlo.decode(every_kind()).properties.values() if isinstance(value, Node)]


def outcome(work):
    """What a call gives: its value, or its refusal as (class, code, message)."""
    try:
        return work()
    except vexlo.VexloError as error:
        return type(error), error.code, error.message
    except (TypeError, ValueError) as error:
        return type(error), str(error)


def typed(value):
    """A message with the type of every value, which == alone does not show for the
    members."""
    if isinstance(value, vexlo.Message):
        return type(value), [typed(getattr(value, name)) for name, _, _ in value.members]
    if isinstance(value, dict):
        return {key: typed(item) for key, item in value.items()}
    if isinstance(value, list):
        return [typed(item) for item in value]
    return type(value), value


class Text(str):
    """A str of a caller's own class, which encode takes as a str."""


class Bag(dict):
    """A dict of a caller's own class."""


def text(chance: random.Random) -> str:
    alphabet = "aZ09 <&>\"\\\0\x1f\x7f\u00e9\u2713\ue000\uffff\U0001F600\U0010FFFF"
    return "".join(chance.choice(alphabet) for _ in range(chance.randrange(0, 12)))


def value(chance: random.Random):
    return chance.choice([
        lambda: U32(chance.choice([0, 1, 2**31, 2**32 - 1, chance.randrange(2**32)])),
        lambda: I32(chance.choice([-2**31, -1, 0, 2**31 - 1, chance.randrange(-2**31, 2**31)])),
        lambda: chance.choice([0, 7, 2**32 - 1, -1, -2**31]),
        lambda: chance.choice([True, False]),
        lambda: text(chance),
        lambda: Text(text(chance)),
        lambda: Node(b""),
        lambda: chance.choice(NODES),
        lambda: Node(b'{"kind":"SequenceType<unsigned int>","name":"","values":[1,2]}', "json"),
    ])()


def port(chance: random.Random) -> vexlo.PortInfo:
    keys = ["PortName", "BaudRate", "", "\0", "\U0001F600", "\ue000"] + [text(chance) for _ in range(3)]
    properties = {chance.choice(keys): value(chance) for _ in range(chance.randrange(0, 9))}
    return vexlo.PortInfo(Bag(properties) if chance.random() < 0.1 else properties)


def message(chance: random.Random) -> vexlo.Message:
    cls = chance.choice(vexlo.MESSAGE_CLASSES)
    if cls is vexlo.PortInfo:
        return port(chance)
    arguments = []
    for name, _, held in cls.members:
        if held == "number":
            arguments.append(chance.choice([0, 1, 2**32 - 1, chance.randrange(2**32)]))
        elif held == "text":
            arguments.append(text(chance))
        else:
            arguments.append([port(chance) for _ in range(chance.randrange(0, 5))])
    return cls(*arguments)


def ports(made: vexlo.Message):
    return [made] if isinstance(made, vexlo.PortInfo) else getattr(made, "ports", [])


class Roads(unittest.TestCase):
    def same(self, work_flat, work_per_call):
        ours, theirs = outcome(work_flat), outcome(work_per_call)
        self.assertEqual(typed(ours), typed(theirs))
        return ours

    def test_golden_files_and_damaged_copies_read_alike(self):
        names = sorted(os.listdir(GOLDEN_DIR))
        self.assertGreaterEqual(len(names), 40)
        chance = random.Random(39)
        for name in names:
            with open(os.path.join(GOLDEN_DIR, name), "rb") as f:
                data = f.read()
            inputs = [data, data[:len(data) // 2], data[:-1], data + b"\0"]
            for _ in range(8):
                damaged = bytearray(data)
                damaged[chance.randrange(len(data))] ^= 1 << chance.randrange(8)
                inputs.append(bytes(damaged))
            for index, given in enumerate(inputs):
                for cls in (None, vexlo.CloseIn, vexlo.PortInfo, vexlo.BrowseResponseOut):
                    with self.subTest(name=name, input=index, cls=cls):
                        decoded = self.same(lambda: vexlo.decode(given, cls),
                                            lambda: per_call.decode(given, cls))
                        if isinstance(decoded, vexlo.Message):
                            for form in FORMS:
                                self.same(lambda: vexlo.encode(decoded, form),
                                          lambda: per_call.encode(decoded, form))
        response = os.path.join(GOLDEN_DIR, "BrowseResponseOut-filled.bin")
        with open(response, "rb") as f:
            data = f.read()
        for limits in (Limits(max_depth=1), Limits(max_nodes=5), Limits(max_bytes=10),
                       Limits(max_depth=5, max_nodes=30)):
            with self.subTest(limits=limits):
                self.same(lambda: vexlo.decode(data, limits=limits),
                          lambda: per_call.decode(data, limits=limits))

    def test_random_messages_make_the_same_bytes_and_come_back_alike(self):
        chance = random.Random(3900)
        messages = FILLED + [vexlo.decode(every_kind())] + [message(chance) for _ in range(300)]
        taken = 0
        for index, made in enumerate(messages):
            # The package's own types take the fast way, which lays out what the checked way
            # does; others are left to it.
            fast = _codec._fast(made)
            if fast is not None:
                taken += 1
                self.assertEqual(fast, _codec._checked(made))
            for form in FORMS:
                with self.subTest(index=index, form=form, message=made):
                    data = self.same(lambda: vexlo.encode(made, form),
                                     lambda: per_call.encode(made, form))
                    decoded = self.same(lambda: vexlo.decode(data), lambda: per_call.decode(data))
                    # A Node comes back in the binary form; every other value as given.
                    self.assertEqual(vexlo.encode(decoded, form), data)
                    if not any(isinstance(item, Node) and item.form == "json"
                               for port in ports(made) for item in port.properties.values()):
                        self.assertEqual(decoded, made)
        self.assertGreater(taken, len(messages) // 3)
        for filled in FILLED:
            self.assertIsNotNone(_codec._fast(vexlo.decode(vexlo.encode(filled))))

    def test_nodes_the_library_refuses_are_refused_alike(self):
        binary = vexlo.encode(vexlo.PortInfo({"k": NODES[0]}))
        nodes = [
            Node(b"VXTB"), Node(b"VXTB\x01"), Node(b"VXTB\x01\x0c"), Node(b"VXTB\x02\x02\x00"),
            Node(b"xxxxxxxx"), Node(NODES[0].data[:-1]), Node(NODES[0].data + b"\0"),
            Node(b"{", "json"), Node(b"[]", "json"), Node(binary, "json"),
            Node(b'{"kind":"ScalarType<int>","name":"","value":1}', "json"),
        ]
        for node in nodes:
            for made in (vexlo.PortInfo({"a": 1, "k": node, "z": "x"}),
                         vexlo.BrowseResponseOut(1, 2, 3, [vexlo.PortInfo({"b": NODES[1]}),
                                                           vexlo.PortInfo({"k": node})])):
                with self.subTest(node=node, cls=type(made).__name__):
                    self.same(lambda: vexlo.encode(made), lambda: per_call.encode(made))


if __name__ == "__main__":
    unittest.main()
