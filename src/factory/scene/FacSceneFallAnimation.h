// FacSceneFallAnimation: how the scene tool shows a freshly loaded category. A snapshot of the old
// pages falls out below while the page view drops in from above, then the page view bounces a few
// times, each bounce a quarter of the last, until it comes to rest where it started. A newer load
// takes the page view over from a bounce still running. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

namespace platform {
class PgvScrollView;
class View;
}  // namespace platform

class FacSceneFallAnimation : public QObject {
public:
    static constexpr int kOldPagesTag = 2000;

    explicit FacSceneFallAnimation(QObject* parent = nullptr);

    // Starts the fall of `pages` inside `chooseView`; `content` (the open scene's photo layer, may
    // be null) is hidden once the old pages are snapshotted.
    void play(platform::View* chooseView, platform::PgvScrollView* pages, platform::View* content);
    // The end of a fall or bounce: starts the next bounce, or stops once they are too small.
    void stop();

private:
    QPointer<platform::View> m_chooseView;
    QPointer<platform::PgvScrollView> m_pages;
    float m_offsetHeight = 0;
};
