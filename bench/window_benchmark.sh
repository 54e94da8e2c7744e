#!/usr/bin/env bash
# The window's thread while a real document window works on a display (Xvfb): the longest pause
# seen from inside by a 1 ms timer on it and from outside by bench_PingProbe, an X client pinging
# the window (painting included), while a folder of FILE_COUNT files is chosen, scanned and
# shown, the views switched, recounted for a counting option changed from the menu ("Show
# Videos" off, then on again), rescanned after a tenth of its files changed, undone and redone,
# saved as a document, and while a document of FILE_COUNT records (the one saved from the scan,
# and one of generated records) is opened and saved in place; the time from the folder
# chosen to its counts painted against the floor of bench/scan_benchmark.sh (8 threads listing
# and reading the same folder); the peak memory of the process (the application's window code
# at work) for one scan beside one scan and three rescans of the changing library; what the
# opened document adds to an empty window beside the file's size; the time from a quit during a
# scan to the end of the process. Memory in MB (10^6 bytes).
# Goals at 1,000,000 (the scan also at 100,000): no pause over 50 ms, also with the machine's
# other cores busy (`stress-ng --cpu 4` beside it); the scan at least 60% of the floor's speed;
# a scan's peak within 300 MB; three rescans of a changing library within 1.3 times the peak of
# one scan; the opened document within 1.5 times the file's size; the end within 1 s of the quit.
#
#   bench/window_benchmark.sh [BUILD_DIR] [FILE_COUNT] [RUNS] [MIX]
#
# The folder holds hard links to MIX (fixtures, the default, or camera; see common.sh), 1,000
# files a folder, as bench/scan_benchmark.sh makes it, so that it costs no space; the document
# holds sample records of five cameras. Each mode runs RUNS times (2 by default) as a whole
# fresh process, the modes taking turns; every run is printed, with the load average.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-$here/build/release}
count=${2:-100000}
runs=${3:-2}
library_sources "${4:-fixtures}"

bench=$(build_bench "$build" bench_WindowPauses)
build_bench "$build" bench_PingProbe >/dev/null
scanner=$(build_bench "$build" bench_ScanFolder)

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrana-window-bench-XXXXXX")
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display") XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM

make_library "$work/library" "$count"
echo "folder: $count files (${4:-fixtures} mix: ${#sources[@]} files repeated), display $DISPLAY"
"$bench" make-document "$work/Sample.kestrana" "$count"
document_bytes=$(stat -c %s "$work/Sample.kestrana/document.json")
document_mb=$(awk -v b="$document_bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "document: $count records, $document_mb MB"
"$scanner" "$work/library" floor >/dev/null # warms the caches

rounds=$runs
echo "-- the folder chosen to its counts painted in the window, against the floor (work: window/floor)"
interleave --show '^(phase=choose|mode=)' window="$bench scan $work/library 0 $work/Scanned.kestrana" \
    floor="$scanner $work/library floor"
echo "-- one scan beside one scan and three rescans of a library a tenth of which changes each time"
interleave --show '^(phase|peak)' three-rescans="$bench scan $work/library 3" \
    one-scan="$bench scan $work/library 0"
scanned_mb=$(stat -c %s "$work/Scanned.kestrana/document.json" | awk '{ printf "%.1f", $1 / 1e6 }')
for ((run = 1; run <= runs; run++)); do
    for document in Scanned:$scanned_mb Sample:$document_mb; do
        echo "-- open and save ${document%:*}.kestrana (${document#*:} MB)"
        "$bench" document "$work/${document%:*}.kestrana" | awk -v file_mb="${document#*:}" -v load="$(loadavg)" '
            { print }
            /^memory=bare-window/ { split($3, r, "="); bare = r[2] }
            /^memory=open/ { split($2, p, "="); split($3, r, "=")
                printf "opened document over the empty window: resident %.2fx, peak %.2fx the file; load average %s\n",
                    (r[2] - bare) / file_mb, (p[2] - bare) / file_mb, load }'
    done
    echo "-- quit during a scan, load average $(loadavg)"
    python3 - "$bench" "$work/library" <<'EOF'
import subprocess, sys, time
process = subprocess.Popen([sys.argv[1], "quit", sys.argv[2]], stdout=subprocess.PIPE, text=True)
for line in process.stdout:
    if line.startswith("quit_requested="):
        requested = time.monotonic()
process.wait()
print("quit_to_exit_seconds=%.3f exit_code=%d" % (time.monotonic() - requested, process.returncode))
EOF
done
echo "load average at the end: $(loadavg)"
