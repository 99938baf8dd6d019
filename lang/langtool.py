#!/usr/bin/env python3
"""Checks the language slot list and text tables, and generates the slot
header, the source of a language module and the English texts built into
the program.

slots.txt, one slot a line ('#' starts a comment):
    record offset[@original] capacity part meaning...
record is "app" or "menu"; "@original" marks a slot that was moved away from
the offset where its text was first placed (the code names it by the constant
AppMoved<original> / MenuMoved<original>).

texts.txt, one text a line, three fields separated by tabs:
    record<TAB>offset<TAB>text
The text is UTF-8; the escapes \\t, \\n, \\b, \\\\ and \\xNN (a character code)
are understood. For a moved slot the offset is the slot's own one.
"""
import argparse
import sys

# The records of the first modules held 44,973 and 12,519 bytes; texts added
# since sit above those ends. A module made for the shorter records fills
# only their first part, and the program takes English for the rest.
RECORD_SIZES = {"app": 60000, "menu": 24000}


class ToolError(Exception):
    pass


def read_slots(path):
    slots = {"app": {}, "menu": {}}
    problems = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip() if line.lstrip().startswith("#") else line.rstrip("\n")
            if not line.strip():
                continue
            parts = line.split(None, 4)
            if len(parts) < 4 or parts[0] not in RECORD_SIZES:
                problems.append(f"{path}:{number}: malformed slot line")
                continue
            record, where, capacity, part = parts[:4]
            meaning = parts[4] if len(parts) > 4 else ""
            original = None
            if "@" in where:
                where, original = where.split("@", 1)
            try:
                offset = int(where)
                capacity = int(capacity)
                original = int(original) if original is not None else None
            except ValueError:
                problems.append(f"{path}:{number}: offset and capacity must be numbers")
                continue
            if offset in slots[record]:
                problems.append(f"{record} slot {offset}: listed twice ({path}:{number})")
                continue
            slots[record][offset] = {"capacity": capacity, "part": part,
                                     "meaning": meaning, "original": original}
    return slots, problems


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "t":
                out.append("\t")
            elif n == "n":
                out.append("\n")
            elif n == "b":
                out.append("\b")
            elif n == "\\":
                out.append("\\")
            elif n == "x" and i + 3 < len(text):
                out.append(chr(int(text[i + 2:i + 4], 16)))
                i += 2
            else:
                out.append(c + n)
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def read_texts(path):
    texts = {"app": {}, "menu": {}}
    problems = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split("\t", 2)
            if len(parts) != 3 or parts[0] not in RECORD_SIZES:
                problems.append(f"{path}:{number}: malformed text line")
                continue
            try:
                offset = int(parts[1])
            except ValueError:
                problems.append(f"{path}:{number}: offset must be a number")
                continue
            if offset in texts[parts[0]]:
                problems.append(f"{parts[0]} text {offset}: given twice ({path}:{number})")
                continue
            texts[parts[0]][offset] = unescape(parts[2])
    return texts, problems


def check_slots(slots):
    problems = []
    for record, table in slots.items():
        size = RECORD_SIZES[record]
        offsets = sorted(table)
        for i, offset in enumerate(offsets):
            end = offset + 1 + table[offset]["capacity"]
            if table[offset]["capacity"] < 1 or offset < 0:
                problems.append(f"{record} slot {offset}: bad capacity")
            if end > size:
                problems.append(f"{record} slot {offset}: passes the record end ({end} > {size})")
            if i + 1 < len(offsets) and end > offsets[i + 1]:
                problems.append(
                    f"{record} slots {offset} and {offsets[i + 1]} overlap "
                    f"({offset} + 1 + {table[offset]['capacity']} > {offsets[i + 1]})")
    return problems


def encode(text, codepage):
    return text.encode(codepage)


