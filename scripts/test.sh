#!/usr/bin/env bash
# Sets everything up and runs every test headless: C++ unit and integration tests (CTest),
# front-end tests (Vitest), end-to-end tests in the real program under Xvfb, the Debian
# package installed and removed, and a short fuzzing run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

./scripts/setup.sh

# One virtual display for every test that opens a window. -displayfd picks a free display
# number without the races of probing for one.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$display_file")"

# The end-to-end tests start their own account service here; the front end of the test
# build is built against it.
export TOLVEX_TEST_SERVICE_PORT=${TOLVEX_TEST_SERVICE_PORT:-8797}
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_BUILD_TESTS=ON -DTOLVEX_BUILD_E2E_HOST=ON \
  -DAPI_BASE_URL="http://127.0.0.1:${TOLVEX_TEST_SERVICE_PORT}/api" >/dev/null
cmake --build build-test -j"$(nproc)"

echo "== Formatting"
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
frontend/node_modules/.bin/prettier --config frontend/.prettierrc.json --check --log-level warn frontend tests/e2e tests/bench

echo "== C++ tests"
(cd build-test && ctest --output-on-failure -j2)

echo "== Front-end lint and tests"
(cd frontend && npm run --silent lint && npm test --silent)

echo "== End-to-end tests"
export TOLVEX_BUILD_DIR="$root/build-test"
node --test --test-concurrency=1 tests/e2e/

echo "== Debian package"
timeout 600 tests/packaging/deb_test.sh build-test

echo "== Fuzzing (short run)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTOLVEX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
for target in build-fuzz/host/fuzz/*_fuzz; do
  corpus="build-fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  "$target" -max_total_time=5 -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
done
echo "== All tests passed"
