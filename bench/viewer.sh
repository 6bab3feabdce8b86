#!/usr/bin/env bash
# Opening an A4 300 dpi TIFF (fax and colour) and a 6000 x 4000 JPEG in the viewer: time to the first
# display and to a zoom change, against decoding the file alone in the same run.
# Usage: bench/viewer.sh <build dir>
set -euo pipefail
build=${1:?usage: $0 <build dir>}
"$build/bin/bench_viewer"
