#!/usr/bin/env bash
# The Python module beside polycone-cli on the same points near a sphere, in
# one run: processor time (user + system) and peak memory (maximum resident
# set) of each, and their ratios.
#
#   bench/bench_python.sh BUILD_DIR [N] [FAMILY]      (default: 100000 sphere6)
#
# Runs, each in its own process under /usr/bin/time:
#   cli      polycone-cli --format cdd -o OUT FILE
#   read     polycone.read(FILE), then write(OUT): the same work from Python
#   points   the points parsed by Python into a list of int tuples, then
#            Cone(points=...) and write(OUT); the parsing is the caller's work,
#            but counted in (no part is subtracted)
# BENCH_REPEATS runs of each (default 3); the median of each column is printed.
set -euo pipefail
build=$(cd "${1:?usage: bench/bench_python.sh BUILD_DIR [N] [FAMILY]}" && pwd)
n=${2:-100000}
family=${3:-sphere6}
here=$(cd "$(dirname "$0")" && pwd)
repeats=${BENCH_REPEATS:-3}
data=${BENCH_DATA:-$build/bench-data}
BENCH_FAMILIES=$family python3 "$here/gen/families.py" "$data" "$n" >/dev/null
file=$data/$family-$n.ext
python=${PYTHON:-/usr/bin/python3}

read_py='import sys, polycone
c = polycone.read(sys.argv[1], threads=1)
c.write(sys.argv[2], "cdd")'
points_py='import sys, polycone
rows, inside = [], False
for line in open(sys.argv[1]):
    if line.startswith("begin"):
        inside, header = True, True
        continue
    if line.startswith("end"):
        break
    if inside and header:
        header = False
        continue
    if inside:
        x0, *p = map(int, line.split())
        rows.append(tuple(p))
c = polycone.Cone(points=rows)
del rows
c.write(sys.argv[2], "cdd")'

run() { # name command...: "user+sys max_rss_kib" of one run
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" > /dev/null
  awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A cpu rss
for tool in cli read points; do
  for ((i = 0; i < repeats; i++)); do
    case $tool in
      cli) r=$(run "$build/cli/polycone-cli" --format cdd -o "$work/out.cdd" "$file") ;;
      read) r=$(PYTHONPATH=$build/python run "$python" -c "$read_py" "$file" "$work/out.cdd") ;;
      points) r=$(PYTHONPATH=$build/python run "$python" -c "$points_py" "$file" "$work/out.cdd") ;;
    esac
    cpu[$tool]+="${r% *} "
    rss[$tool]+="${r#* } "
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
c0=$(median <<<"${cpu[cli]}")
m0=$(median <<<"${rss[cli]}")
printf '%-8s %10s %8s %12s %8s\n' tool "cpu (s)" ratio "peak (MiB)" ratio
for tool in cli read points; do
  c=$(median <<<"${cpu[$tool]}")
  m=$(median <<<"${rss[$tool]}")
  awk -v t="$tool" -v c="$c" -v m="$m" -v c0="$c0" -v m0="$m0" \
    'BEGIN { printf "%-8s %10.2f %8.3f %12.1f %8.3f\n", t, c, c / c0, m / 1024, m / m0 }'
done
