#!/usr/bin/env python3
"""Checks that includes between the rooms of src/ point one way.

The rooms in layers, lowest first:
    platform < shell < {album, factory, download, share, jigsaw, d2d} < app
A file may include its own room and any lower layer. Between the subsystems of the middle layer
only the names headers (<room>/<Room>Names.h) may be included; screens of another subsystem are
opened through the class registry. The few sideways includes that remain are listed below, each
with its reason. Prints every include that breaks the rules and exits 1 when there is one.
Usage: check-includes.py [source root]   (the repository's src/ by default)
"""

import pathlib
import re
import sys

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
    ("factory", "download/RpkDownloadUtil.h"): "tools list, delete and fetch resource packs",
    ("factory", "download/RpkResourceBatchControllerDelegate.h"):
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
    ("jigsaw", "download/RpkDownloadUtil.h"): "lists, deletes and fetches background packs",
    ("jigsaw", "download/RpkResourceBatchControllerDelegate.h"):
        "answers the pack download screen",
    # share
    ("share", "album/edit/AlbumSelectController.h"): "the export sheet files into a picked album",
    ("share", "album/edit/AlbumSelectDelegate.h"): "the export sheet files into a picked album",
    ("share", "album/store/AlbumService.h"): "the export sheet files into the album store",
}

# Both forms: src/ is on the include path, so an angle include of a room's header compiles too.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)


def room_of(path):
    return path.split("/", 1)[0]


def problems(root):
    found = []
    used_allowances = set()
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        relative = source.relative_to(root).as_posix()
        source_room = room_of(relative)
        if source_room not in LAYERS:
            continue
        text = source.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1) or match.group(2)
            target_room = room_of(target)
            if target_room not in LAYERS or target_room == source_room:
                continue
            line = text.count("\n", 0, match.start()) + 1
            where = f"{relative}:{line}: {target}"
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
    return found, unused


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parent.parent / "src")
    found, unused = problems(root)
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
