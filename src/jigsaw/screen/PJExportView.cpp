/*
 * Builds the export card: a background image, a title and four buttons for saving to albums,
 * saving to documents, sharing and cancelling. Each button calls one of btn1Pressed to
 * btn4Pressed, which forward to the matching delegate method when a delegate is held and do
 * nothing otherwise. The numbers do not follow the layout: btn4 is the document save and btn3 is
 * cancel. Escape is routed to the same cancel path through CoveringView::hold.
 */
#include "jigsaw/screen/PJExportView.h"

#include "jigsaw/screen/PJUIImage.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

const QRectF kTitleFrame(20, 27, 233, 30);
// The three exits start 59 points apart (at 73, 132 and 191) and are each 43 high, which leaves 16
// points between them; cancel sits lower, at 254, and is narrower.
const QRectF kSaveFrame(39, 73, 195, 43);
const QRectF kSaveToDocFrame(39, 132, 195, 43);
const QRectF kShareFrame(39, 191, 195, 43);
const QRectF kCancelFrame(68, 254, 136, 43);
constexpr qreal kTitleFontSize = 24;
constexpr qreal kButtonFontSize = 20;

// The exits' art is a plain pill with no icon at its left end, so their titles drop the blanks
// that would make room for one and centre on the button.
QString exitTitle(const QString& key) {
    // Trimming removes leading and trailing blanks from the localized text, so "       Albums"
    // becomes "Albums".
    return localizedString(key).trimmed();
}

// The background art is stretchable so the pill fits the frame; the title is dim with a light
// shadow in the normal state and white when highlighted.
Button* exitButton(const QRectF& frame, const QImage& normal, const QImage& highlighted,
                   const QString& title) {
    auto* button = new Button(frame);
    button->setBackgroundImageForState(StretchableImage(normal), ControlState::Normal);
    button->setBackgroundImageForState(StretchableImage(highlighted), ControlState::Highlighted);
    button->setTitleForState(title, ControlState::Normal);
    button->setTitleColorForState(QColor::fromRgbF(1, 1, 1, 0.22F), ControlState::Normal);
    button->setTitleColorForState(Qt::white, ControlState::Highlighted);
    button->setTitleShadowColorForState(QColor::fromRgbF(1, 1, 1, 0.87F), ControlState::Normal);
    button->setTitleShadowColorForState(QColor::fromRgbF(1, 1, 1, 0.1F), ControlState::Highlighted);
    button->titleLabel()->setShadowOffset(QPointF(0, 1));
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(kButtonFontSize));
    return button;
}

}  // namespace

// The frame argument is ignored; the card always takes kFrame.
PJExportView::PJExportView(const QRectF& frame, QObject* parent) : View(kFrame, parent) {
    Q_UNUSED(frame);
    setBackgroundColor(Qt::transparent);
    // The card's art is drawn at the popover's size, so it needs no stretching.
    auto* background = new ImageView(bounds());
    background->setImage(getUIImageByName(QStringLiteral("fx_bg")));
    addSubview(background);

    m_titleLabel = new Label(kTitleFrame);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setText(localizedString(QStringLiteral("Export")));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
    m_titleLabel->setShadowColor(QColor::fromRgbF(1, 1, 1, 0.4F));
    m_titleLabel->setShadowOffset(QPointF(0, -1));
    addSubview(m_titleLabel);

    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    m_saveButton = exitButton(kSaveFrame, getUIImageByName(QStringLiteral("sjxc_btn")),
                              getUIImageByName(QStringLiteral("sjxc_btn1")),
                              exitTitle(QStringLiteral("       Albums")));
    // The documents button takes themed art from the style manager, while the other exits use
    // images found by name.
    m_saveToDocButton =
        exitButton(kSaveToDocFrame, style.getStyledImage(QStringLiteral("Home/JigSaw/bd_btn")),
                   style.getStyledImage(QStringLiteral("Home/JigSaw/bd_btn1")),
                   exitTitle(QStringLiteral("PubExport_Doc")));
    m_shareButton = exitButton(kShareFrame, getUIImageByName(QStringLiteral("sjsj_btn")),
                               getUIImageByName(QStringLiteral("sjsj_btn1")),
                               exitTitle(QStringLiteral("       SNS")));
    // Cancel has its own look, a white title with a black shadow one point above, so it is not
    // built with exitButton.
    m_cancelButton = new Button(kCancelFrame);
    m_cancelButton->setBackgroundImageForState(
        StretchableImage(getUIImageByName(QStringLiteral("qx_btn"))), ControlState::Normal);
    m_cancelButton->setTitleForState(exitTitle(QStringLiteral("Cancel")), ControlState::Normal);
    m_cancelButton->setTitleColorForState(Qt::white, ControlState::Normal);
    m_cancelButton->setTitleShadowColorForState(Qt::black, ControlState::Normal);
    m_cancelButton->titleLabel()->setShadowOffset(QPointF(0, -1));
    m_cancelButton->titleLabel()->setFont(Font::boldSystemFontOfSize(kButtonFontSize));

    m_saveButton->addTarget(
        this, [this] { btn1Pressed(); }, ControlEvent::TouchUpInside);
    m_saveToDocButton->addTarget(
        this, [this] { btn4Pressed(); }, ControlEvent::TouchUpInside);
    m_shareButton->addTarget(
        this, [this] { btn2Pressed(); }, ControlEvent::TouchUpInside);
    m_cancelButton->addTarget(
        this, [this] { btn3Pressed(); }, ControlEvent::TouchUpInside);
    for (Button* button : {m_saveButton, m_saveToDocButton, m_shareButton, m_cancelButton}) {
        addSubview(button);
    }
    // While it shows, the card holds the keys as a sheet does: Escape is its Cancel.
    CoveringView::hold(this, [this] { btn3Pressed(); });
}

// Each press handler does nothing while no delegate is held.
void PJExportView::btn1Pressed() {
    if (PJExportViewDelegate* delegate = m_delegate.get()) {
        delegate->exportViewSaveButtonPressed(this);
    }
}

void PJExportView::btn2Pressed() {
    if (PJExportViewDelegate* delegate = m_delegate.get()) {
        delegate->exportViewShareButtonPressed(this);
    }
}

void PJExportView::btn3Pressed() {
    if (PJExportViewDelegate* delegate = m_delegate.get()) {
        delegate->exportViewCancelButtonPressed(this);
    }
}

void PJExportView::btn4Pressed() {
    if (PJExportViewDelegate* delegate = m_delegate.get()) {
        delegate->exportViewSaveToDocButtonPressed(this);
    }
}
