#!/usr/bin/env bash
# Runs a Python end-to-end driver with the project's Wine environment (prefix, no debug noise).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
quorvane_wine_prefix
exec python3 "$@"
