#!/usr/bin/env bash
# Long runs of the seeded random-event driver (tests/driftpane/random_events_test.cpp).
# Runs seeds one after another; when one fails it keeps the sequence of steps
# that led there, shrinks it to a minimal failing one and stops.
#
# Usage: scripts/random-events.sh [build-dir] [first-seed] [seeds] [steps-per-seed]
#   build-dir defaults to build-sanitize (configure it with
#   DRIFTPANE_SANITIZE=address,undefined scripts/test.sh build-sanitize).
# Replay a saved sequence: DRIFTPANE_RANDOM_REPLAY=file build/tests/test_driftpane \
#   --gtest_filter='RandomEvents.*'
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-sanitize}"
first="${2:-1}"
seeds="${3:-100}"
steps="${4:-50000}"
binary="$build/tests/test_driftpane"
out="${DRIFTPANE_RANDOM_OUT:-$root/random-events-failures}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
filter='--gtest_filter=RandomEvents.*'

[ -x "$binary" ] || { echo "no test program at $binary: build first" >&2; exit 2; }
mkdir -p "$out"

# Whether a sequence of steps fails when replayed.
fails() {
    ! DRIFTPANE_RANDOM_REPLAY="$1" "$binary" "$filter" >/dev/null 2>&1
}

# Removes chunks of steps, halving the chunk size, while the rest still fails.
shrink() {
    local file="$1" work="$1.work" candidate="$1.candidate"
    cp "$file" "$work"
    local n chunk i
    n=$(wc -l <"$work")
    chunk=$(( n / 2 ))
    [ "$chunk" -ge 1 ] || chunk=1
    while :; do
        i=0
        local progress=0
        while [ "$i" -lt "$n" ]; do
            awk -v from="$i" -v to="$(( i + chunk ))" 'NR <= from || NR > to' "$work" >"$candidate"
            if [ -s "$candidate" ] && fails "$candidate"; then
                mv "$candidate" "$work"
                n=$(wc -l <"$work")
                progress=1
            else
                i=$(( i + chunk ))
            fi
        done
        if [ "$progress" -eq 0 ]; then
            [ "$chunk" -eq 1 ] && break
            chunk=$(( chunk / 2 ))
        fi
    done
    rm -f "$candidate"
    mv "$work" "${file%.steps}.min.steps"
}

total=0
for (( seed = first; seed < first + seeds; seed++ )); do
    log="$out/seed-$seed.steps"
    if DRIFTPANE_RANDOM_SEED=$seed DRIFTPANE_RANDOM_RUNS=1 DRIFTPANE_RANDOM_STEPS=$steps \
        DRIFTPANE_RANDOM_LOG="$log" "$binary" "$filter" >"$out/seed-$seed.out" 2>&1; then
        total=$(( total + steps ))
        rm -f "$log" "$out/seed-$seed.out"
        echo "seed $seed: $steps steps passed ($total in all)"
    else
        echo "seed $seed failed after $(wc -l <"$log") steps; output in $out/seed-$seed.out"
        echo "shrinking $log ..."
        shrink "$log"
        echo "minimal sequence: ${log%.steps}.min.steps ($(wc -l <"${log%.steps}.min.steps") steps)"
        exit 1
    fi
done
echo "$total steps passed"
