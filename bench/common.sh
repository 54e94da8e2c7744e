# What the benchmark scripts share; sourced. Sets `here` (the repository) and `rounds`
# (KESTRANA_BENCH_ROUNDS, 3), and offers:
#   take_arguments DEFAULTS ARGS   sets `build` from the first of ARGS (the release tree by
#                                  default) and the array `sizes` from the others, or DEFAULTS
#   build_bench BUILD_DIR TARGET   builds TARGET there and prints its path, or fails
#   interleave ...                 bench/interleave.py with the rounds, as whole processes
#   loadavg                        the load average of the last 1, 5 and 15 minutes
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${KESTRANA_BENCH_ROUNDS:-3}

take_arguments() {
    local defaults=$1
    shift
    build=${1:-$here/build/release}
    shift || true
    read -r -a sizes <<<"${*:-$defaults}"
}

build_bench() {
    local log
    if ! log=$(cmake --build "$1" --target "$2" 2>&1); then
        echo "$log" >&2
        return 1
    fi
    echo "$1/bench/$2"
}

interleave() { python3 "$here/bench/interleave.py" --rounds "$rounds" "$@"; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
