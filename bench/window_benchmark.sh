#!/usr/bin/env bash
# The window's thread while a real document window works, offscreen: the longest pause a 1 ms
# timer on it sees while a folder of FILE_COUNT files is chosen, scanned and shown, recounted
# for a counting option changed from the menu ("Show Videos" off, then on again), rescanned
# after a tenth of its files changed, undone and redone, and while a document of FILE_COUNT
# records is opened and saved; the peak memory of the process (the application's window code at
# work) for one scan beside one scan and three rescans of the changing library; what the opened
# document adds to an empty window beside the file's size; the time from a quit during a scan to
# the end of the process. Memory in MB (10^6 bytes).
# Goals at 1,000,000: no pause over 50 ms; a scan's peak within 300 MB; three rescans of a
# changing library within 1.3 times the peak of one scan; the opened document within 1.5 times
# the file's size; the end within 1 s of the quit.
#
#   bench/window_benchmark.sh [BUILD_DIR] [FILE_COUNT] [RUNS]
#
# The folder holds hard links to the real-world fixtures (pictures, raws, movies), so that it
# costs no space; the document holds sample records of five cameras. Each mode runs RUNS times
# (2 by default) as a whole fresh process, the modes taking turns; every run is printed, with
# the load average.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-$here/build/release}
count=${2:-100000}
runs=${3:-2}
corpus=${KESTRANA_CORPUS_DIR:-$here/../shared/fixtures}
[ -d "$corpus/media" ] || { echo "no fixtures at $corpus" >&2; exit 1; }

bench=$(build_bench "$build" bench_WindowPauses)

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrana-window-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config

mapfile -t sources < <(find "$corpus/media" -type f -size -4M \( -iname '*.jpg' -o -iname '*.jpeg' \
    -o -iname '*.heic' -o -iname '*.cr2' -o -iname '*.cr3' -o -iname '*.nef' -o -iname '*.dng' \
    -o -iname '*.raf' -o -iname '*.arw' -o -iname '*.mov' -o -iname '*.mp4' \) | sort |
    awk -F/ '!seen[$NF]++')
per_round=${#sources[@]}
rounds=$(((count + per_round - 1) / per_round))
for ((round = 0; round < rounds; round++)); do
    mkdir -p "$work/library/$round"
    ln "${sources[@]}" "$work/library/$round/" 2>/dev/null || cp "${sources[@]}" "$work/library/$round/"
done
echo "folder: $(find "$work/library" -type f | wc -l) files ($per_round fixtures x $rounds)"
"$bench" make-document "$work/Sample.kestrana" "$count"
document_bytes=$(stat -c %s "$work/Sample.kestrana/document.json")
document_mb=$(awk -v b="$document_bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "document: $count records, $document_mb MB"

rounds=$runs
echo "-- one scan beside one scan and three rescans of a library a tenth of which changes each time"
interleave --show '^(phase|peak)' three-rescans="$bench scan $work/library 3" \
    one-scan="$bench scan $work/library 0"
echo "-- open and save (document of $document_mb MB)"
for ((run = 1; run <= runs; run++)); do
    "$bench" document "$work/Sample.kestrana" | awk -v file_mb="$document_mb" -v load="$(loadavg)" '
        { print }
        /^memory=bare-window/ { split($3, r, "="); bare = r[2] }
        /^memory=open/ { split($2, p, "="); split($3, r, "=")
            printf "opened document over the empty window: resident %.2fx, peak %.2fx the file; load average %s\n",
                (r[2] - bare) / file_mb, (p[2] - bare) / file_mb, load }'
    echo "-- quit during a scan, load average $(loadavg)"
    python3 - "$bench" "$work/library" <<'PY'
import subprocess, sys, time
process = subprocess.Popen([sys.argv[1], "quit", sys.argv[2]], stdout=subprocess.PIPE, text=True)
for line in process.stdout:
    if line.startswith("quit_requested="):
        requested = time.monotonic()
process.wait()
print("quit_to_exit_seconds=%.3f exit_code=%d" % (time.monotonic() - requested, process.returncode))
PY
done
echo "load average at the end: $(loadavg)"
