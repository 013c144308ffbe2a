/*
 * Reads the batch's version text as an integer through RpkServerProtocol.
 */
#include "download/DownloadBatchDO.h"

#include "download/RpkServerProtocol.h"

int DownloadBatchDO::versionNumber() const {
    return RpkServerProtocol::integerValue(m_version);
}
