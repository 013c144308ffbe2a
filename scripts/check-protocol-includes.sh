#!/usr/bin/env bash
# The device-link protocol, and everything it stands on, knows no screens, all the way down: no
# file in the d2d folders below the chat (the top level, store, server, discovery, web and
# protocol: every folder of src/d2d but chat and screens), and no project header such a file
# reaches through the headers it includes (and the headers those include, and so on), includes a
# screen, widget or platform/ui header, nor any header of Qt Widgets (<QtWidgets/...> or one of the
# module's own class headers, as the installed module lists them; a header the module only
# forwards to another module, such as QAction's, is that module's).
#
# Only includes are followed: a quoted include that resolves next to its file or under the source
# root, an angle include that resolves under the source root. A .cpp file is never included, so
# what another folder's .cpp includes is that folder's business; each file of those folders, .cpp
# or .h, is a starting point, and from there only headers are followed. An include this check
# cannot follow is itself a finding: one whose path holds ".." or "//", and one through a macro.
#
# Prints each offending include once, with the shortest chain that reaches it
# (starting file -> header -> ... -> file:line: include), and fails when there is one.
# Usage: scripts/check-protocol-includes.sh [source root]   (src by default; the device link is
#        <source root>/d2d)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$(cd "${1:-"$root/src"}" && pwd)
d2d="$src/d2d"
[ -d "$d2d/protocol" ] || { echo "no folder $d2d/protocol" >&2; exit 2; }
# The folders that may show something: the chat and the screens above it.
screen_folders='^(chat|screens)(/|$)'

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

directive='^[[:space:]]*#[[:space:]]*include([^_[:alnum:]]|$)'
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
offending='^(platform/ui/|shell/widgets/|d2d/screens/|d2d/chat/|QtWidgets/)'

# Breadth first from the starting files, so the chain printed is a shortest one.
declare -A via=()  # file reached -> the file that first included it (empty for a starting point)
queue=()
while IFS= read -r start; do
    [[ ${start#"$d2d/"} =~ $screen_folders ]] && continue
    queue+=("$start")
    via["$start"]=""
done < <(find "$d2d" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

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
        if ! [[ $text =~ $include ]]; then
            echo "$(chain "$file"):$line:$text: an include through a macro"
            findings=$((findings + 1))
            continue
        fi
        form=${BASH_REMATCH[1]}
        name=${BASH_REMATCH[2]}
        if [[ $name == *..* || $name == *//* ]]; then
            echo "$(chain "$file"):$line:$text: a path with \"..\" or \"//\""
            findings=$((findings + 1))
            continue
        fi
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
        if [[ $target == */./* ]]; then
            target=$(realpath -s "$target")  # one name per file, however it was reached
        fi
        if [ -n "$target" ] && [ -z "${via[$target]+set}" ]; then
            via["$target"]=$file
            queue+=("$target")
        fi
    done < <(grep -nE "$directive" "$file" || true)
done

if [ "$findings" -gt 0 ]; then
    echo "the includes above bring (or may bring) screen, widget or platform/ui headers below" \
        "the device link's chat" >&2
    exit 1
fi
