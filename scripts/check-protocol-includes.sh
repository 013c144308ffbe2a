#!/usr/bin/env bash
# The device-link protocol knows no screens: no file in src/d2d/protocol includes a screen,
# widget or platform/ui header. Prints the offending lines and fails when one does.
# Usage: scripts/check-protocol-includes.sh [folder]   (src/d2d/protocol by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-"$root/src/d2d/protocol"}
[ -d "$folder" ] || { echo "no folder $folder" >&2; exit 2; }
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](platform/ui/|shell/widgets/|d2d/screens/|d2d/chat/|QtWidgets|QWidget|QDialog|QMessageBox)'
if grep -rnE "$pattern" "$folder"; then
    echo "the files above include screen, widget or platform/ui headers" >&2
    exit 1
fi
