#!/usr/bin/env bash
# Reading a Photos library through the call the application makes (the copy of the database
# included) against the sqlite3 shell running the same statements (the column checks, the count
# and the query) over the library's database with its output discarded, on libraries of the real
# schema. Both sides are whole fresh processes, taking turns (A B A B); first run and best, peak
# memory in MB (10^6 bytes) and the load average of each run. Goals: at most 1.3 times the
# shell's time, and a reader's peak of at most 300 MB at a million assets.
#
#   bench/photos_benchmark.sh [BUILD_DIR] [ASSETS...]     (default: 200000 1000000)
#
# The libraries are made under ${KESTRANA_BENCH_DIR:-/tmp} and removed at the end, the copies
# under ${TMPDIR:-/tmp}; KESTRANA_BENCH_ROUNDS (3) rounds each. Where both lie on one file system
# that clones files (XFS, btrfs) the copy is a clone; elsewhere (ext4) its bytes are copied and
# then written back to the disk, which at a million assets (2 GB) weighs on the runs after it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
take_arguments "200000 1000000" "$@"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (bash scripts/setup.sh)" >&2; exit 1; }
bench=$(build_bench "$build" bench_PhotosDatabase)

work=$(mktemp -d "${KESTRANA_BENCH_DIR:-${TMPDIR:-/tmp}}/kestrana-photos-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --query >"$work/query.sql"

for assets in "${sizes[@]}"; do
    made=$("$bench" --make "$work" "$assets" | tail -3)
    library=$(sed -n 1p <<<"$made")
    database=$(sed -n 2p <<<"$made")
    echo "== $assets assets (database $(sed -n 3p <<<"$made") MB), load average $(loadavg)"
    # A user's library has long been on the disk: the one just made is written out before the
    # runs, so that none of them waits for its writeback.
    sync
    cat "$database" >/dev/null # warms the cache for both sides
    interleave --show '^records=' \
        readLibrary="$bench --read $library" \
        sqlite3="sh -c 'exec sqlite3 -readonly $database <$work/query.sql >/dev/null'"
done
