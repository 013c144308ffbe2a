#!/usr/bin/env python3
"""Checks that includes between the rooms of src/, and between the folders inside a room, point
one way.

The rooms in layers, lowest first:
    platform < shell < {album, factory, download, share, jigsaw, d2d} < app
A file may include its own room and any lower layer. Between the subsystems of the middle layer
only the names headers (<room>/<Room>Names.h) may be included; screens of another subsystem are
opened through the class registry. The few sideways includes that remain are listed below, each
with its reason.

Inside a room, each folder names the folders it stands on (FOLDERS below); a file may include its
own folder, the folders its folder stands on and, through them, theirs, and the room's top-level
headers. A folder of a listed room that has no place in its order is itself a finding. The few
exceptions are listed with their reasons.

Includes are read as the compiler reads them (compiler_includes.py): whatever the spelling (a
comment or a digraph in the directive, "./" or ".." or "//" in the path, a macro, a link), an
include is judged by the file it leads to, with the macros the build's compile commands define.
One the compiler cannot read is itself a finding, and so is a branch on a macro the check cannot
know that decides what a file includes.

Prints every include that breaks the rules and exits 1 when there is one (2 when the compile
commands cannot be read).
Usage: check-includes.py [--compile-commands FILE] [source root]   (the repository's src/ by
       default; FILE is the build's compile_commands.json)
"""

import argparse
import pathlib
import sys
import tempfile

import compiler_includes

LAYERS = {
    "platform": 0,
    "shell": 1,
    "album": 2,
    "factory": 2,
    "download": 2,
    "share": 2,
    "jigsaw": 2,
    "d2d": 2,
    "app": 3,
}

NAMES_HEADERS = {
    "album": "album/AlbumNames.h",
    "factory": "factory/FactoryNames.h",
    "share": "share/ShareNames.h",
    "jigsaw": "jigsaw/JigsawNames.h",
    "d2d": "d2d/D2DNames.h",
}

# Sideways includes between subsystems that remain: (including room, included header) -> reason.
ALLOWED_SIDEWAYS = {
    # album
    ("album", "jigsaw/screen/QmvMultiImagePicker.h"): "the home opens the collage's photo picker",
    ("album", "jigsaw/screen/QmvMultiImagePickerDelegate.h"): "the home is that picker's delegate",
    ("album", "share/container/PubExportSheet.h"): "the browser opens the export sheet",
    ("album", "share/container/PubExportViewControllerDatasource.h"):
        "the browser is the export sheet's data source",
    ("album", "share/container/PubExportViewControllerDelegate.h"):
        "the browser is the export sheet's delegate",
    ("album", "share/services/quivra/PstQuivraCheckService.h"):
        "the home starts the photo-sharing account check",
    # d2d
    ("d2d", "album/edit/AlbumSelectController.h"): "received photos go into a picked album",
    ("d2d", "album/edit/AlbumSelectDelegate.h"): "received photos go into a picked album",
    ("d2d", "album/store/AlbumDBService.h"): "the web album and chat read the album store",
    ("d2d", "album/store/AlbumService.h"): "received photos are filed into the album store",
    ("d2d", "share/container/DocPhotoAlbumExporter.h"):
        "received pictures are filed with the share room's album exporter",
    ("d2d", "share/container/ImageExporterDelegate.h"): "answers that exporter",
    # factory
    ("factory", "album/store/AlbumFolderDO.h"): "the editor files its result into an album",
    ("factory", "album/store/AlbumService.h"): "the editor files its result into an album",
    ("factory", "download/store/EncodedDownloadImage.h"): "tools list the downloaded resource packs",
    ("factory", "download/face/RpkDownloadUtil.h"): "tools list, delete and fetch resource packs",
    ("factory", "download/face/RpkResourceBatchControllerDelegate.h"):
        "tools answer the pack download screen",
    ("factory", "share/container/PubExportSheet.h"): "the editor opens the export sheet",
    ("factory", "share/container/PubExportViewControllerDatasource.h"):
        "the editor is the export sheet's data source",
    ("factory", "share/container/PubExportViewControllerDelegate.h"):
        "the editor is the export sheet's delegate",
    # jigsaw
    ("jigsaw", "album/edit/AlbumEditSupport.h"):
        "the picker decodes and rounds library pictures as the album picker does",
    ("jigsaw", "album/edit/AlbumSelectController.h"): "the collage is filed into a picked album",
    ("jigsaw", "album/edit/AlbumSelectDelegate.h"): "the collage is filed into a picked album",
    ("jigsaw", "album/store/AlbumService.h"): "the collage is filed into the album store",
    ("jigsaw", "download/store/EncodedDownloadImage.h"): "lists the downloaded background packs",
    ("jigsaw", "download/face/RpkDownloadUtil.h"): "lists, deletes and fetches background packs",
    ("jigsaw", "download/face/RpkResourceBatchControllerDelegate.h"):
        "answers the pack download screen",
    # share
    ("share", "album/edit/AlbumSelectController.h"): "the export sheet files into a picked album",
    ("share", "album/edit/AlbumSelectDelegate.h"): "the export sheet files into a picked album",
    ("share", "album/store/AlbumService.h"): "the export sheet files into the album store",
}

