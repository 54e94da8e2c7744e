#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: a normal optimised build and a
# build under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
run_tree() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DKESTRANA_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_tree build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tree build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKESTRANA_SANITIZE=ON -DKESTRANA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
