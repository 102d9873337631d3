#!/usr/bin/env bash
# polycone-cli against the peers of the field on the same cdd files, in one run.
#
#   bench/run.sh BUILD_DIR [N ...]          (default N: 1000 10000 100000)
#
# Generates the input families (bench/gen/families.py, fixed seeds), then runs
# on every file polycone-cli --format cdd, scdd_gmp (cddlib), lrs (lrslib),
# normaliz -s (one thread), ppl_runner (the Parma Polyhedra Library) and, on
# point sets, cgal_runner (CGAL's exact-predicate hull on doubles) and
# cgal_exact_runner (the same on exact rationals), and prints per input the
# median wall time of each, its peak memory and the ratio
# of polycone to the fastest peer. Each tool run has a time limit; a tool that
# hits it is not run on the larger inputs of the same family.
#
# Environment: BENCH_TIMEOUT (seconds, default 120), BENCH_REPEATS (runs of a
# tool that finishes within 10 s, default 3), BENCH_FAMILIES (space-separated
# subset of families), BENCH_TOOLS (subset of polycone cdd lrs normaliz ppl
# cgal cgal_exact),
# BENCH_BEFORE (another polycone-cli, say of the previous commit, run as the
# tool "before" for before/after figures in one run), BENCH_DATA (input
# folder, default BUILD_DIR/bench-data). Both wall and processor time
# (user + system) are recorded; on a shared machine the latter is the steadier.
# Results: BUILD_DIR/bench-results.tsv, and the table on stdout.
set -uo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR [N ...]}
shift
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 100000)
timeout_s=${BENCH_TIMEOUT:-120}
repeats=${BENCH_REPEATS:-3}
families=${BENCH_FAMILIES:-"typical sphere6 sphere30 cube ball halfspace cubejunk"}
data=${BENCH_DATA:-$build/bench-data}
results=$build/bench-results.tsv

polycone=$build/cli/polycone-cli
ppl=$build/bench/ppl_runner
cgal=$build/bench/cgal_runner
cgal_exact=$build/bench/cgal_exact_runner
[ -x "$polycone" ] || { echo "run.sh: $polycone is missing: build first" >&2; exit 1; }
for t in scdd_gmp lrs normaliz /usr/bin/time timeout; do
  command -v "$t" >/dev/null || { echo "run.sh: $t is missing: run tools/install-deps.sh bench" >&2; exit 1; }
done
tools=()
for t in ${BENCH_TOOLS:-polycone cdd lrs normaliz ppl cgal cgal_exact}; do
  if [ "$t" = ppl ] && [ ! -x "$ppl" ]; then
    echo "run.sh: no $ppl (libppl-dev missing?): PPL skipped" >&2
    continue
  fi
  if [ "$t" = cgal ] && [ ! -x "$cgal" ]; then
    echo "run.sh: no $cgal (libcgal-dev missing?): CGAL skipped" >&2
    continue
  fi
  if [ "$t" = cgal_exact ] && [ ! -x "$cgal_exact" ]; then
    echo "run.sh: no $cgal_exact (libcgal-dev missing?): CGAL exact skipped" >&2
    continue
  fi
  tools+=("$t")
  if [ "$t" = polycone ] && [ -n "${BENCH_BEFORE:-}" ]; then tools+=(before); fi
done

python3 "$here/gen/families.py" "$data" "${sizes[@]}" >/dev/null || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One timed run: sets secs, cpu (user + system seconds), mem_kb and status
# (ok, timeout, failed, or n/a: cgal_runner refused an input it cannot hull
# exactly, exit code 2).
run_once() {
  local t0 t1 rc
  t0=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" timeout "$timeout_s" "$@" >"$work/out.txt" 2>"$work/err.txt"
  rc=$?
  t1=$(date +%s%N)
  secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  mem_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
  cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.3f", u + s }' "$work/time.txt")
  if [ $rc -eq 0 ]; then
    status=ok
  elif [ $rc -eq 124 ]; then
    status=timeout
  elif [ $rc -eq 2 ] && { [ "$1" = "$cgal" ] || [ "$1" = "$cgal_exact" ]; }; then
    status=n/a
  else
    status=failed
  fi
}

