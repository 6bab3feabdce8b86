#!/usr/bin/env bash
# Listing a folder of 4,096 pages in both styles.
set -euo pipefail
"$1/bin/bench_page_list"