def check_texts(slots, texts, codepage, partial):
    problems = []
    for record in RECORD_SIZES:
        for offset, text in texts[record].items():
            if offset not in slots[record]:
                problems.append(f"{record} text {offset}: has no slot")
                continue
            try:
                data = encode(text, codepage)
            except UnicodeEncodeError:
                problems.append(f"{record} text {offset}: not encodable in {codepage}")
                continue
            capacity = slots[record][offset]["capacity"]
            if len(data) > capacity:
                problems.append(
                    f"{record} text {offset}: {len(data)} bytes exceed the capacity {capacity}")
        if not partial:
            for offset in sorted(slots[record]):
                if offset not in texts[record]:
                    problems.append(f"{record} slot {offset}: has no text")
    return problems


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def generate_header(slots):
    lines = [
        "// Generated from lang/slots.txt by lang/langtool.py; do not edit.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace kardeno::lang {",
        "",
        "struct TTextSlot {",
        "    int32_t Offset;",
        "    int32_t Capacity;",
        "};",
        "",
        f"inline constexpr int32_t AppStringsSize = {RECORD_SIZES['app']};",
        f"inline constexpr int32_t MenuStringsSize = {RECORD_SIZES['menu']};",
        "",
    ]
    for record, name in (("app", "App"), ("menu", "Menu")):
        table = slots[record]
        lines.append(f"inline constexpr TTextSlot {name}Slots[] = {{")
        for offset in sorted(table):
            lines.append(f"    {{{offset}, {table[offset]['capacity']}}},")
        lines.append("};")
        lines.append("")
        for offset in sorted(table):
            original = table[offset]["original"]
            if original is not None:
                lines.append(f"// {table[offset]['meaning']}")
                lines.append(f"inline constexpr int32_t {name}Moved{original} = {offset};")
        lines.append("")
    lines += [
        "// The English texts built into the program (lang/001/texts.txt, in",
        "// Windows-1252) as the two records a module fills: every slot the",
        "// English table gives, the rest zero. record holds AppStringsSize",
        "// (MenuStringsSize) bytes.",
        "void FillEnglishAppStrings(uint8_t* record);",
        "void FillEnglishMenuStrings(uint8_t* record);",
        "",
        "// The capacity of the slot at offset, -1 when there is none.",
        "template <int32_t N>",
        "constexpr int32_t SlotCapacity(const TTextSlot (&table)[N], int32_t offset) {",
        "    int32_t low = 0, high = N - 1;",
        "    while (low <= high) {",
        "        int32_t mid = (low + high) / 2;",
        "        if (table[mid].Offset == offset) return table[mid].Capacity;",
        "        if (table[mid].Offset < offset) low = mid + 1; else high = mid - 1;",
        "    }",
        "    return -1;",
        "}",
        "",
        "} // namespace kardeno::lang",
        "",
    ]
    return "\n".join(lines)


def c_bytes(data):
    out = []
    for b in data:
        if 32 <= b < 127 and chr(b) not in "\"\\?":
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def generate_module(slots, texts, codepage, answer):
    lines = [
        "// Generated by lang/langtool.py; do not edit.",
        "#include <cstdint>",
        "#include <cstring>",
        "",
        "namespace {",
        "struct TText {",
        "    int32_t Offset;",
        "    uint8_t Length;",
        "    const char* Bytes;",
        "};",
        "",
    ]
    for record, name in (("app", "App"), ("menu", "Menu")):
        lines.append(f"const TText k{name}Texts[] = {{")
        count = 0
        for offset in sorted(texts[record]):
            data = encode(texts[record][offset], codepage)
            lines.append(f"    {{{offset}, {len(data)}, {c_bytes(data)}}},")
            count += 1
        if count == 0:
            lines.append("    {0, 0, \"\"},")
        lines.append("};")
        lines.append("")
    lines += [
        "void Fill(void* record, int32_t size, const TText* texts, std::size_t count) {",
        "    auto* bytes = static_cast<uint8_t*>(record);",
        "    std::memset(bytes, 0, static_cast<std::size_t>(size));",
        "    for (std::size_t i = 0; i < count; ++i) {",
        "        bytes[texts[i].Offset] = texts[i].Length;",
        "        std::memcpy(bytes + texts[i].Offset + 1, texts[i].Bytes, texts[i].Length);",
        "    }",
        "}",
        "} // namespace",
        "",
        'extern "C" __attribute__((visibility("default"))) bool RetrieveDLLName(void* buffer) {',
        f"    static const char name[] = {c_bytes(answer.encode('ascii'))};",
        "    auto* bytes = static_cast<uint8_t*>(buffer);",
        "    std::memset(bytes, 0, 12);",
        "    bytes[0] = sizeof(name) - 1;",
        "    std::memcpy(bytes + 1, name, sizeof(name) - 1);",
        "    return true;",
        "}",
        "",
        'extern "C" __attribute__((visibility("default"))) bool CopyAppStringsToRecord(void* record) {',
        f"    Fill(record, {RECORD_SIZES['app']}, kAppTexts, {len(texts['app'])});",
        "    return true;",
        "}",
        "",
        'extern "C" __attribute__((visibility("default"))) bool CopyMenuStringsToRecord(void* record) {',
        f"    Fill(record, {RECORD_SIZES['menu']}, kMenuTexts, {len(texts['menu'])});",
        "    return true;",
        "}",
        "",
    ]
    return "\n".join(lines)


