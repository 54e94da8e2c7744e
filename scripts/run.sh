#!/usr/bin/env bash
# Sets up the machine, builds the application in the release tree and runs it. Arguments are
# handed to the application (scan documents to open).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release --target kestrana -j "$(nproc)"
exec build/release/app/kestrana "$@"
