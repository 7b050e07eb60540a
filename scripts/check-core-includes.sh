#!/usr/bin/env bash
# Checks the shape of the code under src/ (or the folder given):
# - the core (anything outside ui/ and platform/qt/) includes no QtWidgets or QtWebEngine header
#   and no header of the UI layer;
# - includes run down the house: a folder includes only folders below it (app/, the composition
#   root, includes anything), and inside download/ the wings run list < schedule < transfer <
#   commands, login < the session < ui;
# - no folder holds more than 30 source files directly;
# - outside download/list/ (the list model) and download/ui/ (the views that lay out its
#   columns) no source names a column of the download list: rows are reached by their fields.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
hits=$(grep -rnE --include='*.h' --include='*.cpp' \
  '^\s*#\s*include\s*[<"](QtWidgets|QtWebEngine[A-Za-z]*|QWebEngine[A-Za-z]*|Q(Widget|MainWindow|Dialog|Application|Action|Menu|MenuBar|PushButton|Label|ComboBox|CheckBox|RadioButton|LineEdit|TreeView|TableView|HeaderView|StatusBar|MessageBox|FileDialog|Frame|Layout|HBoxLayout|VBoxLayout|GridLayout|AbstractItemView|ScrollBar|Splitter|ToolTip|Style)\b|[A-Za-z]+/ui/|platform/qt/)' \
  "$src" | grep -vE '^[^:]*/(ui|platform/qt)/|^[^:]*/main\.cpp:' || true)
if [ -n "$hits" ]; then
  echo "The core includes headers of the UI layer:"
  echo "$hits"
  exit 1
fi
echo "core includes: clean"

python3 - "$src" <<'PY'
import os, re, sys
from collections import Counter
src = os.path.normpath(sys.argv[1])
# Floors of the house, lowest first; folders on one floor never include each other.
floors = [["common"], ["platform"], ["context"], ["system", "net"], ["record"],
          ["search", "download"], ["handover", "tools", "about"]]
floor = {name: i for i, names in enumerate(floors) for name in names}
root = "app"
wings = {"list": 0, "schedule": 1, "transfer": 2, "commands": 3, "login": 3, "": 4, "ui": 5}
include = re.compile(r'^\s*#\s*include\s*"([a-z]+)/([^"]+)"', re.M)
column = re.compile(r'\bCol(Name|Type|Size|Received|Percent|Folder|B)\b')
column_folders = ("download/list/", "download/ui/")
problems = []

def wing(rest):
    parts = rest.split("/")
    return parts[0] if len(parts) > 1 and parts[0] in wings else ""

source_counts = Counter()
for folder, _, files in os.walk(src):
    rel_folder = os.path.relpath(folder, src)
    for f in files:
        if not f.endswith((".h", ".cpp")):
            continue
        source_counts[rel_folder] += 1
        rel = os.path.relpath(os.path.join(folder, f), src).replace(os.sep, "/")
        top, _, rest = rel.partition("/")
        text = open(os.path.join(folder, f), encoding="utf-8").read()
        if not rel.startswith(column_folders):
            for m in column.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                problems.append(f"{rel}:{line} names the download list's column {m.group(0)}")
        if top not in floor:  # the root and main.cpp import anything
            continue
        for to, to_rest in include.findall(text):
            if to == top:
                if top == "download" and wings[wing(to_rest)] > wings[wing(rest)]:
                    problems.append(f"{rel} includes {to}/{to_rest}: up from download/{wing(rest) or '(session)'}")
                continue
            if to == root:
                problems.append(f"{rel} includes {to}/{to_rest}: the composition root")
            elif to in floor and floor[to] >= floor[top]:
                problems.append(f"{rel} includes {to}/{to_rest}: not below {top}/")
for folder, n in sorted(source_counts.items()):
    if n > 30:
        problems.append(f"{folder}/ holds {n} source files directly (more than 30)")
if problems:
    print("The house is out of shape:")
    print("\n".join(problems))
    sys.exit(1)
print("house: includes run down, folders small")
PY
