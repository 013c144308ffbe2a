/*
 * Builds one grid item from a card background, a centered icon, a download button, a progress bar
 * and a status label, each made by its own getter the first time it is asked for and held in a
 * QPointer. The constructor calls the getters in a fixed order because each addSubview puts the
 * new part above those added before it. A tap on the button runs clickButton, which hands the
 * view's row and index to the delegate.
 */
#include "download/screens/DownloadImageView.h"

#include "download/face/RpkDownloadUtil.h"
#include "download/screens/DLCustomProgressView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// The card is 103 wide and 121 tall; the button ends at 98 + 23 = 121, the card's bottom edge.
const QRectF kBackgroundFrame(0, 0, 103, 121);
const QRectF kIconFrame(20, 15, 63, 63);
constexpr qreal kButtonY = 98;
// One point above the button and just as tall, so the text lies across the button's face.
constexpr qreal kStatusY = 97;
constexpr qreal kBarHeight = 23;
// Centered on the icon's horizontal middle (20 + 63 / 2 = 51.5) at y 87, the 86 x 11 bar gets the
// frame (8.5, 81.5, 86, 11), between the icon's bottom at 78 and the button at 98.
const QSizeF kProgressSize(86, 11);
constexpr qreal kProgressCenterY = 87;
constexpr qreal kStatusFontSize = 12;
const QColor kStatusColor = QColor::fromRgbF(0.2F, 0.2F, 0.2F);

QImage packagePicture(const char* name) {
    return RpkDownloadUtil::getUIImageByNameAndType(QString::fromLatin1(name),
                                                    QStringLiteral("png"));
}

}  // namespace

DownloadImageView::DownloadImageView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(QColor());
    // Calling backgroundView first makes the card the lowest subview, under every part added after
    // it.
    backgroundView()->setImage(packagePicture("xzk_bg"));
    // The status text goes in after the button, so it lies over it.
    iconView();
    downloadButton();
    progressView();
    statusLabel();
}

ImageView* DownloadImageView::backgroundView() {
    // A QPointer turns null when its object is destroyed, so the next call builds and adds a new
    // part.
    if (!m_backgroundView) {
        m_backgroundView = new ImageView(kBackgroundFrame, this);
        addSubview(m_backgroundView);
    }
    return m_backgroundView;
}

ImageView* DownloadImageView::iconView() {
    if (!m_iconView) {
        m_iconView = new ImageView(kIconFrame, this);
        m_iconView->setContentMode(ContentMode::ScaleAspectFit);
        addSubview(m_iconView);
    }
    return m_iconView;
}

Button* DownloadImageView::downloadButton() {
    if (!m_downloadButton) {
        // The width is read from bounds at the first call, which the constructor makes, so a view
        // built with an empty frame gets a zero-width button.
        m_downloadButton =
            new Button(ButtonType::Custom, QRectF(0, kButtonY, bounds().width(), kBarHeight), this);
        m_downloadButton->setBackgroundImageForState(packagePicture("zzxz_btn"),
                                                     ControlState::Normal);
        m_downloadButton->setBackgroundImageForState(packagePicture("zzxz_btn1"),
                                                     ControlState::Disabled);
        // The button is created as a child of this view and is destroyed with it, so the captured
        // this stays valid while the button exists.
        m_downloadButton->addTarget(
            this, [this] { clickButton(); }, ControlEvent::TouchUpInside);
        addSubview(m_downloadButton);
    }
    return m_downloadButton;
}

Label* DownloadImageView::statusLabel() {
    if (!m_statusLabel) {
        m_statusLabel = new Label(QRectF(0, kStatusY, bounds().width(), kBarHeight), this);
        m_statusLabel->setFont(Font::boldSystemFontOfSize(kStatusFontSize));
        m_statusLabel->setTextColor(kStatusColor);
        m_statusLabel->setBackgroundColor(QColor());
        m_statusLabel->setTextAlignment(TextAlignment::Center);
        addSubview(m_statusLabel);
    }
    return m_statusLabel;
}

DLCustomProgressView* DownloadImageView::progressView() {
    if (!m_progressView) {
        const QPointF center(kIconFrame.center().x(), kProgressCenterY);
        m_progressView = new DLCustomProgressView(
            QRectF(center - QPointF(kProgressSize.width() / 2, kProgressSize.height() / 2),
                   kProgressSize),
            this);
        addSubview(m_progressView);
    }
    return m_progressView;
}

void DownloadImageView::clickButton() {
    // With no delegate set, a tap does nothing; row and index are whatever the owner set last, 0
    // and 0 by default.
    if (auto* delegate = m_delegate.get()) {
        delegate->didClickDownloadButtonWithRowAtIndex(m_row, m_index);
    }
}
