#!/usr/bin/env bash
# Builds the libFuzzer targets with Debian's clang 14 (AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own, and runs each
# for a bounded time on its seed corpus in tests/fuzz/corpus/. A crash stops
# the script; its input is written as BUILD_DIR/fuzz/<target>-crash-*, to be
# mended and then added to the seeds.
#   YMX_FUZZ_BUILD_DIR  build folder (default: build-fuzz)
#   YMX_FUZZ_SECONDS    seconds for each target (default: 30)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${YMX_FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${YMX_FUZZ_SECONDS:-30}

# clang and libFuzzer come with the set-up's packages.
if ! command -v clang++-14 >/dev/null 2>&1 || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    scripts/setup.sh
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DYMX_FUZZ=ON >/dev/null
fi
cmake --build "$BUILD_DIR" --target fuzz_importer fuzz_search -j"$(nproc)"

export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in importer search; do
    # New inputs go to a scratch folder; the seeds in the repository stay as they are.
    scratch=$(mktemp -d)
    log="$BUILD_DIR/fuzz/$target.log"
    echo "== fuzz_$target for ${SECONDS_EACH}s"
    status=0
    "$BUILD_DIR/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$BUILD_DIR/fuzz/$target-" "$scratch" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    rm -rf "$scratch"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "fuzz_$target failed (status $status); its input is in $BUILD_DIR/fuzz/$target-*, its log in $log"
        exit "$status"
    fi
    grep -E '^(INFO: seed corpus|Done [0-9]+ runs|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$log"
done
