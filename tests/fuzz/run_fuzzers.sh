#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang, then runs each for a bounded time.
# Usage: run_fuzzers.sh <source folder> <build folder> <seconds per target>
set -euo pipefail
src=$1
build=$2
seconds=$3

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
    echo "clang not installed: fuzz targets skipped"
    exit 77
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
    echo "clang has no libFuzzer runtime: fuzz targets skipped"
    exit 77
fi

cmake -S "$src/tests/fuzz/project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUEL_SOURCE_DIR="$src" >/dev/null
cmake --build "$build" -j 2

# Seeds: a new appvars.zoldb written by the store itself, the dialect samples and the golden project.
rm -rf "$build/corpus"
mkdir -p "$build/corpus/appvars" "$build/corpus/dialect" "$build/corpus/project" "$build/scratch"
"$build/make_appvars_seed" "$build/corpus/appvars"
"$build/make_project_seed" "$src/tests/camera/data/two-sights.ybx" "$build/corpus/project/two-sights"
cp "$src"/tests/fuzz/seeds/dialect/* "$build/corpus/dialect/"

for target in fuzz_appvars fuzz_dialect fuzz_project; do
    corpus="$build/corpus/${target#fuzz_}"
    echo "== $target for ${seconds}s"
    (cd "$build/scratch" && "$build/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
        -max_len=131072 -print_final_stats=1 "$corpus")
done
