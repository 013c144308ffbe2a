// FacScenePageSource: the scene tool's pages. It holds the scenes of one category and draws a page
// per scene (the scene picture over a grey window placeholder) plus a last page that opens the
// download dialog. Views of page n are found by tags: page n + 500, scene picture n + 400, window
// placeholder n + 300, flattened photo n + 10000. A scene whose picture cannot be read is reported
// once its page is drawn, after that pass. Main thread only.
#pragma once

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

#include "factory/scene/FacSceneCatalogue.h"
#include "platform/ui/PageScrollViewDataSource.h"

namespace platform {
class ImageView;
class PgvScrollView;
}  // namespace platform

class FacScenePageSource : public QObject, public platform::PageScrollViewDataSource {
public:
    static constexpr int kPageTag = 500;
    static constexpr int kSceneTag = 400;
    static constexpr int kPlaceholderTag = 300;
    static constexpr int kFlattenedTag = 10000;

    // The views of page n while the page view holds it; nullptr for each part not there.
    struct PageParts {
        platform::View* page = nullptr;
        platform::ImageView* scene = nullptr;
        platform::ImageView* placeholder = nullptr;
        platform::ImageView* flattened = nullptr;
    };

    explicit FacScenePageSource(QObject* parent = nullptr);

    // The grey placeholder's art over each scene's window.
    void setPlaceholderArt(const QImage& art) { m_placeholderArt = art; }
    void setScenes(FacSceneCatalogue::SceneList scenes) { m_scenes = std::move(scenes); }
    const FacSceneCatalogue::SceneList& scenes() const { return m_scenes; }
    int sceneCount() const { return int(m_scenes.size()); }
    // The scene at a page index, or nullptr past the scenes.
    std::shared_ptr<FacSceneImageDO> sceneAt(int index) const;
    // Takes the scene out of the list; false when it was not in it.
    bool removeScene(const std::shared_ptr<FacSceneImageDO>& scene);
    // Called (on a later pass of the event loop) with a scene whose picture cannot be read.
    void setUnreadableSceneHandler(std::function<void(std::shared_ptr<FacSceneImageDO>)> handler) {
        m_unreadable = std::move(handler);
    }

    static PageParts pageParts(platform::PgvScrollView* pages, int index);

    int numberOfPagesInPageScrollView(platform::PageScrollView* pageView) override;
    platform::View* pageScrollViewViewForPageAtIndex(platform::PageScrollView* pageView,
                                                     int index) override;
    std::optional<QSizeF> pageScrollViewSizeForPageAtIndex(platform::PageScrollView* pageView,
                                                           int index) override;

private:
    void fillScenePage(platform::View* page, int index,
                       const std::shared_ptr<FacSceneImageDO>& scene);
    static void fillDownloadPage(platform::View* page);

    FacSceneCatalogue::SceneList m_scenes;
    QImage m_placeholderArt;
    std::function<void(std::shared_ptr<FacSceneImageDO>)> m_unreadable;
};
