#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's prefix and passes its exit code on.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
quorvane_wine_prefix
exe="$1"; shift
exec wine "$exe" "$@"
