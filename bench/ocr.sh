#!/usr/bin/env bash
# OCR pages per second of the background reader's path against the `tesseract` program run alone on
# the same generated A4 pages (a Latin and an Arabic scan), in the same languages, and the cost of
# English and Arabic configured over English alone on Latin pages. Usage: bench/ocr.sh <build dir>
set -euo pipefail
build=${1:?usage: $0 <build dir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/bench_ocr" "$work" "${ORVO_BENCH_OCR_PAGES:-12}"
