#!/usr/bin/env python3
"""Writes the seed corpora for the saved-state and state-payload harnesses.

Saved blocks follow the framework's binary XML wrapper: the magic number
"VC2!", the text length, the XML text and a zero byte. Run from anywhere;
it rewrites corpus/mrv_fuzz_saved_state/ and corpus/mrv_fuzz_state_payloads/.
"""
import json
import pathlib
import struct
from xml.sax.saxutils import quoteattr

here = pathlib.Path(__file__).resolve().parent
UNLOCKED = {str(i): False for i in range(24)}


def compact(value):
    return json.dumps(value, separators=(",", ":"), sort_keys=True)


def locks(*locked):
    return compact({str(i): i in locked for i in range(24)})


def midi_map(entries):
    return compact([[[t, n], p] for (t, n), p in sorted(entries.items())])


def block(values, state_attributes, children="", root="MYPLUGINSETTINGS", with_state=True):
    attrs = "".join(f" _{i}={quoteattr(repr(v) if isinstance(v, float) else str(v))}" for i, v in values)
    state = "".join(f" {k}={quoteattr(v)}" for k, v in state_attributes)
    inner = f"<PluginState{state}/>" if not children else f"<PluginState{state}>{children}</PluginState>"
    text = f'<?xml version="1.0" encoding="UTF-8"?>\n<{root}{attrs}>{inner if with_state else ""}</{root}>'
    data = text.encode()
    return struct.pack("<II", 0x21324356, len(data)) + data + b"\0"


def fresh_values():
    return [(i, 0.5) for i in range(24)]


def write(folder, name, data):
    path = here / "corpus" / folder
    path.mkdir(parents=True, exist_ok=True)
    (path / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def saved_states():
    base = [("LastPresetRecorded", "6b0e7c1a-3f52-4d8e-9a47-2c5d81f0b934"), ("InstantiationVersion", "3.15.0"),
            ("ParameterLockStates", locks())]
    yield "fresh", block(fresh_values(), base)
    yield "locks-and-map", block([(i, i / 23.0) for i in range(24)], base[:2] + [
        ("ParameterLockStates", locks(0, 10, 23)),
        ("MidiMap", midi_map({(0, -1): 15, (1, 74): 13, (2, 60): 0})),
        ("AdvancedPaneOpen", "1"), ("AdvancedPaneIsOpen", "1")])
    yield "older-build", block([(3, 0.25), (7, 1.0)], [("LastPresetRecorded", ""), ("ParameterLockStates", locks(5))])
    yield "empty-version", block(fresh_values(), [("InstantiationVersion", ""), ("MidiMap", "[]")])
    yield "odd-values", block([(3, "abc"), (4, "1e308"), (5, "-0.5"), (6, "nan"), (7, "inf"), (8, " 0.25x")],
                              base + [("MidiMap", "[[[1,74],13],7,[[2,60],0]]")])
    yield "children", block(fresh_values(), base, children='<Extra a="1"><Deeper/></Extra>text')
    yield "no-plugin-state", block(fresh_values(), [], with_state=False)
    yield "other-root", block(fresh_values(), base, root="OTHERSETTINGS")


def payloads():
    yield "locks-none", locks()
    yield "locks-some", locks(0, 10)
    yield "locks-missing-5", compact({str(i): True for i in range(24) if i != 5})
    yield "locks-not-boolean", compact(dict(UNLOCKED, **{"3": 1, "4": "true"}))
    yield "map-two", midi_map({(0, -1): 15, (1, 74): 13})
    yield "map-overwrite", "[[[1,74],13],[[1,74],5]]"
    yield "map-bad-entry", "[[[1,74],13],7,[[2,60],0]]"
    yield "map-object", '{"a":[[1,7],3],"b":[[2,64],23]}'
    yield "map-out-of-range", "[[[3,1],2],[[1,74],24],[[1,1.5],0],[[1,-2147483649],1],[[0,-1],-1]]"
    yield "map-empty", "[]"


if __name__ == "__main__":
    for name, data in saved_states():
        write("mrv_fuzz_saved_state", name + ".bin", data)
    for name, text in payloads():
        write("mrv_fuzz_state_payloads", name + ".json", text)
