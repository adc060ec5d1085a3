#!/usr/bin/env bash
# Builds with a sanitizer into its own folder and runs tests there.
#   sanitize.sh asan [ctest args...]  AddressSanitizer + UndefinedBehaviorSanitizer, every test
#   sanitize.sh tsan [ctest args...]  ThreadSanitizer, the tests whose code runs on several threads
# Any report fails the run, also one from a program a test started and whose exit status it does
# not read: every report is kept in <build>/sanitizer-reports/, and the run ends by printing
# them. Build folders: build-asan/, build-tsan/ (or $MQ_BUILD_DIR).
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
    # The tests of the code that shares data between threads: search and its index, data
    # loading, drawing emoji on the global queue and the results coming back to the main thread,
    # and the X11 connection's reader. Left out: tests that start other programs (this
    # ThreadSanitizer takes Qt's vfork-style start of a process for a fork of the whole process,
    # dies at the next new thread, and would be blind to the main thread after it: the clipboard
    # owner's and reader's threads go untested here for that reason), and the whole picker in one
    # process (tst_Soak), where Qt's own threads allocate and free in Qt, which it cannot follow.
    tests=(tst_SearchManager tst_Trie tst_EmojiDataManager tst_EmojiRenderer tst_EmojiFont
        tst_Faults tst_SearchBarView tst_EmojiCell tst_EmojiGridViewController tst_PassiveGrabs)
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
# The default catalogue, as scripts/test.sh builds it, for the tests that read the whole of it.
"$root/tools/catalog/build.sh" "$build/catalog" >/dev/null

# Programs that tests run as another user (the Wayland session's) must read the suppressions and
# write their reports, wherever the checkout lies and whatever its folders allow: both live in a
# folder of their own that every user may use, and the reports are kept in the build at the end.
kept="$build/sanitizer-reports"
rm -rf "$kept"
shared="$(mktemp -d "${TMPDIR:-/tmp}/mq-sanitizers.XXXXXX")"
chmod 755 "$shared"
cp "$root/scripts/lsan.supp" "$shared/lsan.supp"
reports="$shared/reports"
mkdir -m 1777 "$reports"
keep_reports() {
    cp -r "$reports" "$kept"
    rm -rf "$shared"
}
trap keep_reports EXIT
# Freed blocks wait in the quarantine, where a use after free is caught, for 32 MiB of later
# frees, and in a cache of 256 KiB for each thread (the defaults: 256 MiB and 1 MiB); tst_Soak
# allows its resident memory to grow by as much.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:quarantine_size_mb=32:thread_local_quarantine_size_kb=256:log_path=$reports/asan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$shared/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"
# Qt is not instrumented, so ThreadSanitizer cannot see the locking inside it and would report
# Qt's own objects passed between Qt's own threads. It still checks every access our code makes;
# our own hand-offs through Qt are marked (src/Platform/Foundation/ThreadHandOff.h).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:log_path=$reports/tsan:log_exe_name=1"

status=0
# Each pass adds its own selection after the arguments given to this script.
run_pass() {
    local options="$1"
    shift
    ASAN_OPTIONS="$ASAN_OPTIONS$options" \
        ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${user_args[@]}" "$@" ||
        status=$?
}
user_args=("$@")
if [ "$kind" = asan ]; then
    # The frame-pointer walk that records each allocation stops in the first system library
    # built without frame pointers, short of the library that owns the memory. The unit and
    # Wayland tests meet system leaks deep inside fontconfig, Qt's Wayland platform and Mesa, so
    # they record whole stacks (slower) for lsan.supp to name those libraries; the others, whose
    # waits are timed, keep the fast walk.
    full_stacks='^(unit|wayland)$'
    run_pass "" -LE "$full_stacks"
    run_pass ":fast_unwind_on_malloc=0" -L "$full_stacks" -E '^tst_KdeDesktop$'
    # Under KWin the picker's leaks inside Mesa come from a driver unloaded before the report,
    # which only whole stacks attribute, and whole stacks slow the picker past the KDE test's
    # waits: it runs with the fast walk and without the leak check, every other check kept.
    if ctest --test-dir "$build" -N "${user_args[@]}" | grep -q ' tst_KdeDesktop$'; then
        run_pass ":detect_leaks=0" -R '^tst_KdeDesktop$'
    fi
else
    run_pass "" "${selection[@]}"
fi

found=("$reports"/*)
if [ -e "${found[0]}" ]; then
    for report in "${found[@]}"; do
        echo "===== $kept/${report##*/}"
        cat "$report"
    done
    echo "sanitize: ${#found[@]} sanitizer report(s), above" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
