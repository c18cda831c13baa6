#!/usr/bin/env python3
"""Holds src/ to the layering that src/CMakeLists.txt states.

- Every include of another area's header goes down: to an area of a lower layer of CORVELA_LAYERS, never
  up and never sideways to an area of the same layer.
- Each area's DEPS name exactly the areas its files include, and the third-party libraries whose headers
  they include (nothing is left to come in by way of another library, nothing is linked for nothing).
- No header includes itself back through a cycle of includes.

Run from anywhere: scripts/check_layers.py [source root]. Exits 1 and says why when the tree drifts.
"""

import collections
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SRC = os.path.join(ROOT, "src")

# Include prefixes of third-party headers and the CMake target that brings each.
THIRD_PARTY = [
    (re.compile(r"nlohmann/"), "nlohmann_json::nlohmann_json"),
    (re.compile(r"asio(/|\.hpp)"), "asio_standalone"),
    (re.compile(r"unicode/"), "ICU::uc"),
    (re.compile(r"brotli/"), "PkgConfig::BROTLI"),
]


def fail(errors):
    for e in errors:
        print("layers: " + e, file=sys.stderr)
    print(f"layers: {len(errors)} problem(s); the layers and each area's DEPS are stated in src/CMakeLists.txt",
          file=sys.stderr)
    sys.exit(1)


def strip_cmake_comments(text):
    return "\n".join(line.split("#", 1)[0] if not line.lstrip().startswith("#") else "" for line in text.splitlines())


def read_cmake():
    with open(os.path.join(SRC, "CMakeLists.txt"), encoding="utf-8") as f:
        text = strip_cmake_comments(f.read())
    layers_match = re.search(r"set\(CORVELA_LAYERS\s+(.*?)\)", text, re.S)
    if not layers_match:
        fail(["src/CMakeLists.txt sets no CORVELA_LAYERS"])
    layers = [row.split() for row in re.findall(r'"([^"]*)"', layers_match.group(1))]
    deps = {}
    for m in re.finditer(r"corvela_area\((\w+)(.*?)\)", text, re.S):
        name, args = m.group(1), m.group(2).split()
        dirs, listed, mode = [], [], None
        for word in args:
            if word in ("DEPS", "DIRS"):
                mode = word
            elif mode == "DEPS":
                listed.append(word)
            elif mode == "DIRS":
                dirs.append(word)
        deps[name] = set(listed)
    qt_cmake = os.path.join(SRC, "framework", "qt", "CMakeLists.txt")
    if os.path.exists(qt_cmake):
        with open(qt_cmake, encoding="utf-8") as f:
            qt_text = strip_cmake_comments(f.read())
        # Its libraries (the window system and the web engine module) are checked together against the folder.
        linked = set()
        for m in re.finditer(r"target_link_libraries\(corvela_\w+\s+(?:PUBLIC|PRIVATE|INTERFACE)\s+(.*?)\)", qt_text,
                             re.S):
            linked |= set(m.group(1).split())
        deps["framework/qt"] = linked
    return layers, deps


def area_of(relative):
    """The area a path under src/ belongs to: its first folder, framework/qt apart; src/main.cpp is the program."""
    parts = relative.split("/")
    if len(parts) == 1:
        return "(program)"
    if parts[0] == "framework" and len(parts) > 2 and parts[1] == "qt":
        return "framework/qt"
    return parts[0]


def target_of(area):
    return "corvela_qt" if area == "framework/qt" else "corvela_" + area


def main():
    layers, deps = read_cmake()
    layer_of = {}
    for index, row in enumerate(layers):
        for area in row:
            layer_of[area] = index
    areas = {d for d in os.listdir(SRC) if os.path.isdir(os.path.join(SRC, d))}
    if os.path.isdir(os.path.join(SRC, "framework", "qt")):
        areas.add("framework/qt")
    errors = []
    for area in sorted(areas - set(layer_of)):
        errors.append(f"src/{area}/ is in no layer of CORVELA_LAYERS")

    includes = collections.defaultdict(set)  # file -> files of src/ it includes
    area_edges = collections.defaultdict(lambda: collections.defaultdict(list))  # area -> area -> [file]
    third_party = collections.defaultdict(set)  # area -> targets
    for folder, _, names in os.walk(SRC):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, SRC).replace(os.sep, "/")
            area = area_of(relative)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for m in re.finditer(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', text, re.M):
                quoted, header = m.group(1) == '"', m.group(2)
                if quoted and os.path.exists(os.path.join(SRC, header)):
                    includes[relative].add(header)
                    other = area_of(header)
                    if other != area:
                        area_edges[area][other].append(relative)
                    continue
                for pattern, target in THIRD_PARTY:
                    if pattern.match(header):
                        third_party[area].add(target)

    # Includes go down the layers.
    for area, edges in sorted(area_edges.items()):
        for other, files in sorted(edges.items()):
            if area not in layer_of or other not in layer_of:
                continue
            if layer_of[other] <= layer_of[area]:
                way = "sideways, within its layer" if layer_of[other] == layer_of[area] else "up a layer"
                errors.append(f"src/{area}/ includes src/{other}/ ({way}): {files[0]}")

    # Each library links exactly what its files include.
    for area in sorted(areas):
        if area == "(program)":
            continue
        target = target_of(area)
        if area not in deps:
            errors.append(f"{target} is not declared in src/CMakeLists.txt")
            continue
        declared = {d for d in deps[area] if d.startswith("corvela_") or any(d == t for _, t in THIRD_PARTY)}
        used = {target_of(other) for other in area_edges[area] if other != "(program)"} | third_party[area]
        for missing in sorted(used - declared):
            errors.append(f"{target} includes headers of {missing} but does not name it in its DEPS")
        for extra in sorted(declared - used):
            errors.append(f"{target} names {extra} in its DEPS but includes none of its headers")

    # No cycle among the headers.
    state = {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(includes.get(node, ())):
            if state.get(nxt) == 1:
                errors.append("include cycle: " + " -> ".join(stack[stack.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2

    for node in sorted(includes):
        if node not in state:
            visit(node, [])

    if errors:
        fail(errors)
    print(f"layers: {len(areas)} areas in {len(layers)} layers, every include goes down, "
          "each library links what it includes, no include cycle")


if __name__ == "__main__":
    main()
