/*
 * Builds the colour-template preview's view stack once, in the constructor: background, effect
 * picture and a hidden unedited picture, then a touch area, then the top and bottom bars, each
 * added later and so lying above the ones before. loadImageResource must follow to put in the
 * theme art. showOriginal and toggleBars only animate alphas and the bottom bar's frame, and they
 * swap the title text and the A/B face.
 */
#include "factory/tools/EffectPreviewView.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

constexpr qreal kTopHeight = 44;
constexpr qreal kBottomHeight = 50;
constexpr QSizeF kButtonSize{60, 40};
constexpr qreal kButtonTop = 5;
constexpr qreal kButtonMargin = 8;
constexpr qreal kTitleFontSize = 16;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

EffectPreviewView::EffectPreviewView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    const QRectF full = bounds();
    m_previewBGImageView = new ImageView(full);
    addSubview(m_previewBGImageView);
    m_previewImageView = new ImageView(full);
    // The preview and the original both fit the whole picture into the same full frame, so the two
    // line up for A/B.
    m_previewImageView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_previewImageView);
    m_origionImageView = new ImageView(full);
    m_origionImageView->setContentMode(ContentMode::ScaleAspectFit);
    // Starts fully transparent so that only the effect shows; isShowingOriginal reads this alpha.
    m_origionImageView->setAlpha(0);
    addSubview(m_origionImageView);
    // Touches on the picture itself, under the bars.
    m_touchArea = new Button(full);
    addSubview(m_touchArea);

    m_resultPreTopView = new View(QRectF(0, 0, full.width(), kTopHeight));
    m_resultPreTopBGImageView = new ImageView(m_resultPreTopView->bounds());
    m_resultPreTopView->addSubview(m_resultPreTopBGImageView);
    m_topTitleLable = new Label(m_resultPreTopView->bounds());
    m_topTitleLable->setBackgroundColor(Qt::transparent);
    m_topTitleLable->setTextColor(Qt::white);
    m_topTitleLable->setFont(Font::systemFontOfSize(kTitleFontSize));
    m_topTitleLable->setTextAlignment(TextAlignment::Center);
    // The title label takes no touches of its own.
    m_topTitleLable->setUserInteractionEnabled(false);
    m_resultPreTopView->addSubview(m_topTitleLable);
    addSubview(m_resultPreTopView);

    m_resultPreBottomView =
        new View(QRectF(0, full.height() - kBottomHeight, full.width(), kBottomHeight));
    m_resultPreButtonBGImageView = new ImageView(m_resultPreBottomView->bounds());
    m_resultPreBottomView->addSubview(m_resultPreButtonBGImageView);
    const qreal w = kButtonSize.width();
    m_resultPreCancelButton = new Button(QRectF(QPointF(kButtonMargin, kButtonTop), kButtonSize));
    // Each button sits 5 points down in the 50-point bar; in a 320-wide view cancel is at x 8, A/B
    // at 130 and save at 252.
    m_resultPreNonButton =
        new Button(QRectF(QPointF((full.width() - w) / 2, kButtonTop), kButtonSize));
    m_resultPreSaveButton =
        new Button(QRectF(QPointF(full.width() - w - kButtonMargin, kButtonTop), kButtonSize));
    for (Button* button : {m_resultPreCancelButton.data(), m_resultPreNonButton.data(),
                           m_resultPreSaveButton.data()}) {
        m_resultPreBottomView->addSubview(button);
    }
    addSubview(m_resultPreBottomView);
}

void EffectPreviewView::loadImageResource() {
    m_previewBGImageView->setImage(
        PublicStyleManager::sharedPublicStyleManager().getStyledImageWithTypeWithType(
            QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    m_resultPreButtonBGImageView->setImage(styled(QStringLiteral("FacColorTemplate/fa_xlt_bg")));
    m_resultPreTopBGImageView->setImage(styled(QStringLiteral("FacColorTemplate/fa_slt_bg")));
    m_resultPreCancelButton->setImageForState(
        styled(QStringLiteral("FacColorTemplate/fa_ysxz_qx_btn")), ControlState::Normal);
    m_resultPreSaveButton->setImageForState(
        styled(QStringLiteral("FacColorTemplate/fa_ysxz_bc_btn")), ControlState::Normal);
    // Both A/B faces are kept so that showOriginal can swap them; face A is shown first.
    m_resultPreNonButtonImageA = styled(QStringLiteral("FacColorTemplate/fa_A_btn"));
    m_resultPreNonButtonImageB = styled(QStringLiteral("FacColorTemplate/fa_B_btn"));
    m_resultPreNonButton->setImageForState(m_resultPreNonButtonImageA, ControlState::Normal);
}

bool EffectPreviewView::isShowingOriginal() const {
    // The alpha is truncated, so any value under 1, as partway through a fade, reads as not
    // showing.
    return static_cast<int>(m_origionImageView->alpha()) == 1;
}

void EffectPreviewView::showOriginal(bool original, const QString& effectTitle) {
    ImageView* origin = m_origionImageView;
    View* bar = m_resultPreBottomView;
    // The shift is taken from the bar's current frame: a 50-point bar at y 430 goes to 480 when
    // the original shows and back to 430 when it hides.
    const qreal shift = original ? bar->frame().height() : -bar->frame().height();
    const QRectF barFrame = bar->frame().translated(0, shift);
    Animation::animate(kCompareSeconds, [origin, bar, barFrame, original] {
        origin->setAlpha(original ? 1 : 0);
        bar->setFrame(barFrame);
    });
    // The title and the button face change at once, outside the animation.
    if (original) {
        m_topTitleLable->setText(localizedString(QStringLiteral("FacColorTemplateOriginalImage")));
        m_resultPreNonButton->setImageForState(m_resultPreNonButtonImageB, ControlState::Normal);
    } else {
        m_topTitleLable->setText(effectTitle);
        m_resultPreNonButton->setImageForState(m_resultPreNonButtonImageA, ControlState::Normal);
    }
}

void EffectPreviewView::toggleBars() {
    View* top = m_resultPreTopView;
    View* bottom = m_resultPreBottomView;
    // Only the top bar's alpha decides; the bottom bar is simply set to the same value.
    const qreal alpha = top->alpha();
    if (alpha != 1.0 && alpha != 0.0) {
        return;
    }
    const qreal next = alpha == 1.0 ? 0.0 : 1.0;
    Animation::animate(kCompareSeconds, [top, bottom, next] {
        top->setAlpha(next);
        bottom->setAlpha(next);
    });
}
