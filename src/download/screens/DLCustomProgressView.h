// DLCustomProgressView: the picture-based progress bar of the resource grid. An 11-point track
// picture ("jdtx") fills the view's width; over it, a 6-point bar picture ("l_jdtx") grows over an
// 80-point track, centred in the view when `autoCenter` (the default). Both pictures stretch with a
// left cap of 3 points. Main thread only.
#pragma once

#include <QImage>

#include "platform/ui/ImageLoader.h"
#include "platform/ui/View.h"

class DLCustomProgressView : public platform::View {
    Q_OBJECT
public:
    static constexpr qreal kTotalProgressWidth = 80;
    static constexpr qreal kForegroundBarHeight = 6;
    static constexpr qreal kBackgroundBarHeight = 11;

    explicit DLCustomProgressView(const QRectF& frame = {}, QObject* parent = nullptr);

    bool autoCenter() const { return m_autoCenter; }
    void setAutoCenter(bool autoCenter);
    float progress() const { return m_progress; }
    // Stores the value (kept within 0 to 1) and lays the bar out again.
    void setProgress(float progress);
    qreal totalProgressWidth() const { return m_totalProgressWidth; }
    qreal foregroundBarHeight() const { return m_foregroundBarHeight; }
    qreal backgroundBarHeight() const { return m_backgroundBarHeight; }
    platform::View* backgroundImageView() const { return m_backgroundImageView; }
    platform::View* foregroundImageView() const { return m_foregroundImageView; }
    QImage backgroundImage() const { return m_backgroundImage.image; }
    QImage foregroundImage() const { return m_foregroundImage.image; }

    void layoutSubviews() override;

private:
    bool m_autoCenter = true;
    float m_progress = 0;
    qreal m_totalProgressWidth = kTotalProgressWidth;
    qreal m_foregroundBarHeight = kForegroundBarHeight;
    qreal m_backgroundBarHeight = kBackgroundBarHeight;
    platform::StretchableImage m_backgroundImage;
    platform::StretchableImage m_foregroundImage;
    platform::View* m_backgroundImageView;
    platform::View* m_foregroundImageView;
};
