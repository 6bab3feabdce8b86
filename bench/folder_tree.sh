#!/usr/bin/env bash
# Folder tree building and filtering against the pass-by-pass baseline, in one run.
set -euo pipefail
"$1/bin/bench_folder_tree"
