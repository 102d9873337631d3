#!/usr/bin/env bash
# Builds the Debian package of the build tree with CPack into a temporary
# folder, unpacks it with dpkg-deb -x and runs polycone-cli and the Python
# module from the unpacked tree. Checks that the package declares every
# library its programs load and that libpolycone does without Qt.
#   check_package.sh BUILD_DIR SOURCE_DIR PYTHON
set -euo pipefail
build=$1 source=$2 python=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(find "$work/out" -maxdepth 1 -name 'polycone_*_amd64.deb')
[ -n "$deb" ] || fail "no polycone_VERSION_amd64.deb"
root=$work/root
dpkg-deb -x "$deb" "$root"

find_one() { find "$root" -path "$1" | head -1; }
cli=$(find_one '*/bin/polycone-cli')
module=$(find_one '*/polycone.cpython-*.so')
lib=$(find_one '*/libpolycone.so.*')
for f in "$cli" "$module" "$lib" "$(find_one '*/include/polycone/polycone/compute.h')" \
         "$(find_one '*/cmake/Polycone/PolyconeConfig.cmake')" "$(find_one '*/pkgconfig/polycone.pc')" \
         "$(find_one '*/man1/polycone-cli.1.gz')" "$(find_one '*/man1/polycone.1.gz')" \
         "$(find_one '*/bash-completion/completions/polycone-cli')"; do
  [ -n "$f" ] || fail "a file is missing: $(cd "$root" && find . -type f | sort)"
done
if [ -x "$build/app/polycone" ]; then
  for f in '*/bin/polycone' '*/applications/polycone.desktop' '*/scalable/apps/polycone.svg'; do
    [ -n "$(find_one "$f")" ] || fail "no $f"
  done
fi

# polycone-cli from the package computes what the build's one does.
expected=$("$build/cli/polycone-cli" "$source/examples/cube.t!k")
[ "$("$cli" "$source/examples/cube.t!k")" = "$expected" ] || fail "polycone-cli differs"

# The module finds the packaged libpolycone by its RUNPATH alone.
PYTHONPATH=$(dirname "$module") PYTHONDONTWRITEBYTECODE=1 "$python" - "$root" <<'PY' || fail "Python module"
import sys, polycone
root = sys.argv[1]
assert polycone.__file__.startswith(root), polycone.__file__
c = polycone.Cone(inequalities=[(1, 1, 0, 0), (1, -1, 0, 0), (1, 0, 1, 0), (1, 0, -1, 0),
                                (1, 0, 0, 1), (1, 0, 0, -1)])
assert len(c.rays) == 8 and len(c.edges) == 12, c
loaded = [l.split()[-1] for l in open("/proc/self/maps") if "libpolycone" in l]
assert loaded and all(p.startswith(root) for p in loaded), loaded
PY

# Every library an ELF file of the package needs comes from the package itself
# or from a declared dependency.
depends=$(dpkg-deb -f "$deb" Depends)
needed=$(find "$root" -type f \( -perm -u+x -o -name '*.so*' \) -print0 |
         xargs -0 objdump -p 2>/dev/null | awk '$1 == "NEEDED" { print $2 }' | sort -u)
[ -n "$needed" ] || fail "no ELF file needs any library"
patterns=()
for n in $needed; do
  [ -n "$(find_one "*/$n")" ] || patterns+=("*/$n")
done
# One query: dpkg -S reads every file list of the system each time.
owners=$(dpkg -S "${patterns[@]}" 2>/dev/null | sed 's/: .*\// /')
for pattern in "${patterns[@]}"; do
  n=${pattern#\*/}
  packages=$(awk -v n="$n" '$NF == n { $NF = ""; print }' <<<"$owners" | tr ',' '\n' |
             sed 's/ //g; s/:.*//' | sort -u)
  [ -n "$packages" ] || fail "$n is needed but no installed package holds it"
  found=""
  for p in $packages; do
    if [[ ", $depends," == *", $p,"* || ", $depends," == *", $p "* ]]; then found=$p; fi
  done
  [ -n "$found" ] || fail "$n ($packages) is needed but not in Depends: $depends"
done
if objdump -p "$lib" | awk '$1 == "NEEDED"' | grep -qi qt; then fail "libpolycone needs Qt"; fi
echo "package: $(basename "$deb") unpacked and run"
