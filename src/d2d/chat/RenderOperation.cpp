/*
 * Records a row's icon paths when built, then decodes each one on a thread pool and reports it
 * with its message identifier and position; the pool deletes the operation after it runs.
 */
#include "d2d/chat/RenderOperation.h"

#include "d2d/chat/CellInfo.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "shell/image/ImageFiles.h"

RenderOperation::RenderOperation(const CellInfo& cellInfo, RenderOperationDelegate* delegate)
    : m_messageID(cellInfo.messageID), m_iconPaths(iconPathsOf(cellInfo)), m_delegate(delegate) {
    setAutoDelete(true);
}

QStringList RenderOperation::iconPathsOf(const CellInfo& cellInfo) {
    QStringList paths;
    // Only pictures both expected and already listed get a path: 3 expected with 2 listed give 2
    // paths.
    const int count =
        std::min<int>(cellInfo.numberOfImagesToReceive, cellInfo.receivedImageInfoArray.size());
    for (int i = 0; i < count; ++i) {
        const auto& picture = cellInfo.receivedImageInfoArray.at(i);
        // A null record keeps an empty path in its place, so later positions still match the row;
        // run skips it.
        paths.append(picture ? picture->getIconImagePath() : QString());
    }
    return paths;
}

void RenderOperation::run() {
    for (int i = 0; i < m_iconPaths.size(); ++i) {
        if (m_iconPaths.at(i).isEmpty()) {
            continue;
        }
        const QImage icon = loadImageFromDocWithFullPath(m_iconPaths.at(i));
        if (!icon.isNull() && m_delegate) {
            m_delegate->renderOperationDidFinishWithImage(this, m_messageID, i, icon);
        }
    }
}
