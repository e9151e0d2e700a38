"""Reads resources of a Windows PE file without Windows: the version resource (the fixed
file info's versions and the strings of each StringFileInfo block) and the manifest."""
import struct

RT_VERSION = 16
RT_MANIFEST = 24


class PeError(Exception):
    pass


def _sections(data):
    if data[:2] != b"MZ":
        raise PeError("not an MZ file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE header")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    sections = []
    table = optional + optional_size
    for i in range(count):
        _, vsize, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        sections.append((rva, max(vsize, raw_size), raw))
    return sections, resource_rva, resource_size


def _offset(sections, rva):
    for start, size, raw in sections:
        if start <= rva < start + size:
            return raw + rva - start
    raise PeError(f"RVA {rva:#x} in no section")


def resource(data, kind):
    """The bytes of the first language of the first resource of type `kind`."""
    sections, rva, size = _sections(data)
    if rva == 0 or size == 0:
        raise PeError("no resources")
    base = _offset(sections, rva)

    def entries(directory):
        named, ids = struct.unpack_from("<12xHH", data, directory)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            yield name, target

    for name, target in entries(base):
        if name == kind and target & 0x80000000:
            level2 = base + (target & 0x7FFFFFFF)
            for _, target2 in entries(level2):
                level3 = base + (target2 & 0x7FFFFFFF)
                for _, leaf in entries(level3):
                    data_rva, data_size = struct.unpack_from("<II", data, base + leaf)
                    start = _offset(sections, data_rva)
                    return data[start:start + data_size]
    raise PeError(f"no resource of type {kind}")


def _align(n):
    return (n + 3) & ~3


def _node(block, at):
    """(length, value length, type, key, value offset, end) of the structure at `at`."""
    length, value_length, kind = struct.unpack_from("<HHH", block, at)
    key_end = at + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[at + 6:key_end].decode("utf-16-le")
    return length, value_length, kind, key, _align(key_end + 2), at + length


def _children(block, start, end):
    at = start
    while at + 6 <= end:
        length = struct.unpack_from("<H", block, at)[0]
        if length == 0:
            break
        yield at
        at = _align(at + length)


def read(path):
    """{'file_version': (a, b, c, d), 'product_version': ..., 'strings': {lang: {name: text}},
    'translations': [(language, codepage)]}"""
    with open(path, "rb") as f:
        block = resource(f.read(), RT_VERSION)
    length, value_length, _, key, value_at, end = _node(block, 0)
    if key != "VS_VERSION_INFO":
        raise PeError(f"unexpected root {key!r}")
    fixed = struct.unpack_from("<13I", block, value_at)
    if fixed[0] != 0xFEEF04BD:
        raise PeError("no VS_FIXEDFILEINFO")
    result = {
        "file_version": (fixed[2] >> 16, fixed[2] & 0xFFFF, fixed[3] >> 16, fixed[3] & 0xFFFF),
        "product_version": (fixed[4] >> 16, fixed[4] & 0xFFFF, fixed[5] >> 16, fixed[5] & 0xFFFF),
        "file_type": fixed[9],
        "strings": {},
        "translations": [],
    }
    for child in _children(block, _align(value_at + value_length), end):
        _, _, _, child_key, child_value, child_end = _node(block, child)
        if child_key == "StringFileInfo":
            for table in _children(block, child_value, child_end):
                _, _, _, language, table_value, table_end = _node(block, table)
                strings = result["strings"].setdefault(language, {})
                for entry in _children(block, table_value, table_end):
                    _, chars, _, name, text_at, _ = _node(block, entry)
                    strings[name] = block[text_at:text_at + 2 * chars].decode("utf-16-le").rstrip("\0")
        elif child_key == "VarFileInfo":
            for var in _children(block, child_value, child_end):
                _, var_length, _, _, var_at, _ = _node(block, var)
                for i in range(0, var_length, 4):
                    result["translations"].append(struct.unpack_from("<HH", block, var_at + i))
    return result


def manifest(path):
    with open(path, "rb") as f:
        return resource(f.read(), RT_MANIFEST).decode("utf-8")
