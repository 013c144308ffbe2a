/*
 * Derives the pack's numeric version from the raw JSON value.
 */
#include "download/net/DownloadBatchDO.h"

#include "download/net/RpkServerProtocol.h"

int DownloadBatchDO::versionNumber() const {
    return RpkServerProtocol::integerValue(m_version);
}
