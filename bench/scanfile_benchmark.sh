#!/usr/bin/env bash
# Scan documents as the user's are: for each size, a library of that many files (hard links to
# the real-world fixtures' pictures, raws and movies, 1,000 a folder) is scanned and saved by
# the application's own code, and that document is then timed, every side a whole fresh
# process, the sides taking turns (A B A B): reading (file to records) against its floor,
# read() and RapidJSON's Document::Parse of the same file, and against Python's C-accelerated
# json.load; writing (records to the exact bytes) against json.dumps with sorted keys and
# compact separators; the save of a package. Every run prints its wall time, the seconds of its
# work, its peak memory in MB (10^6 bytes) and the load average. Goals: reading within 1.3
# times the floor, faster than Python both ways.
#
#   bench/scanfile_benchmark.sh [BUILD_DIR] [RECORDS...]     (default: 100000 1000000)
set -euo pipefail
source "$(dirname "$0")/common.sh"
take_arguments "100000 1000000" "$@"
library_sources fixtures
bench=$(build_bench "$build" bench_ScanFile)

work=$(mktemp -d "${KESTRANA_BENCH_DIR:-${TMPDIR:-/tmp}}/kestrana-scanfile-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

python_read='import json, sys, time
start = time.perf_counter()
with open(sys.argv[1], "rb") as f:
    document = json.load(f)
print("records=%d seconds=%.3f" % (len(document["records"]), time.perf_counter() - start))'
python_write='import json, sys, time
with open(sys.argv[1], "rb") as f:
    document = json.load(f)
start = time.perf_counter()
json.dumps(document, sort_keys=True, separators=(",", ":"))
print("records=%d seconds=%.3f" % (len(document["records"]), time.perf_counter() - start))'
compare() { interleave --show '^records=' "$@"; }

for count in "${sizes[@]}"; do
    make_library "$work/library" "$count"
    package=$work/Scan-$count.kestrana
    "$bench" scan "$work/library" "$package" >/dev/null
    rm -rf "$work/library"
    document=$package/document.json
    echo "== document saved from a scan of $count files (${#sources[@]} fixtures as hard links):" \
        "$(du -B1 --apparent-size "$document" | awk '{ printf "%.1f", $1 / 1e6 }') MB;" \
        "load average $(loadavg)"
    cat "$document" >/dev/null # warm cache for every side
    echo "-- read (goal: at most 1.3 times read() + Parse; faster than Python)"
    compare read="$bench read $document" parse="$bench parse $document" \
        python="python3 -c '$python_read' $document"
    echo "-- write (goal: faster than Python)"
    compare encode="$bench encode $document" python="python3 -c '$python_write' $document"
    echo "-- save: encode, write, fsync, swap into place"
    compare save="$bench save $document"
    rm -rf "$package"
done
