#!/usr/bin/env bash
# One Dirichlet computation shared two ways on this machine: one process with
# two workers, and two processes of one worker each under mpirun (polycone-cli
# built with MPI). The document is bench/o31-six-generators.t!k (6 generators)
# at the given word length. The ways alternate and each keeps its best wall
# time, with its CPU time (user and system, every process); the start-up of
# mpirun and MPI is measured apart, on word length 1.
#
#   bench/bench_mpi.sh BUILD_DIR [WORDLENGTH [REPEATS]]   (default 9 and 3)
set -euo pipefail

build=${1:?usage: bench/bench_mpi.sh BUILD_DIR [WORDLENGTH [REPEATS]]}
length=${2:-9}
repeats=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
cli=$build/cli/polycone-cli
command -v mpirun >/dev/null || { echo "bench_mpi.sh: mpirun is missing: run tools/install-deps.sh" >&2; exit 1; }
[ -x "$cli" ] || { echo "bench_mpi.sh: build $cli first" >&2; exit 1; }

data=$build/bench-data
mkdir -p "$data"
# The document at another word length: the line after "#2".
at_length() {
  sed "/^#2/{n;s/^[0-9]*/$1/}" "$here/o31-six-generators.t!k" > "$data/six-$1.t!k"
  echo "$data/six-$1.t!k"
}
doc=$(at_length "$length")
short=$(at_length 1)

# As root Open MPI wants to be told twice.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
mpi=(mpirun --oversubscribe -np 2)

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# "wall cpu" of a command (cpu: user + system of it and its children), its
# output thrown away.
measure() {
  local TIMEFORMAT='%R %U %S' t
  t=$({ time "$@" > /dev/null 2>&1; } 2>&1)
  set -- $t
  echo "$1 $(calc "$2 + $3")"
}
# Keeps the pair with the smaller wall time.
best() { if [ -z "$1" ] || awk "BEGIN { exit !(${2% *} < ${1% *}) }"; then echo "$2"; else echo "$1"; fi; }

one="" two="" startup=""
for ((r = 0; r < repeats; r++)); do
  one=$(best "$one" "$(measure "$cli" --threads 2 --format cdd "$doc")")
  two=$(best "$two" "$(measure "${mpi[@]}" "$cli" --threads 1 --format cdd "$doc")")
  startup=$(best "$startup" "$(measure "${mpi[@]}" "$cli" --threads 1 --format cdd "$short")")
done
# Both ways must give the same cone (the lists in any order).
cmp <("$cli" --threads 2 --format cdd "$doc" 2>/dev/null | sort) \
    <("${mpi[@]}" "$cli" --threads 1 --format cdd "$doc" 2>/dev/null | sort) \
  || { echo "bench_mpi.sh: the two ways disagree" >&2; exit 1; }

words=$("$cli" --format cdd "$doc" 2>&1 >/dev/null | sed -n 's/^total hyperplanes: //p')
read -r oneWall oneCpu <<< "$one"
read -r twoWall twoCpu <<< "$two"
read -r upWall upCpu <<< "$startup"
printf 'Dirichlet, 6 generators, word length %s (%s words), best of %s\n' "$length" "$words" "$repeats"
printf '| way | time | cpu | words/s |\n|---|---|---|---|\n'
printf '| 1 process, 2 workers | %.2f s | %.2f s | %.0f |\n' "$oneWall" "$oneCpu" "$(calc "$words / $oneWall")"
printf '| 2 processes (mpirun), 1 worker each | %.2f s | %.2f s | %.0f |\n' "$twoWall" "$twoCpu" \
  "$(calc "$words / $twoWall")"
printf '| mpirun start-up (word length 1) | %.2f s | %.2f s | |\n' "$upWall" "$upCpu"
printf 'mpirun / one process: time %.3f, cpu %.3f; without the start-up: time %.3f\n' \
  "$(calc "$twoWall / $oneWall")" "$(calc "$twoCpu / $oneCpu")" "$(calc "($twoWall - $upWall) / $oneWall")"