def generate_english(texts, codepage):
    lines = [
        "// Generated from lang/001/texts.txt by lang/langtool.py; do not edit.",
        '#include "lang/slots.h"',
        "",
        "#include <cstddef>",
        "#include <cstdint>",
        "#include <cstring>",
        "",
        "namespace kardeno::lang {",
        "namespace {",
        "struct TText {",
        "    int32_t Offset;",
        "    uint8_t Length;",
        "    const char* Bytes;",
        "};",
        "",
    ]
    for record, name in (("app", "App"), ("menu", "Menu")):
        lines.append(f"const TText k{name}Texts[] = {{")
        for offset in sorted(texts[record]):
            data = encode(texts[record][offset], codepage)
            lines.append(f"    {{{offset}, {len(data)}, {c_bytes(data)}}},")
        if not texts[record]:
            lines.append("    {0, 0, \"\"},")
        lines.append("};")
        lines.append("")
    lines += [
        "void Fill(uint8_t* record, int32_t size, const TText* texts, std::size_t count) {",
        "    std::memset(record, 0, static_cast<std::size_t>(size));",
        "    for (std::size_t i = 0; i < count; ++i) {",
        "        record[texts[i].Offset] = texts[i].Length;",
        "        std::memcpy(record + texts[i].Offset + 1, texts[i].Bytes, texts[i].Length);",
        "    }",
        "}",
        "} // namespace",
        "",
        "void FillEnglishAppStrings(uint8_t* record) {",
        f"    Fill(record, AppStringsSize, kAppTexts, {len(texts['app'])});",
        "}",
        "",
        "void FillEnglishMenuStrings(uint8_t* record) {",
        f"    Fill(record, MenuStringsSize, kMenuTexts, {len(texts['menu'])});",
        "}",
        "",
        "} // namespace kardeno::lang",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("command", choices=["check", "header", "module", "english"])
    parser.add_argument("--slots", required=True)
    parser.add_argument("--texts")
    parser.add_argument("--codepage", default="cp1252")
    parser.add_argument("--partial", action="store_true",
                        help="the text table need not cover every slot")
    parser.add_argument("--answer", help="the file name the module reports")
    parser.add_argument("--out")
    args = parser.parse_args(argv)

    slots, problems = read_slots(args.slots)
    problems += check_slots(slots)
    texts = None
    if args.texts:
        texts, text_problems = read_texts(args.texts)
        problems += text_problems
        problems += check_texts(slots, texts, args.codepage, args.partial)
    if problems:
        for p in problems:
            print(f"langtool: {p}", file=sys.stderr)
        return 1

    if args.command == "header":
        write_if_changed(args.out, generate_header(slots))
    elif args.command == "module":
        if texts is None or not args.answer:
            print("langtool: module needs --texts and --answer", file=sys.stderr)
            return 1
        write_if_changed(args.out, generate_module(slots, texts, args.codepage, args.answer))
    elif args.command == "english":
        if texts is None:
            print("langtool: english needs --texts", file=sys.stderr)
            return 1
        write_if_changed(args.out, generate_english(texts, args.codepage))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
