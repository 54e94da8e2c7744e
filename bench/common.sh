# What the benchmark scripts share; sourced. Sets `here` (the repository) and `rounds`
# (KESTRANA_BENCH_ROUNDS, 3), and offers:
#   take_arguments DEFAULTS ARGS   sets `build` from the first of ARGS (the release tree by
#                                  default) and the array `sizes` from the others, or DEFAULTS
#   build_bench BUILD_DIR TARGET   builds TARGET there and prints its path, or fails
#   interleave ...                 bench/interleave.py with the rounds, as whole processes
#   loadavg                        the load average of the last 1, 5 and 15 minutes
#   library_sources MIX            sets the array `sources` to the files a made library repeats:
#                                  "fixtures", one of each name up to 4 MB of the fixtures' media
#                                  (KESTRANA_CORPUS_DIR); "camera", only their cameras' pictures,
#                                  raws and movies
#   make_library DIR COUNT         makes DIR of COUNT hard links to `sources`, 1,000 a folder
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

library_sources() {
    local corpus=${KESTRANA_CORPUS_DIR:-$here/../shared/fixtures} only=()
    [ -d "$corpus/media" ] || { echo "no fixtures at $corpus" >&2; return 1; }
    case $1 in
    fixtures) ;;
    camera) only=(\( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.heic' -o -iname '*.cr2'
        -o -iname '*.cr3' -o -iname '*.nef' -o -iname '*.dng' -o -iname '*.raf' -o -iname '*.arw'
        -o -iname '*.mov' -o -iname '*.mp4' \)) ;;
    *) echo "unknown mix $1 (fixtures or camera)" >&2; return 1 ;;
    esac
    mapfile -t sources < <(find "$corpus/media" -type f -size -4M "${only[@]}" | sort |
        awk -F/ '!seen[$NF]++')
}

make_library() {
    python3 - "$1" "$2" "${sources[@]}" <<'EOF'
import os, sys
library, count, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for index in range(count):
    folder = os.path.join(library, "%04d" % (index // 1000))
    if index % 1000 == 0:
        os.makedirs(folder)
    source = sources[index % len(sources)]
    os.link(source, os.path.join(folder, "%d_%s" % (index, os.path.basename(source))))
EOF
}
