#!/usr/bin/env bash
# Builds with a sanitizer into its own folder and runs tests there.
#   sanitize.sh asan [ctest args...]  AddressSanitizer + UndefinedBehaviorSanitizer, every test
#   sanitize.sh tsan [ctest args...]  ThreadSanitizer, the tests whose code runs on several threads
# Any report fails the run. Build folders: build-asan/, build-tsan/ (or $MQ_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-}"
[ $# -gt 0 ] && shift

case "$kind" in
asan)
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    tests=()
    ;;
tsan)
    flags="-fsanitize=thread"
    # Only the search, data-loading and image code shares data between threads; the widget and
    # X11 code runs on the main thread.
    tests=(tst_SearchManager tst_Trie tst_EmojiDataManager tst_EmojiRenderer tst_EmojiFont
        tst_Faults)
    ;;
*)
    echo "usage: $0 asan|tsan [ctest arguments...]" >&2
    exit 2
    ;;
esac

build="${MQ_BUILD_DIR:-$root/build-$kind}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" >/dev/null
if [ ${#tests[@]} -eq 0 ]; then
    cmake --build "$build" -j"$(nproc)"
    selection=()
else
    cmake --build "$build" -j"$(nproc)" --target "${tests[@]}"
    selection=(-R "^($(IFS='|'; echo "${tests[*]}"))\$")
fi

# libdbus, which Qt's X11 platform loads, keeps a buffer of its own connection until exit.
suppressions="$build/lsan.supp"
echo "leak:libdbus-1.so" >"$suppressions"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Qt is not instrumented, so ThreadSanitizer cannot see the locking inside it and would report
# Qt's own objects passed between Qt's own threads. It still checks every access our code makes.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1"

ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${selection[@]}" "$@"
