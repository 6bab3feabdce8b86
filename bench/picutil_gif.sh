#!/usr/bin/env bash
# GifToTarga against ImageMagick's `convert x.gif x.tga` on GIF files generated for the run (icons to
# 4000 x 3000, interlaced and not, local tables, many frames). Prints megapixels per second and the ratio.
# Usage: bench/picutil_gif.sh <build dir>
set -euo pipefail
build=${1:?usage: $0 <build dir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# ImageMagick's program as Debian installs it, whatever else PATH may put first.
convert_bin=/usr/bin/convert
[[ -x $convert_bin ]] || convert_bin=$(command -v convert)
"$build/bin/picutil_gif_bench" "$work" "$convert_bin"
