#!/usr/bin/env bash
# The start-up of polycone-cli: a run on a one-row cdd file against
# hello_gmp (bench/hello_gmp.cpp, a C++ program that links GMP and prints a
# line), each `perf stat -r REPEATS -e task-clock,page-faults`, in rounds that
# alternate the programs so that the load of the machine falls on both alike.
# Prints each round and, per program, the median over the rounds of its mean
# task-clock, its page faults and its excess over hello_gmp.
#
#   bench/startup.sh BUILD_DIR [ROUNDS [REPEATS]]   (default 5 and 30)
#
# BENCH_BEFORE=OTHER/polycone-cli adds another polycone-cli (say of an earlier
# commit) on the same file, as "before".
set -euo pipefail

build=${1:?usage: bench/startup.sh BUILD_DIR [ROUNDS [REPEATS]]}
rounds=${2:-5}
repeats=${3:-30}
cli=$build/cli/polycone-cli
hello=$build/bench/hello_gmp
for f in "$cli" "$hello"; do
  [ -x "$f" ] || { echo "startup.sh: build $f first" >&2; exit 1; }
done
command -v perf >/dev/null || { echo "startup.sh: perf is missing (linux-perf)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'H-representation\nbegin\n1 4 integer\n0 1 0 0\nend\n' > "$work/one-row.ine"

names=(hello_gmp polycone-cli)
commands=("$hello" "$cli $work/one-row.ine")
if [ -n "${BENCH_BEFORE:-}" ]; then
  names+=(before)
  commands+=("$BENCH_BEFORE $work/one-row.ine")
fi

# One perf stat of a command: "task-clock-ms page-faults".
measure() {
  # shellcheck disable=SC2086
  perf stat -x, -r "$repeats" -e task-clock,page-faults -o "$work/perf.csv" $1 >/dev/null 2>&1
  awk -F, '$3 == "task-clock" { ms = $1 } $3 == "page-faults" { pf = $1 }
           END { printf "%.3f %d\n", ms, pf }' "$work/perf.csv"
}

echo "perf stat -r $repeats -e task-clock,page-faults, in $rounds rounds (task-clock, page faults):"
for ((r = 1; r <= rounds; ++r)); do
  line="round $r:"
  for i in "${!names[@]}"; do
    read -r ms pf < <(measure "${commands[$i]}")
    echo "$ms $pf" >> "$work/${names[$i]}"
    line+="  ${names[$i]} $ms ms $pf"
  done
  echo "$line"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
floor=$(cut -d' ' -f1 "$work/hello_gmp" | median)
echo
printf '%-14s %10s %12s %14s\n' program task-clock page-faults "over hello_gmp"
for name in "${names[@]}"; do
  ms=$(cut -d' ' -f1 "$work/$name" | median)
  pf=$(cut -d' ' -f2 "$work/$name" | median)
  printf '%-14s %7.2f ms %12s %11.2f ms\n' "$name" "$ms" "$pf" "$(awk -v a="$ms" -v b="$floor" 'BEGIN { print a - b }')"
done
