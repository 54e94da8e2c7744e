#!/usr/bin/env bash
# Folder scan as the user meets it, against its floor and its peer, on the same files with a
# warm cache:
#   - end to end (list + read with 8 workers + aggregate) against the floor (readdir listing,
#     then open + pread of as many bytes as the reader reads, 8 threads), in one process taking
#     turns, then as whole processes taking turns; first run and best, peak memory;
#   - the listing alone against a single-threaded readdir walk;
#   - exiftool -fast2 reading the same tags, as one process and as 8 parallel processes, and the
#     scan as one process, on the same files.
# Goals: end to end at least 60% of the floor's speed, at most 500 MB at 1M files, listing at
# most 1.5x the readdir walk. The load average is printed with every figure.
#
#   bench/scan_benchmark.sh [BUILD_DIR] [FILE_COUNT...]     (default: 100000 1000000)
#
# The folders are made of hard links to the real-world fixtures (pictures, raws, movies), 1,000
# files a folder, under ${KESTRANA_BENCH_DIR:-/tmp} and removed at the end. exiftool reads the
# first KESTRANA_EXIFTOOL_FILES of them (10,000; it reads some 1,000 files/s on an idle
# machine), and the scan is timed once more on the same files.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
shift || true
counts=("${@:-100000 1000000}")
read -r -a counts <<<"${counts[*]}"
corpus=${KESTRANA_CORPUS_DIR:-$here/../shared/fixtures}
exiftool_files=${KESTRANA_EXIFTOOL_FILES:-10000}
rounds=${KESTRANA_BENCH_ROUNDS:-5}
command -v exiftool >/dev/null || { echo "exiftool is missing (bash scripts/setup.sh)" >&2; exit 1; }
[ -d "$corpus/media" ] || { echo "no fixtures at $corpus" >&2; exit 1; }

if ! log=$(cmake --build "$build" --target bench_ScanFolder 2>&1); then
    echo "$log" >&2
    exit 1
fi
scanner=$build/bench/bench_ScanFolder

work=$(mktemp -d "${KESTRANA_BENCH_DIR:-${TMPDIR:-/tmp}}/kestrana-scan-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One of each file name, up to 4 MB (an iPhone movie and its HEIC still stay in).
mapfile -t sources < <(find "$corpus/media" -type f -size -4M | sort | awk -F/ '!seen[$NF]++')

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
now() { date +%s.%N; }

# Whole processes, taking turns: prints first and best wall time of each side.
whole_processes() {
    local library=$1 times=() start line setup
    for ((round = 0; round < rounds; round++)); do
        local order=(scan floor)
        [ $((round % 2)) -eq 1 ] && order=(floor scan)
        for mode in "${order[@]}"; do
            start=$(now)
            line=$("$scanner" "$library" --once "$mode")
            # Less the floor's measuring of the reader's reads.
            setup=$(echo "$line" | sed -n 's/.*setup_seconds=\([0-9.]*\).*/\1/p')
            times+=("$mode $(echo "$(now) - $start - $setup" | bc)")
            echo "  process $mode: ${times[-1]#* }s wall less setup; $line"
        done
    done
    printf '%s\n' "${times[@]}" | awk -v load="$(loadavg)" '
        !($1 in first) { first[$1] = $2; best[$1] = $2 }
        $2 < best[$1] { best[$1] = $2 }
        END {
            printf "whole processes: scan first %.2fs best %.2fs, floor first %.2fs best %.2fs\n", first["scan"], best["scan"], first["floor"], best["floor"]
            printf "scan/floor: best %.2fx (%.0f%% of the floor), first %.2fx; load average %s\n", best["scan"] / best["floor"], 100 * best["floor"] / best["scan"], first["scan"] / first["floor"], load
        }'
}

# exiftool on the first folders of the library, as one process and as 8, and the scan as one
# whole process on the same files.
exiftool_runs() {
    local library=$1 subset=$work/subset start t ours
    local tags=(-fast2 -q -q -n -j -Make -Model -LensMake -LensModel -LensInfo -FocalLength
        -FocalLengthIn35mmFormat -FNumber -DateTimeOriginal -MediaGroupUUID -ContentIdentifier
        -CreationDate -XMP-aux:Lens -XMP-aux:LensInfo -CameraLensModel
        -CameraFocalLength35mmEquivalent)
    mkdir -p "$subset"
    # sed reads to the end where head would leave sort writing to a closed pipe (pipefail).
    find "$library" -mindepth 1 -maxdepth 1 -type d | sort | sed -n "1,$((exiftool_files / 1000))p" |
        xargs -I{} cp -al {} "$subset/"
    find "$subset" -type f ! -name '.*' >"$work/all.txt"
    local files
    files=$(wc -l <"$work/all.txt")
    split -n l/8 "$work/all.txt" "$work/part."
    echo "peer: $files files, load average $(loadavg) before"
    start=$(now)
    "$scanner" "$subset" --once scan >/dev/null
    ours=$(echo "$(now) - $start" | bc)
    start=$(now)
    exiftool "${tags[@]}" -@ "$work/all.txt" >/dev/null 2>&1 || true
    t=$(echo "$(now) - $start" | bc)
    awk -v t="$t" -v o="$ours" -v n="$files" 'BEGIN {
        printf "  scan, 1 process:       %.2fs, %.0f files/s\n", o, n / o
        printf "  exiftool, 1 process:   %.1fs, %.0f files/s (scan %.0fx faster)\n", t, n / t, t / o }'
    start=$(now)
    for part in "$work"/part.*; do
        exiftool "${tags[@]}" -@ "$part" >/dev/null 2>&1 &
    done
    wait
    t=$(echo "$(now) - $start" | bc)
    awk -v t="$t" -v o="$ours" -v n="$files" -v load="$(loadavg)" 'BEGIN {
        printf "  exiftool, 8 processes: %.1fs, %.0f files/s (scan %.0fx faster); load average %s after\n", t, n / t, t / o, load }'
    rm -rf "$subset" "$work"/part.* "$work/all.txt"
}

for count in "${counts[@]}"; do
    library=$work/library-$count
    python3 - "$library" "$count" "${sources[@]}" <<'EOF'
import os, sys
library, count, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for index in range(count):
    folder = os.path.join(library, "%04d" % (index // 1000))
    if index % 1000 == 0:
        os.makedirs(folder)
    source = sources[index % len(sources)]
    os.link(source, os.path.join(folder, "%d_%s" % (index, os.path.basename(source))))
EOF
    echo "== $count files (${#sources[@]} fixtures as hard links, 1,000 a folder), load average $(loadavg)"
    "$scanner" "$library" >/dev/null --once readdir # warms the caches
    "$scanner" "$library" "$rounds"
    whole_processes "$library"
    exiftool_runs "$library"
    rm -rf "$library"
done
