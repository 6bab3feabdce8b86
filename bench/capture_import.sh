#!/usr/bin/env bash
# Importing generated A4 300 dpi scans (1-bit and colour) with every cleaning step and barcode
# reading on, against the same import without them, in the same run. Usage: bench/capture_import.sh <build dir>
set -euo pipefail
build=${1:?usage: $0 <build dir>}
QT_QPA_PLATFORM=offscreen "$build/bin/bench_capture_import" "${ORVO_BENCH_CAPTURE_PAGES:-48}"
