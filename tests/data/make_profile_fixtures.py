#!/usr/bin/env python3
"""Writes the profile file fixtures of this folder.

The fixtures are made here, independently of the program's writer, so the
tests compare the program against a second reading of the file layout.
Run from this folder: python3 make_profile_fixtures.py
"""
import struct

ID_BLOCK = bytes([0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                  0x45, 0x0C, 0x03, 0x79, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00])
FIXED = 32832
RECORD = 32512


def header(macro_count, text_size, flag=0, total=None):
    if total is None:
        total = FIXED + macro_count * RECORD + text_size
    body = struct.pack('<HHHHIHHIIIHB', 0x4446, 32, 3, 1, total, 2048, macro_count, text_size, 0, 0, 0, flag)
    return body + bytes([sum(body) % 256])


def tables(slots):
    """slots: {(table, slot): (type, label, value)}"""
    out = bytearray(4 * 512 * 16)
    for n in range(18):  # extra-key labels of table 0
        label = 0x0301 + n if n < 9 else 0x1301 + n - 9
        struct.pack_into('<H', out, (256 + n) * 16 + 2, label)
    for (t, s), (typ, label, value) in slots.items():
        struct.pack_into('<HHIII', out, (t * 512 + s) * 16, typ, label, value, 0, 0)
    return bytes(out)


def macro(name, cycles, macro_id, actions):
    units = name.encode('utf-16-le')
    rec = bytearray(RECORD)
    rec[0:len(units)] = units
    struct.pack_into('<BBHHHHH', rec, 500, cycles, 0, 0, 0, macro_id, len(actions), 0)
    for i, (delay, key, direction) in enumerate(actions):
        struct.pack_into('<iHH', rec, 512 + i * 8, delay, key, direction)
    return bytes(rec)


def text(*strings):
    return b''.join(s.encode('utf-16-le') + b'\0\0' for s in strings)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


empty = header(0, 0) + ID_BLOCK + tables({})
write('empty.kbp', empty)

area = text('abc', '/usr/bin/gedit12')
assert len(area) == 42
macros = macro('ab', 1, 1, [(100, 0x01E, 0)]) + macro('copy', 2, 2, [(10, 0x01D, 0), (0, 0x02E, 1)])
two = header(2, 42) + ID_BLOCK + tables({(0, 0x1E): (6, 0, 0), (1, 0x30): (3, 0, 8), (0, 0x01): (4, 0, 2)}) + macros + area
assert len(two) == 97898
write('two_macros_text.kbp', two)

bad = bytearray(empty)
bad[30] = 1  # flag changed, checksum not
write('bad_checksum.kbp', bytes(bad))

write('macro_count_101.kbp', header(101, 0) + ID_BLOCK + tables({}))
write('short_32831.kbp', empty[:32831])
write('truncated.kbp', two[:FIXED + RECORD + 100])

outside_area = text('ok') + 'open'.encode('utf-16-le')  # the last string has no terminator
outside = header(0, len(outside_area)) + ID_BLOCK + tables({
    (0, 2): (6, 0, 0),      # "ok"
    (0, 3): (3, 0, 1000),   # offset outside the area
    (0, 4): (6, 0, 6),      # runs to the end without a terminator
    (0, 5): (6, 0, 3),      # odd offset: rounded down to 2 -> "k"
}) + outside_area
write('text_outside.kbp', outside)
