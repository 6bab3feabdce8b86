#!/usr/bin/env bash
# Logon with an unknown user name against a known name with a wrong password.
set -euo pipefail
"$1/bin/bench_logon"
