#!/usr/bin/env bash
# The device-link protocol knows no screens: no file in src/d2d/protocol includes a screen,
# widget or platform/ui header, nor any header of Qt Widgets (<QtWidgets/...> or one of the
# module's own class headers, as the installed module lists them; a header the module only
# forwards to another module, such as QAction's, is that module's). Prints the offending lines
# and fails when one does.
# Usage: scripts/check-protocol-includes.sh [folder]   (src/d2d/protocol by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-"$root/src/d2d/protocol"}
[ -d "$folder" ] || { echo "no folder $folder" >&2; exit 2; }

qt_headers=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
widgets="$qt_headers/QtWidgets"
[ -d "$widgets" ] || { echo "no Qt Widgets headers at $widgets" >&2; exit 2; }
# The module's own headers: those of its folder that no other module's folder holds too.
ours=$(find "$widgets" -maxdepth 1 -type f -printf '%f\n' | sort -u)
others=$(find "$(dirname "$widgets")" -mindepth 2 -maxdepth 2 -type f ! -path "$widgets/*" \
    -printf '%f\n' | sort -u)
widget_headers=$(comm -23 <(echo "$ours") <(echo "$others") | sed 's/\./\\./g' | paste -sd '|')
[ -n "$widget_headers" ] || { echo "no Qt Widgets headers in $widgets" >&2; exit 2; }

pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
pattern+="(platform/ui/|shell/widgets/|d2d/screens/|d2d/chat/|QtWidgets/|($widget_headers)[>\"])"
if grep -rnE "$pattern" "$folder"; then
    echo "the files above include screen, widget or platform/ui headers" >&2
    exit 1
fi
