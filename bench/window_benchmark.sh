#!/usr/bin/env bash
# The window's thread while a real document window works, offscreen: the longest pause a 1 ms
# timer on it sees while a folder of FILE_COUNT files is chosen, scanned and shown, rescanned,
# undone and redone, and while a document of FILE_COUNT records is opened and saved; the peak
# memory of one scan beside three in one window, and what the opened document adds to an empty
# window beside the file's size; the time from a quit during a scan to the end of the process.
# Goals at 100,000: no pause over 50 ms; three scans within 1.3 times the peak of one; the
# opened document within twice the file's size (at 1,000,000 records); the end within 1 s of
# the quit.
#
#   bench/window_benchmark.sh [BUILD_DIR] [FILE_COUNT] [RUNS]
#
# The folder holds hard links to the real-world fixtures (pictures, raws, movies), so that it
# costs no space; the document holds sample records of five cameras. Each mode runs RUNS times
# (2 by default), the modes taking turns; every run is printed, with the load average.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
count=${2:-100000}
runs=${3:-2}
corpus=${KESTRANA_CORPUS_DIR:-$here/../shared/fixtures}
[ -d "$corpus/media" ] || { echo "no fixtures at $corpus" >&2; exit 1; }

if ! log=$(cmake --build "$build" --target bench_WindowPauses 2>&1); then
    echo "$log" >&2
    exit 1
fi
bench=$build/bench/bench_WindowPauses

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
document_kib=$(du -k --apparent-size "$work/Sample.kestrana/document.json" | cut -f1)
echo "document: $count records, $((document_kib / 1024)) MiB"

load() { cut -d' ' -f1-3 /proc/loadavg; }
for ((run = 1; run <= runs; run++)); do
    echo "== run $run (load average $(load))"
    echo "-- one scan, then Undo and Redo"
    "$bench" scan "$work/library" 1
    echo "-- three scans in one window"
    "$bench" scan "$work/library" 3 | grep -v '^phase=\(undo\|redo\)'
    echo "-- open and save (document of $((document_kib / 1024)) MiB)"
    "$bench" document "$work/Sample.kestrana" | awk -v file_kib="$document_kib" '
        { print }
        /^memory=bare-window/ { split($3, r, "="); bare = r[2] }
        /^memory=open/ { split($2, p, "="); split($3, r, "=")
            printf "opened document over the empty window: resident %.2fx, peak %.2fx the file\n",
                (r[2] - bare) * 1024 / file_kib, (p[2] - bare) * 1024 / file_kib }'
    echo "-- quit during a scan"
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
echo "load average at the end: $(load)"
