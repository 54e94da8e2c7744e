#!/usr/bin/env bash
# Scan document of 100,000 records against Python's C-accelerated json module, in one run on
# the same file: reading (file to records; json.load) and writing (records to the exact bytes;
# json.dumps with sorted keys and compact separators), and the peak memory of reading in a
# process of its own. Goal: faster both ways; the reading peak at most 3 times the file size.
# Reading is also set against RapidJSON's own parse of the file into a tree: at most 1.3 times.
#
#   bench/scanfile_benchmark.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}

if ! built=$(cmake --build "$build" --target bench_ScanFile 2>&1); then
    echo "$built" >&2
    exit 1
fi
bench=$build/bench/bench_ScanFile

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrana-scanfile-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
document=$work/document.json

"$bench" --document="$document" --benchmark_repetitions=5 --benchmark_min_time=0.5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/ours.json"
# Peaks in fresh processes started from here (a child inherits its parent's peak).
ours_peak=$("$bench" --peak-memory="$document")
python_peak=$(python3 -c '
import json, resource, sys
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
with open(sys.argv[1], "rb") as f:
    document = json.load(f)
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)' "$document")

python3 - "$document" "$work/ours.json" "$ours_peak" "$python_peak" <<'PY'
import json, os, statistics, sys, time

path, ours_path = sys.argv[1], sys.argv[2]
ours_peak, py_peak = int(sys.argv[3]), int(sys.argv[4])
size = os.path.getsize(path)

def median_ms(action, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

def load():
    with open(path, "rb") as f:
        return json.load(f)

document = load()
py_read = median_ms(load)
py_write = median_ms(lambda: json.dumps(document, sort_keys=True, separators=(",", ":")))

ours = {b["run_name"]: b["real_time"] for b in json.load(open(ours_path))["benchmarks"]
        if b.get("aggregate_name") == "median"}
read, write, save = ours["readDocument"], ours["encodeDocument"], ours["savePackage"]
floor = ours["rapidjsonParse"]
print(f"document: {len(document['records']):,} records, {size / 1e6:.1f} MB")
print(f"read : ours {read:7.1f} ms   python json.load  {py_read:7.1f} ms   ratio {py_read / read:.2f}x")
print(f"read : ours {read:7.1f} ms   RapidJSON parse   {floor:7.1f} ms   ratio {read / floor:.2f}x"
      " (goal <= 1.3x)")
print(f"write: ours {write:7.1f} ms   python json.dumps {py_write:7.1f} ms   ratio {py_write / write:.2f}x")
print(f"save : ours {save:7.1f} ms   (encode, write, fsync, swap into place)")
print(f"reading peak: ours {ours_peak / 1024:.1f} MiB = {ours_peak * 1024 / size:.2f}x the file"
      f" (goal <= 3x); python {py_peak / 1024:.1f} MiB = {py_peak * 1024 / size:.2f}x")
PY
