// DownloadImageView: one resource of the resource grid, 103 x 131 points: a card background, the
// resource's icon, a download button along the bottom with the status text over it, and a progress
// bar between icon and button. Each part is made, and added, on first access. A tap on the button
// (the status text lets touches through to it) tells the delegate the view's `row` and `index`.
// The list screen fills in the icon, the button's flags, the status and the progress.
// Main thread only.
#pragma once

#include <QPointer>

#include "download/screens/DownloadImageViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

class DLCustomProgressView;
namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

class DownloadImageView : public platform::View {
    Q_OBJECT
public:
    explicit DownloadImageView(const QRectF& frame = {}, QObject* parent = nullptr);

    platform::ImageView* iconView();
    platform::Button* downloadButton();
    DLCustomProgressView* progressView();
    platform::ImageView* backgroundView();
    platform::Label* statusLabel();

    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    // 0 to 2: the place in its row.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Not retained.
    DownloadImageViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DownloadImageViewDelegate* delegate) { m_delegate.reset(delegate); }

    void clickButton();

private:
    QPointer<platform::ImageView> m_iconView;
    QPointer<platform::Button> m_downloadButton;
    QPointer<DLCustomProgressView> m_progressView;
    int m_row = 0;
    int m_index = 0;
    QPointer<platform::ImageView> m_backgroundView;
    platform::DelegatePointer<DownloadImageViewDelegate> m_delegate;
    QPointer<platform::Label> m_statusLabel;
};
