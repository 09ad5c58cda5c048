#!/usr/bin/env python3
"""Fails when the layers' dependencies point the wrong way: engine/ may not include framework/ or game/,
framework/ may not include game/, and only engine/**/*.cpp (and bench/ peers, tests and tools) may include a
header that is not part of the C++ standard library. Prints one line per offending include."""
import re
import subprocess
import sys

# The C++ standard library, with the C headers in their C++ form.
STD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes climits
clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint
cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem format forward_list
fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray
variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FORBIDDEN = {"engine/": ("framework/", "game/"), "framework/": ("game/",)}
LAYERS = ("engine/", "framework/", "game/", "apps/")


def main(root):
    files = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.h", "*.cpp"],
                           cwd=root, capture_output=True, text=True, check=True).stdout.split()
    errors = []
    for path in files:
        if not path.startswith(LAYERS):
            continue
        third_party_allowed = path.startswith("engine/") and path.endswith(".cpp")
        with open(f"{root}/{path}", encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, header = m.groups()
                if kind == '"':
                    if ".." in header.split("/"):
                        errors.append(f"{path}:{number}: include {header} by a relative path; name it from the root")
                    for layer, banned in FORBIDDEN.items():
                        if path.startswith(layer) and header.startswith(banned):
                            errors.append(f"{path}:{number}: {layer[:-1]} must not include {header}")
                elif header not in STD and not third_party_allowed:
                    errors.append(f"{path}:{number}: third-party header <{header}> outside engine/*.cpp")
    for e in errors:
        print(e)
    if errors:
        print(f"layer check: {len(errors)} include(s) break the layering")
        return 1
    print("layer check: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
