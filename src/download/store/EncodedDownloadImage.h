// One entry of the installed-resource index: a resource the user downloaded, with the relative
// path of its files ("/downloads/<type>/<id>" for an unpacked pack, "/downloads/<type>/<id>.png"
// for a picture). Every text may be absent (a null QString). Entries are shared between the index
// and the lists handed to the tools; a copy is an independent entry. Main thread only.
#pragma once

#include "download/store/DownloadResource.h"

class EncodedDownloadImage : public DownloadResource {
public:
    // Stored and restored; the program never sets it.
    bool isNew() const { return m_isNew; }
    void setIsNew(bool value) { m_isNew = value; }

    bool operator==(const EncodedDownloadImage& other) const = default;

private:
    bool m_isNew = false;
};
