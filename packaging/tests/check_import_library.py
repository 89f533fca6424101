#!/usr/bin/python3
"""The import library for Microsoft's linker against the module definition file: one import
member per export of the .def, named as the linker looks it up (with the leading underscore
of the cdecl names on 32-bit x86), importing the export by its name without that underscore,
with the .def's ordinal as its hint, for the DLL the .def names.

Usage: check_import_library.py KELVORFUNCS.LIB KELVORFUNCS.DEF i386|x86-64
"""
import re
import struct
import sys

MACHINES = {"i386": 0x14C, "x86-64": 0x8664}
# Import name types of a short import member (the loader looks up this name in the DLL).
NAME_NOPREFIX = 2  # the symbol without its leading ? @ or _


def def_exports(path):
    with open(path) as f:
        text = f.read()
    dll = re.search(r"^LIBRARY\s+(\S+)", text, re.M).group(1)
    exports = {m.group(1): int(m.group(2)) for m in re.finditer(r"^\s+(\w+)\s+@(\d+)\s*$", text, re.M)}
    return dll, exports


def import_members(path):
    """(machine, hint, type word, symbol, dll) of every short import member of an archive."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        raise SystemExit(f"{path}: not an archive")
    pos = 8
    while pos + 60 <= len(data):
        size = int(data[pos + 48:pos + 58].decode().strip())
        body = data[pos + 60:pos + 60 + size]
        pos += 60 + size + (size & 1)
        if len(body) < 20:
            continue
        sig1, sig2, _version, machine, _stamp, length, hint, kind = struct.unpack_from("<HHHHIIHH", body)
        if sig1 != 0 or sig2 != 0xFFFF:
            continue  # the linker members, the import descriptor and the null thunk
        symbol, dll = body[20:20 + length].split(b"\0")[:2]
        yield machine, hint, kind, symbol.decode(), dll.decode()


def main():
    lib, def_path, arch = sys.argv[1:4]
    dll, exports = def_exports(def_path)
    failures = []
    if len(exports) != 42:
        failures.append(f"{def_path} lists {len(exports)} exports, expected 42")
    prefix = "_" if arch == "i386" else ""
    seen = {}
    for machine, hint, kind, symbol, member_dll in import_members(lib):
        name = symbol[len(prefix):] if symbol.startswith(prefix) else None
        if name not in exports:
            failures.append(f"import member {symbol!r} names no export of the .def (expected prefix {prefix!r})")
            continue
        seen[name] = True
        if machine != MACHINES[arch]:
            failures.append(f"{symbol}: machine {machine:#x}, expected {MACHINES[arch]:#x}")
        if hint != exports[name]:
            failures.append(f"{symbol}: hint {hint}, the .def's ordinal is {exports[name]}")
        if member_dll.lower() != dll.lower():
            failures.append(f"{symbol}: imports from {member_dll}, expected {dll}")
        if kind & 3 != 0:
            failures.append(f"{symbol}: not a code import (type {kind & 3})")
        if arch == "i386" and (kind >> 2) & 7 != NAME_NOPREFIX:
            failures.append(f"{symbol}: name type {(kind >> 2) & 7}, expected the name without the underscore")
    for name in exports:
        if name not in seen:
            failures.append(f"{name}: no import member")
    for line in failures:
        print(line)
    if failures:
        return 1
    print(f"{lib}: {len(seen)} imports from {dll}, hints equal to the .def's ordinals")
    return 0


if __name__ == "__main__":
    sys.exit(main())