# Inside the rooms: folder -> the folders it stands on directly. "services/*" is any one service
# folder of share; a service folder stands on the sharer base, never on another service.
FOLDERS = {
    "platform": {
        "core": [],
        "http": ["core"],
        "remote": ["core"],
        "ui": ["core"],
        "services": ["http", "remote", "ui"],
    },
    "shell": {
        "storage": [],
        "theme": [],
        "base": [],
        "lock": [],
        "handover": ["storage"],
        "image": ["handover", "theme"],
        "widgets": ["storage", "theme", "base"],
        "notices": ["base", "handover"],
        "settings": ["storage", "theme", "lock", "notices"],
    },
    "album": {
        "store": [],
        "backup": ["store"],
        "edit": ["store"],
        "browser": ["edit"],
        "home": ["browser"],
    },
    "factory": {
        "effects": [],
        "editor": [],
        "tools": ["editor", "effects"],
        "beauty": ["tools"],
        "overlay": ["editor"],
        "scene": ["overlay"],
    },
    "download": {
        "store": [],
        "net": ["store"],
        # The public face (RpkDownloadUtil) and the index and loading window behind it.
        "face": ["net"],
        "install": ["face"],
        "screens": ["install"],
    },
    "share": {
        "transport": [],
        "services": ["transport"],
        "services/*": ["services"],
        "container": ["services/*"],
    },
    "jigsaw": {
        "templates": [],
        "canvas": ["templates"],
        "screen": ["canvas"],
    },
    "d2d": {
        "store": [],
        "server": ["store"],
        "discovery": ["store"],
        "web": ["server"],
        "protocol": ["server", "discovery", "web"],
        "chat": ["protocol"],
        "screens": ["chat"],
    },
}

# Includes against a room's inner order that remain: (including file, included folder) -> reason.
ALLOWED_INNER = {
    ("factory/editor/FacToolRegistry.cpp", "tools"): "builds the tool menu from every tool room",
    ("factory/editor/FacToolRegistry.cpp", "beauty"): "builds the tool menu from every tool room",
    ("factory/editor/FacToolRegistry.cpp", "overlay"): "builds the tool menu from every tool room",
    ("factory/editor/FacToolRegistry.cpp", "scene"): "builds the tool menu from every tool room",
    ("download/face/RpkDownloadUtil.cpp", "screens"):
        "the public face opens the pack download screen and shows the loading window",
    ("download/face/RpkDownloadSetting.cpp", "screens"): "keeps the loading window",
    ("shell/storage/PubDataObjectCache.cpp", "widgets"):
        "the shared data cache keeps a weak pointer to the editor's hint board",
    ("shell/storage/SettingCacheService.h", "widgets"):
        "the second settings holder keeps a weak pointer to the hint board",
}

def room_of(path):
    return path.split("/", 1)[0]


