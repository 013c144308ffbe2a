#!/usr/bin/env bash
# The device-link protocol knows no screens, all the way down: no file in src/d2d/protocol, and no
# project header such a file reaches through the headers it includes (and the headers those
# include, and so on), includes a screen, widget or platform/ui header, nor any header of Qt
# Widgets (<QtWidgets/...> or one of the module's own class headers, as the installed module lists
# them; a header the module only forwards to another module, such as QAction's, is that module's).
#
# Only includes are followed: a quoted include that resolves next to its file or under the source
# root, an angle include that resolves under the source root. A .cpp file is never included, so
# what another folder's .cpp includes is that folder's business; each protocol file, .cpp or .h,
# is a starting point, and from there only headers are followed.
#
# Prints each offending include once, with the shortest chain that reaches it
# (protocol file -> header -> ... -> file:line: include), and fails when there is one.
# Usage: scripts/check-protocol-includes.sh [source root]   (src by default; the protocol is
#        <source root>/d2d/protocol)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$(cd "${1:-"$root/src"}" && pwd)
folder="$src/d2d/protocol"
[ -d "$folder" ] || { echo "no folder $folder" >&2; exit 2; }

qt_headers=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
widgets="$qt_headers/QtWidgets"
[ -d "$widgets" ] || { echo "no Qt Widgets headers at $widgets" >&2; exit 2; }
# The module's own headers: those of its folder that no other module's folder holds too.
ours=$(find "$widgets" -maxdepth 1 -type f -printf '%f\n' | sort -u)
others=$(find "$(dirname "$widgets")" -mindepth 2 -maxdepth 2 -type f ! -path "$widgets/*" \
    -printf '%f\n' | sort -u)
declare -A widget_header=()
while IFS= read -r name; do
    [ -n "$name" ] && widget_header["$name"]=1
done < <(comm -23 <(echo "$ours") <(echo "$others"))
[ "${#widget_header[@]}" -gt 0 ] || { echo "no Qt Widgets headers in $widgets" >&2; exit 2; }

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
offending='^(platform/ui/|shell/widgets/|d2d/screens/|d2d/chat/|QtWidgets/)'

# Breadth first from the protocol's files, so the chain printed is a shortest one.
declare -A via=()  # file reached -> the file that first included it (empty for a starting point)
queue=()
while IFS= read -r start; do
    queue+=("$start")
    via["$start"]=""
done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

chain() {  # the files from a starting point down to $1, joined by " -> "
    local file=$1 text=${1#"$src/"}
    while [ -n "${via[$file]}" ]; do
        file=${via[$file]}
        text="${file#"$src/"} -> $text"
    done
    printf '%s' "$text"
}

findings=0
for ((i = 0; i < ${#queue[@]}; ++i)); do
    file=${queue[i]}
    while IFS= read -r hit; do
        line=${hit%%:*}
        text=${hit#*:}
        [[ $text =~ $include ]] || continue
        form=${BASH_REMATCH[1]}
        name=${BASH_REMATCH[2]}
        if [[ $name =~ $offending ]] || [ -n "${widget_header[$name]+set}" ]; then
            echo "$(chain "$file"):$line:$text"
            findings=$((findings + 1))
            continue
        fi
        target=""
        if [ "$form" = '"' ] && [ -f "${file%/*}/$name" ]; then
            target="${file%/*}/$name"
        elif [ -f "$src/$name" ]; then
            target="$src/$name"
        fi
        if [[ $target == *..* || $target == */./* ]]; then
            target=$(realpath -s "$target")  # one name per file, however it was reached
        fi
        if [ -n "$target" ] && [ -z "${via[$target]+set}" ]; then
            via["$target"]=$file
            queue+=("$target")
        fi
    done < <(grep -nE "$include" "$file" || true)
done

if [ "$findings" -gt 0 ]; then
    echo "the includes above bring screen, widget or platform/ui headers into the protocol" >&2
    exit 1
fi
