// FacColorTemplateViewController: the colour templates, the editor's effect browser. The named
// effects of the catalogue's five categories show as pages of thumbnails (3 x 3 cells), each the
// effect on the photo's icon rendition. Tapping one renders it on the screen-size rendition and
// flies it up into a full preview with A/B compare, hide-the-bars, cancel and apply; apply runs
// the effect again on the working rendition.
//
// Thumbnail pages and the chosen effect's preview are made on workers and reach their views on
// the main thread as they are ready, so scrolling never waits; a page is rendered once. Results
// that arrive after the screen closed are dropped. An effect that yields no picture never reaches
// a thumbnail, the preview or the photo: its cell is dimmed and can no longer be chosen.
// Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <optional>

#include "factory/editor/FactorySubViewController.h"
#include "factory/effects/EffectCatalogue.h"
#include "factory/tools/EffectPreviewView.h"
#include "factory/tools/EffectThumbnailCell.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

class FacColorTemplateViewController : public FactorySubViewController,
                                       public platform::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kCategoryCount = EffectCatalogue::kCategoryCount;

    explicit FacColorTemplateViewController(QObject* parent = nullptr);

    // The effect named `effectName` on `image` (the effect dispatch): the input itself for a null
    // name or "Normal", nullopt when the effect gives no picture.
    [[nodiscard]] static std::optional<QImage> getResultImageInCurrentEffect(
        const QImage& image, const QString& effectName);

    // Actions.
    void buttomActions(platform::Button* sender);
    void effectaction(platform::Button* sender);
    void resultNonButtonAction();
    void resultSaveButtonAction();
    void resultPreCancelButtonAction();
    // A touch on the full preview (outside its bars).
    void touchesBeganOnPreview();
    void showPreviewImage();
    void hidePreviewImage();

    // ScrollViewDelegate.
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

    // Tool hooks.
    void saveCurrentImage() override;
    void viewWillDisappear(bool animated) override;

    // What the screen shows, for its tests.
    int curCategories() const { return m_curCategories; }
    int dealingCount() const { return m_dealingCount; }
    std::optional<QString> currentDoneEffect() const { return m_currentDoneEffect; }
    bool isPageLoaded(int category, int page) const;
    // How many thumbnail passes rendered pages (each page at most once).
    int renderedPageCount() const { return m_renderedPageCount; }
    platform::ScrollView* scrollView(int category) const;
    platform::PageControl* pageControl(int category) const;
    platform::Button* categoryButton(int category) const;
    platform::ActivityIndicatorView* currentAnimIndicator() const;
    // The cell of an effect: its button, thumbnail and name label (nullptr when not built).
    platform::Button* cellButton(int category, int page, int index) const;
    platform::ImageView* cellThumbnail(int category, int page, int index) const;
    platform::Label* cellLabel(int category, int page, int index) const;
    // The full preview and its parts.
    EffectPreviewView* resultPreviewImageView() const { return m_resultPreviewImageView; }
    platform::ImageView* previewImageView() const;
    platform::ImageView* origionImageView() const;
    platform::Label* topTitleLable() const;
    platform::Button* resultPreNonButton() const;
    platform::Button* resultPreSaveButton() const;
    platform::Button* resultPreCancelButton() const;

protected:
    void viewDidLoad() override;

private:
    struct Category {
        QList<EffectCatalogue::Page> pages;
        QPointer<platform::ActivityIndicatorView> animIndicator;
        QPointer<platform::ScrollView> scrollView;
        QPointer<platform::PageControl> pageControl;
        QPointer<platform::Button> button;
        QPointer<platform::Label> buttonLabel;
        QPointer<platform::View> panel;
        // Sized from the catalogue: one flag per page, set once its thumbnails were started.
        QList<bool> loadedPage;
        QList<QList<QPointer<EffectThumbnailCell>>> cells;
        bool pagesBuilt = false;
    };

    void loadImageView();
    void loadTemplatesDictionary();
    void loadImageResource();
    void buildCategoryViews();
    void buildPreviewViews();
    void loadPagesOnScrollView(int category);
    void showIndicatorCentredIn(platform::View* host);
    void schedulePass(int category, int page);
    void dealWithImageList(int category, int page);
    void refreshView(int category, int page, int index, const std::optional<QImage>& result);
    void passEnded();
    void dealWithCurSelectedImage();
    void curSelectedImageArrived(const QString& effect, const std::optional<QImage>& result);
    QRectF chosenCellFrame();
    EffectThumbnailCell* cellAt(int category, int page, int index) const;

    std::array<Category, kCategoryCount> m_categories;
    std::optional<QString> m_currentDoneEffect;
    QPointer<platform::Button> m_chosenButton;
    QPointer<EffectPreviewView> m_resultPreviewImageView;
    qreal m_startx = 0;
    int m_curCategories = 0;
    int m_dealingCount = 0;
    int m_renderedPageCount = 0;
    // Set when the screen leaves the editor: a preview finished after that is not shown.
    bool m_leaving = false;
};
