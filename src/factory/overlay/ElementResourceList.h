// ElementResourceList: the picture files an overlay tool offers, its built-in pictures first,
// then those of its resource type downloaded as packs. An index entry whose files are gone is
// removed from the installed-resource index, so the list and the index agree again. Main thread
// only.
#pragma once

#include <QStringList>

class ElementResourceList {
public:
    // The pictures of the downloaded entries of `type`, in index order: a pack folder ("ZIP")
    // gives its 1.png and 2.png when both lie in Documents or both in Caches; a single picture
    // its file in Documents, else in Caches.
    static QStringList addDownloadedResources(const QString& type);
    // The full paths of a downloaded resource's files (names relative to the resource folders),
    // all in Documents, else all in Caches; empty when neither holds them all.
    static QStringList locateDownloadedFiles(const QStringList& names);
};
