#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ (or $MQ_FUZZ_BUILD_DIR) and runs each one for a bounded time over its committed
# corpus in fuzz/corpus/<target>/. Fails when any target finds a crash, a failed check, a leak
# or a hang; the input that did it is kept in build-fuzz/findings/.
#   fuzz.sh [seconds per target, default 20; 0 replays the corpus only] [target...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-20}"
[ $# -gt 0 ] && shift

# Whether clang links a fuzzer: its runtime folder differs between releases (clang 19 on
# Debian 13 keeps libFuzzer under lib/linux/, where -print-runtime-dir does not point).
links_fuzzer() {
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
        clang++ -fsanitize=fuzzer -x c++ - -o /dev/null >/dev/null 2>&1
}
if ! command -v clang++ >/dev/null 2>&1 || ! links_fuzzer; then
    echo "fuzz.sh: skipped, clang with libFuzzer is not installed (scripts/install-deps.sh installs it)"
    exit 0
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for corpus in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DMQ_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

if [ "$seconds" -eq 0 ]; then
    budget=(-runs=0)
else
    budget=(-max_total_time="$seconds")
fi

findings="$build/findings"
mkdir -p "$findings"
failed=()
for target in "${targets[@]}"; do
    # New inputs go to a scratch folder: the committed corpus only seeds the run.
    scratch="$build/corpus/$target"
    mkdir -p "$scratch"
    options=("${budget[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/$target-")
    dictionary="$root/fuzz/dict/$target.dict"
    [ -f "$dictionary" ] && options+=(-dict="$dictionary")
    echo "== fuzz_$target (${seconds}s)"
    if ! "$build/bin/fuzz_$target" "${options[@]}" "$scratch" "$root/fuzz/corpus/$target" \
        >"$build/fuzz_$target.log" 2>&1; then
        grep -E "ERROR|check failed|SUMMARY|Test unit written" "$build/fuzz_$target.log" || true
        failed+=("$target")
    fi
    grep -E "^stat::number_of_executed_units" "$build/fuzz_$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in ${failed[*]} (inputs in $findings, logs in $build/fuzz_*.log)"
    exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets, no findings"
