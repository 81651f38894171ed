#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs every one of them, in parallel,
# for the given number of seconds (default 30) over its corpus.
#
#   scripts/fuzz.sh [--build | --run] [SECONDS] [BUILD_DIR]   (BUILD_DIR defaults to build-fuzz)
#
# --build only builds the targets, --run only runs those built before.
# Seeds come from tests/fuzz/corpus/<target> (committed, with every crash or
# hang input ever found kept as a regression case) and from the generated
# data/ when it exists; new inputs go to BUILD_DIR/fuzz/corpus/<target>, logs
# to BUILD_DIR/fuzz/<target>.log, findings to BUILD_DIR/fuzz/findings/.
# Exits 0 when no target found anything, 1 otherwise; skips (exit 0) when
# clang with libFuzzer is not available.
set -uo pipefail
cd "$(dirname "$0")/.."
mode=all
case "${1:-}" in
    --build) mode=build; shift ;;
    --run) mode=run; shift ;;
esac
seconds="${1:-30}"
build="${2:-build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found; fuzz targets skipped"
    exit 0
fi
probe="$(mktemp -d)"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
    rm -rf "$probe"
    echo "fuzz: clang++ cannot link libFuzzer (libclang-rt-dev missing?); fuzz targets skipped"
    exit 0
fi
rm -rf "$probe"

jobs="${VX_JOBS:-$(nproc 2>/dev/null || echo 4)}"
if [ "$mode" != run ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON -DVX_BUILD_SDL=OFF \
        >/dev/null || exit 1
    cmake --build "$build" --target fuzz_all -j "$jobs" >"$build/fuzz-build.log" 2>&1 \
        || { tail -n 60 "$build/fuzz-build.log"; echo "fuzz: build failed (its log: $build/fuzz-build.log)"; exit 1; }
    echo "fuzz: the targets are built in $build"
fi
[ "$mode" = build ] && exit 0

out="$(cd "$build" && pwd)/fuzz"
mkdir -p "$out/findings"
targets=(fuzz_bmp fuzz_dib_resource fuzz_palette fuzz_frame_dat fuzz_anim_dat fuzz_font_dat fuzz_level fuzz_hiscores fuzz_wave fuzz_script fuzz_settings)

# Seeds from the generated data, when a build has made it.
seeds="$out/seeds"
data=""
for d in "$build/run/data" build/run/data; do
    [ -f "$d/level.dat" ] && { data="$d"; break; }
done
rm -rf "$seeds"
if [ -n "$data" ] && command -v python3 >/dev/null 2>&1; then
    python3 tests/fuzz/make_seeds.py "$data" "$seeds"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$out/corpus/$t" "$out/findings/$t" "$seeds/$t"
    "$build/$t" "$out/corpus/$t" "tests/fuzz/corpus/$t" "$seeds/$t" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -artifact_prefix="$out/findings/$t/" -print_final_stats=1 >"$out/$t.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    wait "${pids[$i]}"
    rc=$?
    execs="$(grep -m1 '^stat::number_of_executed_units' "$out/$t.log" | awk '{print $2}')"
    cov="$(grep -E '^#[0-9]+.*cov:' "$out/$t.log" | tail -1 | sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/cov \1, features \2/')"
    if [ "$rc" -ne 0 ] || ls "$out/findings/$t/" 2>/dev/null | grep -q .; then
        echo "fuzz: $t FOUND A PROBLEM (exit $rc): see $out/$t.log and $out/findings/$t/"
        grep -m3 -E 'ERROR:|runtime error:|SUMMARY' "$out/$t.log" | sed 's/^/    /'
        status=1
    else
        echo "fuzz: $t ok: ${execs:-?} executions, ${cov:-?} in ${seconds}s"
    fi
done
exit "$status"
