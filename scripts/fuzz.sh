#!/usr/bin/env bash
# Runs the fuzz targets for longer than the test command does, from fresh random seeds, each growing a
# corpus kept outside the tree so the next run starts where this one stopped.
#
#   scripts/fuzz.sh [-t seconds per target] [-j targets at a time] [target...]
#
# Targets are named without their fuzz_ prefix (url_parser, host, ...); all of them by default. The corpus,
# the failing inputs and each target's log go to $CORVELA_FUZZ_DIR (default ~/.cache/corvela-fuzz). At the
# end a table gives each target's executions per second, coverage (cov: edges, ft: features), corpus size
# and outcome; a failing input is printed with the command that replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=300
parallel=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
while getopts "t:j:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) sed -n '2,10p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

scripts/build.sh fuzz >/dev/null
build=build-fuzz/tests/fuzz
if [ $# -eq 0 ]; then
  set -- $(cd "$build" && ls fuzz_* | grep -v '^fuzz_seed_corpus$' | grep -v '_corpus$' | sed 's/^fuzz_//')
fi
root=${CORVELA_FUZZ_DIR:-$HOME/.cache/corvela-fuzz}
mkdir -p "$root/logs" "$root/artifacts"
started="$root/logs/.started"
touch "$started"

run_one() {
  local name=$1
  mkdir -p "$root/corpus/$name"
  # No -seed: libFuzzer draws a fresh one and prints it on its first line.
  "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$root/artifacts/$name-" "$root/corpus/$name" "$build/corpus/$name" \
    >"$root/logs/$name.log" 2>&1 || true
}
export -f run_one
export build root seconds
echo "fuzzing ${*} for ${seconds} s each, ${parallel} at a time; logs in $root/logs"
printf '%s\n' "$@" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

status=0
printf '%-14s %10s %8s %8s %8s  %s\n' target exec/s cov ft corpus outcome
for name in "$@"; do
  log="$root/logs/$name.log"
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  files=$(find "$root/corpus/$name" -type f | wc -l)
  outcome=ok
  if grep -qE '^(==[0-9]+==ERROR|SUMMARY: |property violated)' "$log"; then
    outcome="FAILED (see $log)"
    status=1
  fi
  printf '%-14s %10s %8s %8s %8s  %s\n' "$name" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$files" "$outcome"
done
# The inputs this run found (older ones stay in the folder for the developer).
find "$root/artifacts" -type f -newer "$started" | sort | while read -r input; do
  echo "failing input $input ($(wc -c <"$input") bytes): base64 $(base64 -w0 "$input" | head -c 400)"
  target=$(basename "$input" | sed 's/-\(crash\|leak\|timeout\|oom\|slow-unit\)-.*//')
  echo "  replay: $build/fuzz_$target $input"
done
exit $status
