#!/usr/bin/env bash
# Configures and builds fuzz targets with clang, then runs each for a bounded time.
# Usage: run_fuzzers.sh <source folder> <build folder> <seconds per target> <target>...
# Targets: fuzz_appvars, fuzz_dialect, fuzz_element_script, fuzz_element_body, fuzz_project, fuzz_mail.
set -euo pipefail
src=$1
build=$2
seconds=$3
shift 3
targets=("$@")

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
seeders=()
for target in "${targets[@]}"; do
    case $target in
    fuzz_appvars) seeders+=(make_appvars_seed) ;;
    fuzz_element_body) seeders+=(make_element_seeds) ;;
    fuzz_project) seeders+=(make_project_seed) ;;
    esac
done
cmake --build "$build" -j 2 --target "${targets[@]}" "${seeders[@]}"

rm -rf "$build/scratch"
mkdir -p "$build/scratch"
for target in "${targets[@]}"; do
    corpus="$build/corpus/${target#fuzz_}"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    # Seeds: files written by the code itself, the dialect samples and the golden project.
    case $target in
    fuzz_appvars) "$build/make_appvars_seed" "$corpus" ;;
    fuzz_dialect) cp "$src"/tests/fuzz/seeds/dialect/* "$corpus/" ;;
    fuzz_element_script) cp "$src"/tests/fuzz/seeds/element_script/* "$corpus/" ;;
    fuzz_mail) cp "$src"/tests/fuzz/seeds/mail/* "$corpus/" ;;
    fuzz_element_body) "$build/make_element_seeds" "$corpus" ;;
    fuzz_project) "$build/make_project_seed" "$src/tests/camera/data/two-sights.ybx" "$corpus/two-sights" ;;
    esac
    echo "== $target for ${seconds}s"
    # libFuzzer's own failure code is 77, which ctest would count as a skip
    (cd "$build/scratch" && "$build/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -error_exitcode=1 \
        -max_len=131072 -print_final_stats=1 "$corpus")
done
