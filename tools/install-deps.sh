#!/usr/bin/env bash
# Installs the Debian packages Polycone needs to build and test, and nothing
# more. Idempotent: apt-get runs only when a package is missing.
#   tools/install-deps.sh          build and test dependencies
#   tools/install-deps.sh bench    also the peers the benchmarks compare with
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  # make test-sanitize and make fuzz: clang with its sanitizers and libFuzzer,
  # llvm-symbolizer for readable reports
  clang libclang-rt-dev llvm
  libgmp-dev libpng-dev libgsl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev
  pybind11-dev python3-dev
  # the Python tests: numpy arrays as input, pip install . into a virtual environment
  python3-numpy python3-venv python3-pip python3-setuptools
  libopenmpi-dev openmpi-bin
  libcdd-tools
  # the peers and an independent mesh reader that read polycone-cli's outputs back
  lrslib python3-meshio
  poppler-utils
  xvfb xauth
  # the package test: lintian and desktop-file-validate judge the .deb files
  lintian desktop-file-utils
)
if [ "${1:-}" = bench ]; then
  packages+=(normaliz libppl-dev libflint-dev libcgal-dev hyperfine time)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
