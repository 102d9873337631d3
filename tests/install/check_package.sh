#!/usr/bin/env bash
# Builds the Debian packages of the build tree with CPack into a temporary
# folder, unpacks them together with dpkg-deb -x as apt would install them,
# and runs polycone-cli and the Python module from the unpacked tree. Checks
# that the split holds (no file in two packages, the library's package named
# after its SONAME), that each package declares every library its files load
# and that libpolycone does without Qt. Then lintian, when given, on the
# packages: any error or warning fails, as does any complaint of
# desktop-file-validate, when given, about the desktop entry.
#   check_package.sh BUILD_DIR SOURCE_DIR PYTHON [LINTIAN [DESKTOP_FILE_VALIDATE]]
set -euo pipefail
build=$1 source=$2 python=$3 lintian=${4:-} desktop_file_validate=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
mapfile -t debs < <(find "$work/out" -maxdepth 1 -name '*.deb' | sort)
[ ${#debs[@]} -gt 0 ] || fail "no package built"
root=$work/root
declare -A package_of # deb file -> package name
for deb in "${debs[@]}"; do
  package_of[$deb]=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -x "$deb" "$root"
done
names=$(printf "%s\n" "${package_of[@]}" | sort | paste -sd " ")

find_one() { find "$root" -path "$1" | head -1; }
cli=$(find_one '*/bin/polycone-cli')
module=$(find_one '*/polycone/_polycone.cpython-*.so')
lib=$(find_one '*/libpolycone.so.*')
for f in "$cli" "$module" "$lib" "$(find_one '*/polycone/__init__.py')" "$(find_one '*/polycone/py.typed')" "$(find_one '*/include/polycone/polycone/compute.h')" \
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

# The split: programs, library, development files, module. The library's
# package is named after its SONAME as Debian names it (libfoo.so.1 ->
# libfoo1, libfoo2.so.1 -> libfoo2-1), so that a new SONAME is a new package.
soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
library_package=$(sed -E 's/([0-9])\.so\./\1-/; s/\.so(\.|$)//; y/_/-/' <<<"$soname")
want=$(printf '%s\n' polycone "$library_package" libpolycone-dev python3-polycone | sort | paste -sd " ")
[ "$names" = "$want" ] || fail "packages $names, expected $want"
# dpkg refuses to install two packages that hold the same file.
twice=$(for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }'; done |
        sort | uniq -d)
[ -z "$twice" ] || fail "files in two packages: $twice"

# polycone-cli from the package computes what the build's one does.
expected=$("$build/cli/polycone-cli" "$source/examples/cube.t!k")
[ "$("$cli" "$source/examples/cube.t!k")" = "$expected" ] || fail "polycone-cli differs"

# The module finds the packaged libpolycone by its RUNPATH alone.
PYTHONPATH=$(dirname "$(dirname "$module")") PYTHONDONTWRITEBYTECODE=1 "$python" - "$root" <<'PY' || fail "Python module"
import sys, polycone
root = sys.argv[1]
assert polycone.__file__.startswith(root), polycone.__file__
c = polycone.Cone(inequalities=[(1, 1, 0, 0), (1, -1, 0, 0), (1, 0, 1, 0), (1, 0, -1, 0),
                                (1, 0, 0, 1), (1, 0, 0, -1)])
assert len(c.rays) == 8 and len(c.edges) == 12, c
loaded = [l.split()[-1] for l in open("/proc/self/maps") if "libpolycone" in l]
assert loaded and all(p.startswith(root) for p in loaded), loaded
PY

# Every library an ELF file of a package needs comes from that package, from
# a sibling package it depends on, or from a system package it depends on.
declare -A owner_in_set # library file name -> the package of the set holding it
for deb in "${debs[@]}"; do
  for f in $(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep '\.so[.0-9]*$'); do
    owner_in_set[$(basename "$f")]=${package_of[$deb]}
  done
done
declared() { [[ ", $1," == *", $2,"* || ", $1," == *", $2 "* ]]; }
missing_patterns=()
declare -A needs # deb -> its needed libraries
for deb in "${debs[@]}"; do
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^[dl]/ { print $6 }' | sed 's|^\./||')
  # shellcheck disable=SC2086
  needed=$(cd "$root" && { objdump -p $files 2>/dev/null || true; } |
           awk '$1 == "NEEDED" { print $2 }' | sort -u)
  needs[$deb]=$needed
  for n in $needed; do
    [ -n "${owner_in_set[$n]:-}" ] || missing_patterns+=("*/$n")
  done
done
# One query: dpkg -S reads every file list of the system each time.
owners=""
if [ ${#missing_patterns[@]} -gt 0 ]; then
  owners=$(dpkg -S "${missing_patterns[@]}" 2>/dev/null | sed 's/: .*\// /')
fi
for deb in "${debs[@]}"; do
  package=${package_of[$deb]}
  depends=$(dpkg-deb -f "$deb" Depends)
  for n in ${needs[$deb]}; do
    sibling=${owner_in_set[$n]:-}
    if [ -n "$sibling" ]; then
      [ "$sibling" = "$package" ] || declared "$depends" "$sibling" ||
        fail "$package: $n ($sibling) is needed but not in Depends: $depends"
      continue
    fi
    packages=$(awk -v n="$n" '$NF == n { $NF = ""; print }' <<<"$owners" | tr ',' '\n' |
               sed 's/ //g; s/:.*//' | sort -u)
    [ -n "$packages" ] || fail "$package: $n is needed but no installed package holds it"
    found=""
    for p in $packages; do
      if declared "$depends" "$p"; then found=$p; fi
    done
    [ -n "$found" ] || fail "$package: $n ($packages) is needed but not in Depends: $depends"
  done
done
if objdump -p "$lib" | awk '$1 == "NEEDED"' | grep -qi qt; then fail "libpolycone needs Qt"; fi
echo "package: $names unpacked and run"

if [ -n "$desktop_file_validate" ]; then
  while IFS= read -r -d '' f; do
    complaints=$("$desktop_file_validate" "$f" 2>&1) || true
    [ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
  done < <(find "$root" -name '*.desktop' -print0)
fi

# The packages are laid out for /usr (make package configures it); lintian's
# verdict on another prefix (/usr/local is the administrator's) says nothing.
if [ -n "$lintian" ]; then
  paths=$(for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '{ print $6 }'; done)
  elsewhere=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$paths"; grep '^\./usr/local/' <<<"$paths") || true
  if [ -n "$elsewhere" ]; then
    echo "lintian: not run, the packages are not laid out for /usr (configure with -DCMAKE_INSTALL_PREFIX=/usr)"
    exit 0
  fi
  # All at once, as one source's packages: lintian then also checks the group.
  status=0
  report=$("$lintian" --fail-on error,warning --tag-display-limit 0 "${debs[@]}" 2>&1) || status=$?
  report=$(grep -v 'running with root privileges' <<<"$report" || true)
  [ -z "$report" ] || echo "$report"
  [ $status -eq 0 ] || fail "lintian found errors or warnings (exit status $status)"
  echo "lintian: no error or warning"
fi
