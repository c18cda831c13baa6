#!/bin/sh
# Runs one fuzz target from its seed corpus: run_target.sh <target> <seed folder> [libFuzzer options...]
# The seed (-seed=) is fixed unless an option gives another, so the same build makes the same run. New
# inputs go to a scratch folder, never into the seeds. A crash, a leak, a sanitizer report, a slow input
# (-timeout) or too much memory (-rss_limit_mb) fails the run; the input is kept beside the target and
# printed in hex and Base64 with the command that replays it.
set -u
target=$1
seeds=$2
shift 2
name=$(basename "$target")
work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/new"

"$target" -seed=1 -timeout=10 -rss_limit_mb=2048 -reload=0 -print_final_stats=1 \
  -artifact_prefix="$work/" "$@" "$work/new" "$seeds" >"$work/log" 2>&1
status=$?

grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb))' "$work/log"
found=0
for input in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*; do
  [ -f "$input" ] || continue
  found=1
  kept="$(dirname "$target")/artifacts/$name-$(basename "$input")"
  mkdir -p "$(dirname "$kept")"
  cp "$input" "$kept"
  echo "---- $name: failing input $(basename "$input") ($(wc -c <"$input") bytes)"
  echo "hex:    $(od -An -v -tx1 "$input" | tr -d ' \n')"
  echo "base64: $(base64 -w0 "$input")"
  echo "replay: $target $kept"
done
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "---- $name failed (status $status); its report:"
  # From the first report line on (the libFuzzer progress lines before it say little).
  sed -n '/^property violated\|^==[0-9]*==\|runtime error:\|^ERROR: libFuzzer\|^SUMMARY/,$p' "$work/log" | head -n 120
  exit 1
fi
