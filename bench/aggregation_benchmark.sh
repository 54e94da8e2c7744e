#!/usr/bin/env bash
# Aggregation of a synthetic library in record order against its floor (one pass hashing every
# record's texts), each a whole fresh process, the two taking turns (A B A B), at 100,000 and
# 1,000,000 records, then shuffled (the worst case); first run and best of the pass itself,
# peak memory in MB (10^6 bytes), the load average of each run. Goal: at most 5x the floor.
#
#   bench/aggregation_benchmark.sh [BUILD_DIR] [RECORDS...]     (default: 100000 1000000)
set -euo pipefail
source "$(dirname "$0")/common.sh"
take_arguments "100000 1000000" "$@"
bench=$(build_bench "$build" bench_Aggregation)

for order in "" shuffled; do
    for count in "${sizes[@]}"; do
        echo "== $count records${order:+, $order}; load average $(loadavg)"
        interleave --show '^records=' \
            aggregate="$bench aggregate $count $order" floor="$bench floor $count $order"
    done
done
