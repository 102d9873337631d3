#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds programs against it as
# a user would: examples/consumer with CMake (find_package(Polycone)), the
# same source with pkg-config, and every installed header on its own.
#   check_consumer.sh BUILD_DIR SOURCE_DIR CXX
set -euo pipefail
build=$1 source=$2 cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

# The cone over the cube: its eight rays (1, ±1, ±1, ±1), one per line.
expected=$(for a in -1 1; do for b in -1 1; do for c in -1 1; do echo "1 $a $b $c"; done; done; done | sort)
check_rays() {
  local got
  got=$("$@" | sort)
  if [ "$got" != "$expected" ]; then
    echo "$*: printed"; echo "$got"; echo "expected"; echo "$expected"; exit 1
  fi
}

cmake -S "$source/examples/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" >/dev/null
check_rays "$work/consumer/cube_rays"

pc_dir=$(dirname "$(find "$prefix" -name polycone.pc)")
flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs polycone)
# No flag but pkg-config's: they carry the C++ standard the headers need.
# shellcheck disable=SC2086
"$cxx" "$source/examples/consumer/cube_rays.cpp" $flags -o "$work/cube_rays_pc"
lib_dir=$(dirname "$(find "$prefix" -name 'libpolycone.so')")
check_rays env LD_LIBRARY_PATH="$lib_dir" "$work/cube_rays_pc"

# Every public header finds what it includes in the installed tree.
include_dir=$prefix/include/polycone
for header in $(cd "$include_dir" && find . -name '*.h' | sort); do
  echo "#include \"${header#./}\""
done > "$work/headers.cpp"
# shellcheck disable=SC2046
"$cxx" -fsyntax-only $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags polycone) \
       "$work/headers.cpp"
echo "consumer: CMake package, pkg-config and $(grep -c include "$work/headers.cpp") headers fine"
