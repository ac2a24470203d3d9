#!/bin/bash
# The checker against the tools a list's journey is measured by, paired in one run on lists of
# 1,000,000 and 4,000,000 CSV rows made by taborin-gen:
#   - `iconv -f WINDOWS-1250 -t UTF-16` of the same file (reading and decoding it once),
#   - taborin-cli obdelaj (every question answered Yes; the corrected list and the report),
#   - naivno_preverjanje.py, a naive Python csv script that checks and tags the rows (no report).
# Each is run RUNS times in turns (default 5); the medians of wall clock, CPU time (user + system)
# and peak memory are compared with the goals:
#   1M rows: taborin-cli within 5x iconv (wall and CPU) and at least 5x faster than the script;
#   peak memory at 1M and 4M rows at most the file's size + 64 MB;
#   4M rows at most 4.4x the wall clock of 1M rows.
# Exit status 1 when a goal is missed. Timings mean something only in an optimised build.
#
#   bench/prehod.sh BUILD_FOLDER
set -euo pipefail

build=${1:?usage: prehod.sh BUILD_FOLDER}
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")" && pwd)
cli="$build/taborin-cli"
gen="$build/bench/taborin-gen"
for f in "$cli" "$gen" /usr/bin/time /usr/bin/iconv /usr/bin/python3; do
    [ -x "$f" ] || { echo "missing: $f" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/taborin-prehod.XXXXXX")
trap 'rm -rf -- "${work:?}"' EXIT

# Median of the numbers on standard input.
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

declare -A wall cpu peak
summarise() {
    local name=$1
    wall[$name]=$(awk '{print $1}' "$work/$name.t" | median)
    cpu[$name]=$(awk '{print $2 + $3}' "$work/$name.t" | median)
    peak[$name]=$(awk '{print $4}' "$work/$name.t" | median)
}

for n in 1000000 4000000; do
    "$gen" --vrstic "$n" "$work/seznam$n.csv" >/dev/null
done

timed() { # name, command...
    local name=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -a -o "$work/$name.t" "$@" >/dev/null 2>&1 || {
        echo "$name failed: $*" >&2
        exit 2
    }
}
cli_run() { # rows
    timed "cli$2" "$cli" obdelaj "$work/seznam$1.csv" --davcna 12345678 --pogodba 123456789 \
        --datum 15.02.2018 --placnik 0 --odgovori da --izhod "$work/izhod$1"
}
iconv_run() { # rows
    timed "iconv$2" /usr/bin/iconv -f WINDOWS-1250 -t UTF-16 "$work/seznam$1.csv" \
        -o "$work/utf16"
}
mkdir "$work/izhod1000000" "$work/izhod4000000"

for ((i = 0; i < runs; i++)); do
    # In turns, so that a busy moment of the machine falls on all of them alike.
    iconv_run 1000000 1M
    cli_run 1000000 1M
    timed python1M /usr/bin/python3 "$here/naivno_preverjanje.py" "$work/seznam1000000.csv" \
        "$work/python.csv" 12345678 123456789
    cli_run 4000000 4M
    iconv_run 4000000 4M
done
for name in iconv1M cli1M python1M cli4M iconv4M; do
    summarise "$name"
done
[ -s "$work/izhod1000000/Report.htm" ] && [ -s "$work/izhod4000000/seznam4000000.csv" ] || {
    echo "taborin-cli wrote no output" >&2
    exit 2
}

size1=$(stat -c %s "$work/seznam1000000.csv")
size4=$(stat -c %s "$work/seznam4000000.csv")
printf '%-34s %9s %9s %10s\n' "median of $runs" "wall s" "cpu s" "peak MB"
for name in iconv1M cli1M python1M iconv4M cli4M; do
    printf '%-34s %9s %9.2f %10.1f\n' "$name" "${wall[$name]}" "${cpu[$name]}" \
        "$(echo "${peak[$name]} / 1024" | bc -l)"
done
printf 'list sizes: 1M %.1f MB, 4M %.1f MB\n' "$(echo "$size1 / 1048576" | bc -l)" \
    "$(echo "$size4 / 1048576" | bc -l)"

failed=0
goal() { # description, value, comparison, limit
    if awk -v v="$2" -v l="$4" "BEGIN {exit !(v $3 l)}"; then
        printf 'ok    %-52s %8.2f %s %8.2f\n' "$1" "$2" "$3" "$4"
    else
        printf 'MISS  %-52s %8.2f %s %8.2f\n' "$1" "$2" "$3" "$4"
        failed=1
    fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.4f", (b > 0 ? a / b : 1e9)}'; }
goal "1M wall, times iconv" "$(ratio "${wall[cli1M]}" "${wall[iconv1M]}")" '<=' 5
goal "1M CPU, times iconv" "$(ratio "${cpu[cli1M]}" "${cpu[iconv1M]}")" '<=' 5
goal "1M, times faster than the Python script" \
    "$(ratio "${wall[python1M]}" "${wall[cli1M]}")" '>=' 5
goal "4M wall, times 1M wall" "$(ratio "${wall[cli4M]}" "${wall[cli1M]}")" '<=' 4.4
goal "1M peak MB, at most file + 64 MB" "$(echo "${peak[cli1M]} / 1024" | bc -l)" '<=' \
    "$(echo "$size1 / 1048576 + 64" | bc -l)"
goal "4M peak MB, at most file + 64 MB" "$(echo "${peak[cli4M]} / 1024" | bc -l)" '<=' \
    "$(echo "$size4 / 1048576 + 64" | bc -l)"
exit "$failed"
