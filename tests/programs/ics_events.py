#!/usr/bin/env python3
"""Reads an iCalendar file with nothing but Python's standard library, as RFC 5545 lays it
out: lines end in CRLF, a line that begins with a blank continues the one before. Prints
one line per VEVENT or VTODO: its kind, UID, DTSTART (or DUE) and SUMMARY, separated by
the character 0x1F. Exits 1 on a line that is not "NAME[;PARAMS]:VALUE" or on components
that do not nest.
"""
import sys


def unfolded(data):
    if b"\n" in data.replace(b"\r\n", b""):
        raise ValueError("a line ends without CR")
    lines = []
    for line in data.decode("utf-8").split("\r\n"):
        if line.startswith(" ") or line.startswith("\t"):
            lines[-1] += line[1:]
        elif line:
            lines.append(line)
    return lines


def main(path):
    with open(path, "rb") as f:
        lines = unfolded(f.read())
    stack, current = [], None
    for line in lines:
        name, sep, value = line.partition(":")
        if not sep:
            raise ValueError("not a content line: " + line)
        name = name.split(";")[0].upper()
        if name == "BEGIN":
            stack.append(value)
            if value in ("VEVENT", "VTODO"):
                current = {"kind": value}
        elif name == "END":
            if not stack or stack.pop() != value:
                raise ValueError("END:" + value + " closes nothing")
            if value in ("VEVENT", "VTODO"):
                print("\x1f".join([current["kind"], current.get("UID", ""),
                                   current.get("DTSTART", current.get("DUE", "")),
                                   current.get("SUMMARY", "")]))
                current = None
        elif current is not None and name not in current:
            current[name] = value
    if stack:
        raise ValueError("unclosed " + stack[-1])


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (ValueError, UnicodeDecodeError) as error:
        print(error, file=sys.stderr)
        sys.exit(1)
