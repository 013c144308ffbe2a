// One background load of a chat row's picture icons: the icon files are named on the main thread
// when the operation is made (the picture records are main-thread objects), then read and decoded
// on the bubble view's queue; every icon that decodes goes to the delegate, on the queue's
// thread, with the message it belongs to, so a view already showing another row can drop it.
// Missing or unreadable files are skipped.
#pragma once

#include <QImage>
#include <QRunnable>
#include <QStringList>

class CellInfo;
class RenderOperation;

class RenderOperationDelegate {
public:
    virtual ~RenderOperationDelegate() = default;
    // Called on the queue's thread; the receiver hands the picture to the main thread.
    virtual void renderOperationDidFinishWithImage(RenderOperation* operation, qint32 messageID,
                                                   int position, const QImage& image) = 0;
};

class RenderOperation : public QRunnable {
public:
    // The delegate must outlive the operation (the bubble view waits for its queue when it goes).
    RenderOperation(const CellInfo& cellInfo, RenderOperationDelegate* delegate);

    qint32 messageID() const { return m_messageID; }
    const QStringList& iconPaths() const { return m_iconPaths; }

    void run() override;

    // The icon file of each picture of the row, in order: for the user's own pictures the icon
    // rendition beside the album photo, for the peer's the received file's "_icon" twin.
    [[nodiscard]] static QStringList iconPathsOf(const CellInfo& cellInfo);

private:
    qint32 m_messageID;
    QStringList m_iconPaths;
    RenderOperationDelegate* m_delegate;
};
