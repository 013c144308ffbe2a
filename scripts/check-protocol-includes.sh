#!/usr/bin/env bash
# The device-link protocol, and everything it stands on, knows no screens, all the way down: no
# file in the d2d folders below the chat (the top level, store, server, discovery, web and
# protocol: every folder of src/d2d but chat and screens), and no project header such a file
# reaches through the headers it includes (and the headers those include, and so on), includes a
# screen, widget or platform/ui header, nor any header of Qt Widgets (<QtWidgets/...> or one of the
# module's own class headers, as the installed module lists them; a header the module only
# forwards to another module, such as QAction's, is that module's).
#
# Includes are read as the compiler reads them (compiler_includes.py): whatever the spelling (a
# comment or a digraph in the directive, "./" or ".." or "//" in the path, a macro, a link), an
# include is judged by the file it leads to, and headers of the source root are followed. A .cpp
# file is never included, so what another folder's .cpp includes is that folder's business; each
# file of those folders, .cpp or .h, is a starting point. Files are read with the macros the
# build's compile commands define. An include the compiler cannot read is itself a finding, and so
# is a branch on a macro the check cannot know that decides what a file includes.
#
# Prints each offending include once, with the shortest chain that reaches it
# (starting file -> header -> ... -> file:line: include), and fails when there is one.
# Usage: scripts/check-protocol-includes.sh [--compile-commands FILE] [source root]   (src by
#        default; the device link is <source root>/d2d; FILE is the build's
#        compile_commands.json)
exec /usr/bin/python3 "$(dirname "$0")/check_protocol_includes.py" "$@"
