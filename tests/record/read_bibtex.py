# Reads a BibTeX file with bibtexparser and prints its entries as JSON, the values turned from
# TeX into plain text (the text commands and escapes a writer may use, grouping braces dropped),
# authors split at " and " into family/given or literal, the file field split as JabRef writes it.
import json
import re
import sys

import bibtexparser
from bibtexparser.bparser import BibTexParser

COMMANDS = {
    "textbackslash": "\\", "textbraceleft": "{", "textbraceright": "}",
    "textasciitilde": "~", "textasciicircum": "^",
}


def tex_to_text(value):
    out = []
    i = 0
    while i < len(value):
        c = value[i]
        if c == "\\":
            m = re.match(r"\\([A-Za-z]+)(\{\})?", value[i:])
            if m:
                if m.group(1) not in COMMANDS:
                    raise ValueError("unknown command " + m.group(1))
                out.append(COMMANDS[m.group(1)])
                i += len(m.group(0))
                continue
            out.append(value[i + 1])
            i += 2
            continue
        if c in "{}":
            i += 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def split_top(value, separator):
    parts, depth, start, i = [], 0, 0, 0
    while i < len(value):
        c = value[i]
        if c == "\\":
            i += 2
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0 and value.startswith(separator, i):
            parts.append(value[start:i])
            i += len(separator)
            start = i
            continue
        i += 1
    parts.append(value[start:])
    return parts


def person(name):
    parts = split_top(name.strip(), ",")
    if len(parts) == 2:
        return {"family": tex_to_text(parts[0].strip()), "given": tex_to_text(parts[1].strip())}
    return {"literal": tex_to_text(name.strip())}


def file_field(value):
    fields, cur, i = [], [], 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            cur.append(value[i + 1])
            i += 2
            continue
        if value[i] == ":":
            fields.append("".join(cur))
            cur = []
        else:
            cur.append(value[i])
        i += 1
    fields.append("".join(cur))
    return fields


parser = BibTexParser(common_strings=False)
parser.ignore_nonstandard_types = False
with open(sys.argv[1], encoding="utf-8") as f:
    db = bibtexparser.load(f, parser=parser)
entries = []
for e in db.entries:
    out = {"ID": e["ID"], "ENTRYTYPE": e["ENTRYTYPE"]}
    for k, v in e.items():
        if k in ("ID", "ENTRYTYPE"):
            continue
        if k == "author":
            out[k] = [person(a) for a in split_top(v, " and ")]
        elif k == "file":
            out[k] = file_field(v)
        elif k in ("url", "doi"):
            out[k] = v
        else:
            out[k] = tex_to_text(v)
    entries.append(out)
json.dump(entries, sys.stdout, ensure_ascii=False)
