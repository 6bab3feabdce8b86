#!/usr/bin/env bash
# Fuzzes the GIF decoder and Targa writer with libFuzzer under AddressSanitizer and UBSan for a bounded
# time (seconds, default 120). Starts from the committed seeds in corpus/; inputs it finds go to
# build/picutil-fuzz/corpus, a crashing input to build/picutil-fuzz/crash-*. Fix the fault, then add a
# minimised crash file to corpus/ so picutil_gif_to_targa replays it on every test run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
seconds=${1:-120}
out="$top/build/picutil-fuzz"
mkdir -p "$out/corpus"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$top/picutil/src" "$here/gif_fuzzer.cpp" "$top/picutil/src/gif_decoder.cpp" \
    "$top/picutil/src/lzw_decoder.cpp" "$top/picutil/src/buffer.cpp" \
    "$top/picutil/src/canvas.cpp" \
    "$top/picutil/src/targa_writer.cpp" -o "$out/gif_fuzzer"

"$out/gif_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -dict="$here/gif.dict" -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" "$here/corpus"
