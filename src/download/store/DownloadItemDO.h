// One downloadable resource of a pack, as the resource-list answer gave it, plus what the resource
// list adds while it runs: the download progress and, once stored, the relative storage path.
// Every text field holds the answer member formatted as text (see RpkServerProtocol); the release
// date is never filled from the answer. Main thread only; the list screen and its download service
// share one record.
#pragma once

#include <QLatin1String>

#include "download/store/DownloadResource.h"

class DownloadItemDO : public DownloadResource {
public:
    // 0 to 1; 0 when no download ran.
    float dlProgress() const { return m_dlProgress; }
    void setDlProgress(float value) { m_dlProgress = value; }

    bool isZipPack() const { return filetype() == QLatin1String("ZIP"); }

private:
    float m_dlProgress = 0;
};