def folder_of(path):
    """The folder of a path inside its room ("" for the room's top-level files); a service folder
    of share is "services/*"."""
    parts = path.split("/")
    if len(parts) < 3:
        return ""
    if parts[0] == "share" and parts[1] == "services" and len(parts) > 3:
        return "services/*"
    return parts[1]


def lower_folders(order, folder):
    """Every folder `folder` stands on, directly or through others; the room's top level ("") is
    the bottom of every order."""
    found, todo = set(), list(order.get(folder, []))
    if folder != "":
        todo.append("")
    while todo:
        below = todo.pop()
        if below not in found:
            found.add(below)
            todo.extend(order.get(below, []))
    return found


def shown(folder):
    return f"{folder}/" if folder else "the top level"


def inner_problem(source, target, used_allowances):
    """Why an include inside one room breaks the room's order, or None."""
    order = FOLDERS.get(room_of(source))
    if order is None:
        return None
    source_folder, target_folder = folder_of(source), folder_of(target)
    if source_folder == target_folder == "services/*":
        if source.split("/")[2] != target.split("/")[2]:
            return "a share service includes another service"
        return None
    if source_folder == target_folder or target_folder in lower_folders(order, source_folder):
        return None
    key = (source, target_folder)
    if key in ALLOWED_INNER:
        used_allowances.add(key)
        return None
    return (f"{shown(source_folder)} includes {shown(target_folder)}, "
            "which stands above it or beside it")


def problems(root, compile_commands=None):
    found = []
    used_allowances = set()
    used_inner = set()
    sources = sorted(path.relative_to(root).as_posix() for path in root.rglob("*")
                     if path.suffix in (".h", ".cpp"))
    for relative in sources:
        source_room = room_of(relative)
        order = FOLDERS.get(source_room, {})
        folder = folder_of(relative)
        if source_room in LAYERS and folder and folder not in order and order:
            found.append(f"{relative}: the folder {folder}/ has no place in {source_room}'s order")
    with tempfile.TemporaryDirectory(prefix="check-includes-") as work:
        reading = compiler_includes.IncludeReading(root, work,
                                                   compile_commands=compile_commands)
        reading.read(sources)
    found += reading.problems
    for relative, includes in sorted(reading.includes.items()):
        source_room = room_of(relative)
        if source_room not in LAYERS:
            continue
        for include in sorted(includes, key=lambda i: (i.line, i.written)):
            target = include.name
            if target is None or target.startswith("/"):
                continue  # outside the source tree and its stand-ins: no room's header
            where = f"{relative}:{include.line}: {include.shown()}"
            target_room = room_of(target)
            if target_room not in LAYERS:
                continue
            if target_room == source_room:
                problem = inner_problem(relative, target, used_inner)
                if problem:
                    found.append(f"{where}: {problem}")
                continue
            if LAYERS[target_room] > LAYERS[source_room]:
                found.append(f"{where}: {source_room} includes the higher room {target_room}")
            elif LAYERS[target_room] == LAYERS[source_room]:
                if target == NAMES_HEADERS.get(target_room):
                    continue
                key = (source_room, target)
                if key in ALLOWED_SIDEWAYS:
                    used_allowances.add(key)
                    continue
                names = NAMES_HEADERS.get(target_room, "its names header")
                found.append(f"{where}: {source_room} includes a header of {target_room}; "
                             f"use {names} or the class registry")
    unused = [f"{key[0]} -> {key[1]}" for key in sorted(set(ALLOWED_SIDEWAYS) - used_allowances)]
    unused += [f"{key[0]} -> {key[1]}/" for key in sorted(set(ALLOWED_INNER) - used_inner)]
    return found, unused


def main():
    arguments = compiler_includes.arguments(__doc__)
    try:
        found, unused = problems(arguments.root, arguments.compile_commands)
    except compiler_includes.CompileCommandsError as error:
        print(error, file=sys.stderr)
        return 2
    for allowance in unused:
        print(f"note: the sideways include {allowance} is gone; drop its allowance")
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} include(s) break the rooms' order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
