// EffectPreviewView: the colour templates' full preview. Over a background, the chosen effect's
// picture (which the screen flies up from its thumbnail cell) and, above it for A/B, the unedited
// picture; a clear touch area over both; a top bar with the title and a bottom bar with cancel,
// A/B and apply. It shows and hides the unedited picture and its bars; what the buttons do is the
// screen's. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class EffectPreviewView : public platform::View {
    Q_OBJECT
public:
    static constexpr double kCompareSeconds = 0.3;

    explicit EffectPreviewView(const QRectF& frame, QObject* parent = nullptr);

    // The theme art of the bars and buttons.
    void loadImageResource();

    // In an animation of kCompareSeconds: the unedited picture shows (the bottom bar moves down
    // out of the way, the title reads "original", the A/B button shows face B) or hides again
    // (bar back up, `effectTitle`, face A).
    void showOriginal(bool original, const QString& effectTitle);
    bool isShowingOriginal() const;
    // Both bars fade out from alpha 1 or in from alpha 0; at any other alpha nothing happens.
    void toggleBars();

    platform::ImageView* previewBGImageView() const { return m_previewBGImageView; }
    platform::ImageView* previewImageView() const { return m_previewImageView; }
    platform::ImageView* origionImageView() const { return m_origionImageView; }
    platform::Button* touchArea() const { return m_touchArea; }
    platform::View* resultPreTopView() const { return m_resultPreTopView; }
    platform::Label* topTitleLable() const { return m_topTitleLable; }
    platform::View* resultPreBottomView() const { return m_resultPreBottomView; }
    platform::Button* resultPreNonButton() const { return m_resultPreNonButton; }
    platform::Button* resultPreSaveButton() const { return m_resultPreSaveButton; }
    platform::Button* resultPreCancelButton() const { return m_resultPreCancelButton; }

private:
    QPointer<platform::ImageView> m_previewBGImageView;
    QPointer<platform::ImageView> m_previewImageView;
    QPointer<platform::ImageView> m_origionImageView;
    QPointer<platform::Button> m_touchArea;
    QPointer<platform::View> m_resultPreTopView;
    QPointer<platform::ImageView> m_resultPreTopBGImageView;
    QPointer<platform::Label> m_topTitleLable;
    QPointer<platform::View> m_resultPreBottomView;
    QPointer<platform::ImageView> m_resultPreButtonBGImageView;
    QPointer<platform::Button> m_resultPreNonButton;
    QPointer<platform::Button> m_resultPreSaveButton;
    QPointer<platform::Button> m_resultPreCancelButton;
    QImage m_resultPreNonButtonImageA;
    QImage m_resultPreNonButtonImageB;
};
