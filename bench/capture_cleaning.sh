#!/usr/bin/env bash
# Page cleaning on generated A4 pages at 300 dpi, 1-bit and colour: the deskew accuracy over pages
# skewed by known angles and the time per page of each step. Usage: bench/capture_cleaning.sh <build dir>
set -euo pipefail
build=${1:?usage: $0 <build dir>}
QT_QPA_PLATFORM=offscreen "$build/bin/bench_capture_cleaning"
