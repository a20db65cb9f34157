#!/usr/bin/env python3
"""Checks that code built for an instruction set cannot run before the
dispatcher chose that set.

A source compiled with wider instruction-set flags (-msse4.1, -mavx, -mfma,
-mavx2, -mavx512*) is one of the build's declared per-instruction-set files;
its object file must
  - run nothing at load time: no .init_array/.ctors section and no
    _GLOBAL__sub_I_ initialiser (a namespace-scope object with a constructor
    runs before any dispatch, on any processor);
  - define no weak (COMDAT) function that an object built with other flags
    also defines or calls: the linker keeps one copy of an inline function or
    template instance, and it may be the one built for the widest set.

Flags are read from the build's compile_commands.json; the declared files come
from the list the build writes (mrv_source_isa), so a flag given to a whole
target instead of to one file fails here too.

Usage: check_isa_isolation.py <compile_commands.json> <declared list>
"""
import json
import os
import re
import shlex
import subprocess
import sys

ISA_FLAG = re.compile(r"^-m(sse4\.[12]|ssse3|sse3|avx\w*|fma|f16c|bmi2?|lzcnt|popcnt)$")


def isa_flags(command):
    return tuple(sorted({a for a in shlex.split(command) if ISA_FLAG.match(a)}))


def symbol_tables(objects):
    """For each object: (weak functions it defines, every symbol it defines or references).
    One nm call per batch of objects, since there are hundreds of them."""
    weak = {o: set() for o in objects}
    named = {o: set() for o in objects}
    batch = 200
    for i in range(0, len(objects), batch):
        chunk = objects[i:i + batch]
        for flags in (["--defined-only"], ["--undefined-only"]):
            out = subprocess.run(["nm", "-A"] + flags + chunk, capture_output=True, text=True, check=True).stdout
            for line in out.splitlines():
                # "path.o:[address] kind name"
                path, _, rest = line.rpartition(".o:")
                path += ".o"
                parts = rest.split()
                if len(parts) < 2 or path not in named:
                    continue
                kind, name = parts[-2], parts[-1]
                named[path].add(name)
                if kind == "W":  # weak code; V/u are data, merged harmlessly
                    weak[path].add(name)
    return weak, named


def load_time_code(obj):
    sections = subprocess.run(["readelf", "-SW", obj], capture_output=True, text=True, check=True).stdout
    found = [s for s in (".init_array", ".ctors", ".preinit_array") if re.search(r"\s" + re.escape(s) + r"\b", sections)]
    names = subprocess.run(["nm", obj], capture_output=True, text=True, check=True).stdout
    found += sorted({m for m in re.findall(r"_GLOBAL__sub_I_\S*", names)})
    return found


def main():
    commands_path, declared_path = sys.argv[1], sys.argv[2]
    with open(commands_path) as f:
        entries = json.load(f)
    with open(declared_path) as f:
        declared = {os.path.realpath(line.strip()) for line in f if line.strip()}

    objects = {}  # object path -> (source, flags)
    for e in entries:
        command = e.get("command") or " ".join(e.get("arguments", []))
        directory = e["directory"]
        output = e.get("output")
        if output is None:
            m = re.search(r"\s-o\s+(\S+)", command)
            output = m.group(1) if m else None
        if output is None:
            continue
        obj = os.path.normpath(os.path.join(directory, output))
        if obj.endswith(".o") and os.path.exists(obj):
            objects[obj] = (os.path.realpath(os.path.join(directory, e["file"])), isa_flags(command))

    failures = []
    isa_objects = {o: v for o, v in objects.items() if v[1]}
    if not isa_objects:
        print("no per-instruction-set objects found in " + commands_path)
        return 1
    for obj, (source, flags) in sorted(isa_objects.items()):
        if source not in declared:
            failures.append(f"{source}: built with {' '.join(flags)} but not declared as a per-instruction-set file")

    weak_of, named_of = symbol_tables(sorted(objects))
    for obj, (source, flags) in sorted(isa_objects.items()):
        for what in load_time_code(obj):
            failures.append(f"{source} ({' '.join(flags)}): runs code at load time: {what}")
        weak = weak_of[obj]
        if not weak:
            continue
        for other, (other_source, other_flags) in objects.items():
            if other_flags == flags:
                continue
            shared = weak & named_of[other]
            for name in sorted(shared):
                failures.append(f"{source} ({' '.join(flags)}): weak function {name} "
                                f"is also defined or used by {other_source} ({' '.join(other_flags) or 'baseline'})")

    if failures:
        # Demangled names read better; one c++filt call for the lot.
        text = "\n".join(failures)
        try:
            text = subprocess.run(["c++filt"], input=text, capture_output=True, text=True, check=True).stdout
        except (OSError, subprocess.CalledProcessError):
            pass
        print(text.rstrip())
        print(f"{len(failures)} fault(s) in {len(isa_objects)} per-instruction-set objects")
        return 1
    print(f"{len(isa_objects)} per-instruction-set objects: nothing runs at load time, no weak function shared "
          f"with {len(objects) - len(isa_objects)} other objects")
    return 0


if __name__ == "__main__":
    sys.exit(main())
