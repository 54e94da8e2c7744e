#!/usr/bin/env bash
# Folder scan as the user meets it, against its floor and its peer, on the same files with a
# warm cache, every side a whole fresh process, the sides taking turns (A B A B):
#   - end to end (list + read with 8 workers + count) against the floor: 8 threads listing the
#     tree in parallel and reading as they list (each picture and movie opened, its first 64 KiB
#     read, a movie's last 64 KiB too); first run and best, peak memory in MB (10^6 bytes);
#   - the listing alone against a single-threaded readdir walk;
#   - exiftool -fast2 reading the same tags, as one process and as 8 parallel processes, against
#     the scan as one process, on the same files.
# Goals: end to end at least 60% of the floor's speed; at least 300 times exiftool as one
# process. The load average is printed with every figure. The application's own peak memory for
# a scan is measured by bench/window_benchmark.sh, which scans in a real window.
#
#   bench/scan_benchmark.sh [BUILD_DIR] [FILE_COUNT...]     (default: 100000 1000000)
#
# The folders are made of hard links to the real-world fixtures (pictures, raws, movies), 1,000
# files a folder, under ${KESTRANA_BENCH_DIR:-/tmp} and removed at the end. exiftool reads the
# first KESTRANA_EXIFTOOL_FILES of them (10,000; it reads some 1,000 files/s on an idle
# machine), and the scan is timed on the same files. KESTRANA_BENCH_ROUNDS (3) rounds each.
set -euo pipefail
source "$(dirname "$0")/common.sh"
take_arguments "100000 1000000" "$@"
exiftool_files=${KESTRANA_EXIFTOOL_FILES:-10000}
command -v exiftool >/dev/null || { echo "exiftool is missing (bash scripts/setup.sh)" >&2; exit 1; }

scanner=$(build_bench "$build" bench_ScanFolder)

work=$(mktemp -d "${KESTRANA_BENCH_DIR:-${TMPDIR:-/tmp}}/kestrana-scan-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One of each file name, up to 4 MB (an iPhone movie and its HEIC still stay in).
library_sources fixtures

# exiftool on the first folders of the library, as one process and as 8, and the scan as one
# whole process on the same files.
exiftool_runs() {
    local library=$1 subset=$work/subset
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
    interleave --show '^mode=' scan="$scanner $subset scan" \
        exiftool="sh -c 'exec exiftool ${tags[*]} -@ $work/all.txt >/dev/null 2>&1'" \
        exiftool8="sh -c 'for p in $work/part.*; do exiftool ${tags[*]} -@ \$p >/dev/null 2>&1 & done; wait'"
    rm -rf "$subset" "$work"/part.* "$work/all.txt"
}

for count in "${sizes[@]}"; do
    library=$work/library-$count
    make_library "$library" "$count"
    echo "== $count files (${#sources[@]} fixtures as hard links, 1,000 a folder), load average $(loadavg)"
    "$scanner" "$library" floor >/dev/null # warms the caches
    interleave --show '^mode=' scan="$scanner $library scan" floor="$scanner $library floor"
    interleave --show '^mode=' list="$scanner $library list" readdir="$scanner $library readdir"
    exiftool_runs "$library"
    rm -rf "$library"
done
