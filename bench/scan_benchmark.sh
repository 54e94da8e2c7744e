#!/usr/bin/env bash
# Folder scan against its two measures, in one run on the same files with a warm cache:
# exiftool -fast2 reading the same tags in one process, and the floor (the first 64 KiB of
# every file read with 8 threads). Goal: at least 100 times exiftool and half the floor.
#
#   bench/scan_benchmark.sh [BUILD_DIR] [FILE_COUNT]
#
# The folder is made by copying the real-world fixtures (pictures, raws, movies) into a
# temporary folder until it holds FILE_COUNT files (10,000 by default).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
count=${2:-10000}
corpus=${KESTRANA_CORPUS_DIR:-$here/../shared/fixtures}
command -v exiftool >/dev/null || { echo "exiftool is missing (bash scripts/setup.sh)" >&2; exit 1; }
[ -d "$corpus/media" ] || { echo "no fixtures at $corpus" >&2; exit 1; }

if ! log=$(cmake --build "$build" --target bench_ScanFolder 2>&1); then
    echo "$log" >&2
    exit 1
fi
scanner=$build/bench/bench_ScanFolder

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrana-scan-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One of each file name, up to 4 MB (an iPhone movie and its HEIC still stay in).
mapfile -t sources < <(find "$corpus/media" -type f -size -4M \( -iname '*.jpg' -o -iname '*.jpeg' \
    -o -iname '*.heic' -o -iname '*.heif' -o -iname '*.avif' -o -iname '*.cr2' -o -iname '*.cr3' \
    -o -iname '*.nef' -o -iname '*.dng' -o -iname '*.rw2' -o -iname '*.raf' -o -iname '*.orf' \
    -o -iname '*.arw' -o -iname '*.pef' -o -iname '*.mov' -o -iname '*.mp4' \) | sort |
    awk -F/ '!seen[$NF]++')
per_round=${#sources[@]}
rounds=$(((count + per_round - 1) / per_round))
for ((round = 0; round < rounds; round++)); do
    mkdir -p "$work/library/$round"
    cp "${sources[@]}" "$work/library/$round/"
done
files=$(find "$work/library" -type f | wc -l)
echo "folder: $files files ($per_round fixtures x $rounds), $(du -sh "$work/library" | cut -f1)"

runs=$("$scanner" "$work/library" 10)
floor=$(echo "$runs" | grep mode=floor)
ours=$(echo "$runs" | grep mode=scan)
start=$(date +%s.%N)
exiftool -fast2 -q -q -n -j -r -Make -Model -LensMake -LensModel -LensInfo -FocalLength \
    -FocalLengthIn35mmFormat -FNumber -DateTimeOriginal -MediaGroupUUID -ContentIdentifier \
    -CreationDate -XMP-aux:Lens -XMP-aux:LensInfo -CameraLensModel \
    -CameraFocalLength35mmEquivalent "$work/library" >/dev/null 2>&1 || true
end=$(date +%s.%N)

echo "$floor"
echo "$ours"
value() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
awk -v files="$files" -v start="$start" -v end="$end" \
    -v ours="$(echo "$ours" | value files_per_second)" \
    -v floor="$(echo "$floor" | value files_per_second)" 'BEGIN {
    exif = files / (end - start)
    printf "mode=exiftool files=%d seconds=%.2f files_per_second=%.0f\n", files, end - start, exif
    printf "ours/exiftool = %.0fx (goal >= 100x)\n", ours / exif
    printf "ours/floor    = %.0f%% (goal >= 50%%)\n", 100 * ours / floor
}'