# The command line of a tool on one input (prepared inputs live in $work).
tool_cmd() {
  local tool=$1 file=$2 ext=${2##*.}
  case $tool in
    polycone) echo "$polycone --format cdd $file" ;;
    before) echo "$BENCH_BEFORE --format cdd $file" ;;
    cdd) echo "sh -c 'cd $work/cdd && exec scdd_gmp in.$ext'" ;;
    lrs) echo "lrs $file" ;;
    normaliz) echo "normaliz -x=1 -s $work/nmz/in.in" ;;
    ppl) echo "$ppl $file" ;;
    cgal) echo "$cgal $file" ;;
    cgal_exact) echo "$cgal_exact $file" ;;
  esac
}

# Size of the computed representation: polycone's H rows for a V input, its
# V rows without the origin point for an H input; PPL's the same way.
polycone_count() {
  awk -v want="$1" '
    /^[HV]-representation/ { kind = substr($1, 1, 1); next }
    /^begin/ { getline; inblock = 1; next }
    /^end/ { inblock = 0; next }
    inblock && kind == want {
      origin = ($1 != 0); for (i = 2; i <= NF; ++i) if ($i != 0) origin = 0
      if (!origin) ++n
    }
    END { print n + 0 }' "$2"
}

echo -e "family\tN\ttool\tstatus\tmedian_s\tpeak_kb\truns\tcpu_s" >"$results"
declare -A gave_up
for family in $families; do
  for n in "${sizes[@]}"; do
    file=$(ls "$data/$family-$n".* 2>/dev/null | head -1)
    [ -n "$file" ] || continue
    ext=${file##*.}
    rm -rf "$work/cdd" "$work/nmz" && mkdir -p "$work/cdd" "$work/nmz"
    cp "$file" "$work/cdd/in.$ext"
    python3 "$here/gen/to_normaliz.py" "$file" "$work/nmz/in.in"
    count_ours="" count_ppl=""
    for tool in "${tools[@]}"; do
      # A hull program takes points only.
      if [ "${tool%_exact}" = cgal ] && [ "$ext" != ext ]; then
        echo -e "$family\t$n\t$tool\tn/a\t\t\t0\t" >>"$results"
        continue
      fi
      if [ -n "${gave_up[$family-$tool]:-}" ]; then
        echo -e "$family\t$n\t$tool\tskipped\t\t\t0\t" >>"$results"
        continue
      fi
      times=() cpus=() peak=0 runs=0
      while :; do
        eval "run_once $(tool_cmd "$tool" "$file")"
        runs=$((runs + 1))
        [ "${mem_kb:-0}" -gt "$peak" ] && peak=$mem_kb
        [ "$status" = ok ] || break
        times+=("$secs")
        cpus+=("$cpu")
        if [ $runs -eq 1 ]; then
          [ "$tool" = polycone ] && count_ours=$(polycone_count "$([ "$ext" = ext ] && echo H || echo V)" "$work/out.txt")
          [ "$tool" = ppl ] && count_ppl=$(awk '{ print ('"$([ "$ext" = ext ] && echo '$2 + $4' || echo '$6 + $8')"') }' "$work/out.txt")
        fi
        [ $runs -lt "$repeats" ] && awk -v s="$secs" 'BEGIN { exit !(s < 10) }' || break
      done
      if [ "$status" = ok ]; then
        median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
        median_cpu=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
        echo -e "$family\t$n\t$tool\tok\t$median\t$peak\t$runs\t$median_cpu" >>"$results"
      else
        [ "$status" = timeout ] && gave_up[$family-$tool]=1
        echo -e "$family\t$n\t$tool\t$status\t$secs\t$peak\t$runs\t$cpu" >>"$results"
        [ "$status" = failed ] && { echo "run.sh: $tool failed on $file:" >&2; head -3 "$work/err.txt" >&2; }
      fi
    done
    if [ -n "$count_ours" ] && [ -n "$count_ppl" ] && [ "$count_ours" != "$count_ppl" ]; then
      echo "run.sh: $file: polycone computed $count_ours rows, PPL $count_ppl" >&2
      echo -e "$family\t$n\tcheck\tmismatch\t\t\t0\t" >>"$results"
    fi
    python3 "$here/gen/table.py" "$results" --cpu --last --cpu
  done
done
echo
python3 "$here/gen/table.py" "$results" --cpu
