// Kept whole past 600 lines: one tool screen whose template strip and preview share one state.
#include "factory/tools/FacColorTemplateViewController.h"

#include <QTimer>

#include <cmath>
#include <memory>

#include "factory/editor/FacImageView.h"
#include "factory/effects/EffectDispatch.h"
#include "factory/tools/EffectPreviewView.h"
#include "factory/tools/EffectThumbnailCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

constexpr qreal kScreenWidth = 320;
constexpr qreal kTopBarBottom = 64;
// The category bar (the tool's bottom view): five buttons of 64 points with their labels.
constexpr qreal kCategoryBarHeight = 50;
// Five 64-point buttons fill the 320-point width exactly: 5 × 64 = 320.
constexpr qreal kCategoryButtonWidth = 64;
constexpr qreal kCategoryLabelTop = 34;
constexpr qreal kCategoryLabelHeight = 14;
constexpr qreal kCategoryLabelFontSize = 11;
constexpr qreal kPageControlHeight = 20;
// The scroll view ends 25 points above the panel's foot, and the 20-point dots fill the top of
// that gap.
constexpr qreal kPageControlAboveBottom = 25;
// Pages of thumbnail cells: inset 29 left and right, 8 top and bottom; cells 90 x 107 apart.
constexpr qreal kPageInsetX = 29;
constexpr qreal kPageInsetY = 8;
constexpr qreal kCellStepX = 90;
constexpr qreal kCellStepY = 107;
// Cell k sits in column k % 3 and row k / 3; for example, k = 4 lands at (90, 107) inside its
// page.
constexpr int kCellsPerRow = 3;
constexpr qreal kIndicatorSide = 36;
// The full preview's bars.
constexpr double kPreviewSeconds = 0.5;

struct CategoryArt {
    const char* labelKey;
    const char* art;
};
// Indexed by category number, which is also each button's tag; the disabled-state art is the name
// with "1" appended.
constexpr CategoryArt kCategoryArt[FacColorTemplateViewController::kCategoryCount] = {
    {"FacColorTemplate_CommonBtnLabel", "FacColorTemplate/fa_ysxz_pt_btn"},
    {"FacColorTemplate_VintageBtnLabel", "FacColorTemplate/fa_ysxz_fj_btn"},
    {"FacColorTemplate_ColorsBtnLabel", "FacColorTemplate/fa_ysxz_sc_btn"},
    {"FacColorTemplate_SymmetryBtnLabel", "FacColorTemplate/fa_ysxz_dc_btn"},
    {"FacColorTemplate_ArtBtnLabel", "FacColorTemplate/fa_ysxz_ys_btn"},
};

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

Label* makeLabel(const QRectF& frame, qreal fontSize) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setTextAlignment(TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    // Labels ignore touches so that taps fall through to the button beneath.
    label->setUserInteractionEnabled(false);
    return label;
}

}  // namespace

FacColorTemplateViewController::FacColorTemplateViewController(QObject* parent)
    : FactorySubViewController(parent) {}

std::optional<QImage> FacColorTemplateViewController::getResultImageInCurrentEffect(
    const QImage& image, const QString& effectName) {
    return EffectDispatch::getResultImageInCurrentEffect(image, effectName);
}

// --- Loading ---

void FacColorTemplateViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    // Apply and cancel live in the preview's bottom bar.
    setShowCompareButton(false);
    setShowResetButton(false);
    setShowSaveButton(false);
    // Zeroed before loadImageView, which adds one for the first page's pass if there is one.
    m_dealingCount = 0;
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("EffectsControllerTitle")));

    buildCategoryViews();
    buildPreviewViews();
    loadImageView();

    if (m_dealingCount > 0) {
        showIndicatorCentredIn(view());  // an empty catalogue has nothing to wait for
    }
    showBackground();
    // Zero matches category 0's panel sitting at x 0.
    m_startx = 0;
    // The preview is brought to the front while still at alpha 0, so it covers nothing until an
    // effect is shown.
    view()->bringSubviewToFront(m_resultPreviewImageView);
    m_resultPreviewImageView->origionImageView()->setImage(image() ? image()->previewImage()
                                                                   : QImage());
    // A disabled button marks the selected category; buttomActions enables all the others again.
    m_categories[0].button->setEnabled(false);
    // Runs last because it fills the buttons and the preview that were built above.
    loadImageResource();
}

void FacColorTemplateViewController::buildCategoryViews() {
    const qreal viewHeight = view()->bounds().height();
    // Each panel c starts at x = 320 × c, so only panel 0 is on screen. On a 460-high view the bar
    // starts at 410 and the panels are 346 tall.
    const qreal bottomY = viewHeight - kCategoryBarHeight;
    auto* bottom = new View(QRectF(0, bottomY, kScreenWidth, kCategoryBarHeight));
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    setBottomView(bottom);

    const qreal panelHeight = bottomY - kTopBarBottom;
    for (int c = 0; c < kCategoryCount; ++c) {
        Category& category = m_categories[static_cast<size_t>(c)];
        category.panel =
            new View(QRectF(kScreenWidth * c, kTopBarBottom, kScreenWidth, panelHeight));
        view()->addSubview(category.panel);
        const qreal scrollHeight = panelHeight - kPageControlAboveBottom;
        category.scrollView = new ScrollView(QRectF(0, 0, kScreenWidth, scrollHeight));
        category.scrollView->setPagingEnabled(true);
        category.scrollView->setShowsHorizontalScrollIndicator(false);
        category.scrollView->setShowsVerticalScrollIndicator(false);
        category.scrollView->setClipsToBounds(true);
        category.scrollView->setDelegate(this);
        category.panel->addSubview(category.scrollView);
        category.pageControl =
            new PageControl(QRectF(0, scrollHeight, kScreenWidth, kPageControlHeight));
        category.pageControl->setHidesForSinglePage(true);
        category.pageControl->setUserInteractionEnabled(false);
        category.panel->addSubview(category.pageControl);

        // There is one indicator per category; currentAnimIndicator picks it by m_curCategories.
        category.animIndicator = new ActivityIndicatorView(ActivityIndicatorViewStyle::White);
        category.animIndicator->setParent(this);  // moves between the screen and the cells
        category.animIndicator->setHidesWhenStopped(true);
        category.animIndicator->setHidden(true);

        category.button = new Button(
            QRectF(kCategoryButtonWidth * c, 0, kCategoryButtonWidth, kCategoryBarHeight));
        // buttomActions reads the tag back to know which category was pressed.
        category.button->setTag(c);
        Button* button = category.button;
        category.button->addTarget(
            this, [this, button] { buttomActions(button); }, ControlEvent::TouchUpInside);
        bottom->addSubview(category.button);
        category.buttonLabel = makeLabel(QRectF(kCategoryButtonWidth * c, kCategoryLabelTop,
                                                kCategoryButtonWidth, kCategoryLabelHeight),
                                         kCategoryLabelFontSize);
        bottom->addSubview(category.buttonLabel);
    }
    view()->addSubview(bottom);
}

void FacColorTemplateViewController::buildPreviewViews() {
    m_resultPreviewImageView = new EffectPreviewView(view()->bounds());
    m_resultPreviewImageView->setAlpha(0);
    EffectPreviewView* preview = m_resultPreviewImageView;
    preview->touchArea()->addTarget(
        this, [this] { touchesBeganOnPreview(); }, ControlEvent::TouchDown);
    preview->resultPreCancelButton()->addTarget(
        this, [this] { resultPreCancelButtonAction(); }, ControlEvent::TouchUpInside);
    preview->resultPreNonButton()->addTarget(
        this, [this] { resultNonButtonAction(); }, ControlEvent::TouchUpInside);
    preview->resultPreSaveButton()->addTarget(
        this, [this] { resultSaveButtonAction(); }, ControlEvent::TouchUpInside);
    view()->addSubview(preview);
    // Shown, the preview holds the keys; Escape is its cancel.
    CoveringView::hold(preview, [this] { resultPreCancelButtonAction(); });
    // The key hold is registered but kept off until showPreviewImage turns it on.
    CoveringView::setHolding(preview, false);
}

void FacColorTemplateViewController::loadImageView() {
    // loadedPage is all false at this point, so the test below fails only on an empty catalogue,
    // which builds no pages and starts no pass.
    loadTemplatesDictionary();
    m_curCategories = 0;
    Category& common = m_categories[0];
    if (common.loadedPage.isEmpty() || !common.loadedPage[0]) {
        loadPagesOnScrollView(0);
        if (!common.pages.isEmpty()) {
            // This pass is counted so that viewDidLoad shows the indicator; unlike schedulePass,
            // it starts at once.
            ++m_dealingCount;
            dealWithImageList(0, 0);
        }
    }
}

void FacColorTemplateViewController::loadTemplatesDictionary() {
    const EffectCatalogue catalogue = EffectCatalogue::loadFromPackage();
    // The dots' top, in screen terms: the bar's top less 25 points.
    const qreal pageControlY = bottomView()->frame().y() - kPageControlAboveBottom;
    for (int c = 0; c < kCategoryCount; ++c) {
        Category& category = m_categories[static_cast<size_t>(c)];
        category.pages = catalogue.pages(c);
        // One flag per page; a flag turns true when its page's thumbnail pass starts.
        category.loadedPage = QList<bool>(category.pages.size(), false);
        category.pageControl->setNumberOfPages(static_cast<int>(category.pages.size()));
        // The dots' top lies 25 points above the category bar, in screen terms.
        const QRectF frame = category.pageControl->frame();
        // Converted into the panel's coordinates. With the bar at 410 and the panel at 64, y = 410
        // − 25 − 64 = 321, which equals the 346 − 25 scroll height.
        const qreal y = category.panel->convertPointFromView(QPointF(0, pageControlY), view()).y();
        category.pageControl->setFrame(QRectF(frame.x(), y, frame.width(), frame.height()));
    }
}

void FacColorTemplateViewController::loadImageResource() {
    m_resultPreviewImageView->loadImageResource();
    for (int c = 0; c < kCategoryCount; ++c) {
        Category& category = m_categories[static_cast<size_t>(c)];
        const QString art = QString::fromLatin1(kCategoryArt[c].art);
        category.button->setImageForState(styled(art), ControlState::Normal);
        category.button->setImageForState(styled(art + QLatin1Char('1')), ControlState::Disabled);
        // Without dimming, a disabled button shows its own "1" art.
        category.button->setAdjustsImageWhenDisabled(false);
        category.buttonLabel->setText(
            localizedString(QString::fromLatin1(kCategoryArt[c].labelKey)));
    }
}

void FacColorTemplateViewController::loadPagesOnScrollView(int c) {
    Category& category = m_categories[static_cast<size_t>(c)];
    // A category's pages are built once; later calls return at once.
    if (category.pagesBuilt) {
        return;
    }
    category.pagesBuilt = true;
    ScrollView* scroll = category.scrollView;
    const qreal w = scroll->bounds().width();
    const qreal h = scroll->bounds().height();
    const QImage cellArt = styled(QStringLiteral("FacColorTemplate/fa_ysxz_xc"));
    for (int p = 0; p < category.pages.size(); ++p) {
        // Page p lies at x = p × w + 29 and is w − 58 wide; with w = 320, page 1 starts at 349 and
        // is 262 wide.
        auto* page = new View(
            QRectF(p * w + kPageInsetX, kPageInsetY, w - 2 * kPageInsetX, h - 2 * kPageInsetY));
        QList<QPointer<EffectThumbnailCell>> cells;
        const EffectCatalogue::Page& names = category.pages[p];
        for (int k = 0; k < names.size(); ++k) {
            const QPointF origin(kCellStepX * (k % kCellsPerRow), kCellStepY * (k / kCellsPerRow));
            // effectaction recovers k from the button's tag minus kButtonTagBase.
            auto* cell = new EffectThumbnailCell(names[k], k, origin, cellArt);
            Button* button = cell->button();
            button->addTarget(
                this, [this, button] { effectaction(button); }, ControlEvent::TouchUpInside);
            page->addSubview(cell);
            cells.append(cell);
        }
        scroll->addSubview(page);
        category.cells.append(cells);
    }
    // A content width of pages × w lets paging step exactly one page per w.
    scroll->setContentSize(QSizeF(w * category.pages.size(), h));
}

// --- Thumbnail passes ---

void FacColorTemplateViewController::showIndicatorCentredIn(View* host) {
    ActivityIndicatorView* indicator = currentAnimIndicator();
    if (!indicator || !host) {
        return;
    }
    const QRectF bounds = host->bounds();
    indicator->setFrame(QRectF(bounds.center().x() - kIndicatorSide / 2,
                               bounds.center().y() - kIndicatorSide / 2, kIndicatorSide,
                               kIndicatorSide));
    // addSubview moves the one indicator into whichever host is passed, either the screen or a
    // cell.
    host->addSubview(indicator);
    indicator->setHidden(false);
    indicator->startAnimating();
}

void FacColorTemplateViewController::schedulePass(int c, int page) {
    // Counted now, not when the timer fires, so buttomActions refuses at once.
    ++m_dealingCount;
    const QPointer<FacColorTemplateViewController> self(this);
    // The zero-delay hop lets the indicator shown just before it draw before the pass starts.
    QTimer::singleShot(0, this, [self, c, page] {
        if (self) {
            self->dealWithImageList(c, page);
        }
    });
}

void FacColorTemplateViewController::dealWithImageList(int c, int page) {
    Category& category = m_categories[static_cast<size_t>(c)];
    // Out-of-range or already loaded pages start nothing, but still call passEnded to balance the
    // caller's increment.
    if (page < 0 || page >= category.loadedPage.size() || category.loadedPage[page]) {
        passEnded();
        return;
    }
    // Marked before the worker runs, so scrolling back to the page cannot start a second pass for
    // it.
    category.loadedPage[page] = true;
    ++m_renderedPageCount;
    const QStringList names = category.pages[page];
    // Thumbnails come from the icon rendition; the chosen effect is rendered from the preview
    // rendition.
    const QImage icon = image() ? image()->iconImage() : QImage();
    // Each thumbnail goes to the main thread as soon as it is made; the screen may be gone by
    // then, so the delivery holds only a guarded pointer to it. The worker shares that pointer
    // (the shared_ptr is safe to copy on any thread) and never reads it: only the main thread does.
    const auto self = std::make_shared<const QPointer<FacColorTemplateViewController>>(this);
    Worker::start(
        this,
        [self, names, icon, c, page](WorkerToken& token) {
            // Cancellation is checked between effects, so a cancelled pass stops after the effect
            // it is running.
            for (int k = 0; k < names.size() && !token.isCancelled(); ++k) {
                std::optional<QImage> result = getResultImageInCurrentEffect(icon, names[k]);
                runOnMainThread(nullptr, [self, c, page, k, result = std::move(result)] {
                    if (FacColorTemplateViewController* screen = *self) {
                        screen->refreshView(c, page, k, result);
                    }
                });
            }
        },
        [this] { passEnded(); });
}

void FacColorTemplateViewController::refreshView(int c, int page, int index,
                                                 const std::optional<QImage>& result) {
    EffectThumbnailCell* cell = cellAt(c, page, index);
    if (!cell) {
        return;
    }
    // A missing result and a null image both mark the cell unavailable.
    if (result && !result->isNull()) {
        cell->setThumbnail(*result);
    } else {
        cell->markUnavailable();  // no picture: it stays out of the preview and the photo
    }
}

void FacColorTemplateViewController::passEnded() {
    --m_dealingCount;
    // Clamped at zero so an extra call cannot go negative; the indicator hides only when the last
    // pass ends.
    if (m_dealingCount <= 0) {
        m_dealingCount = 0;
        if (ActivityIndicatorView* indicator = currentAnimIndicator()) {
            indicator->stopAnimating();
            indicator->setHidden(true);
        }
    }
}

void FacColorTemplateViewController::scrollViewDidScroll(ScrollView* scrollView) {
    Category& category = m_categories[static_cast<size_t>(m_curCategories)];
    // Only the current category's scroll view drives page loading.
    if (scrollView != category.scrollView) {
        return;
    }
    const qreal w = scrollView->bounds().width();
    if (w <= 0) {
        return;
    }
    // Rounds to the nearest page. With w = 320, an offset of 500 gives floor(180 / 320) + 1 = 1,
    // and an offset of 100 gives floor(−60 / 320) + 1 = 0.
    const int page =
        static_cast<int>(std::floor((scrollView->contentOffset().x() - w / 2) / w)) + 1;
    // A pass starts only when the page changes to an unloaded page inside the range.
    if (page != category.pageControl->currentPage() && page >= 0 &&
        page < category.loadedPage.size() && !category.loadedPage[page]) {
        showIndicatorCentredIn(view());
        schedulePass(m_curCategories, page);
    }
    category.pageControl->setCurrentPage(page);
}

void FacColorTemplateViewController::buttomActions(Button* sender) {
    // Refused while thumbnails are being made, so no category's pages are built twice.
    if (m_dealingCount > 0 || !sender) {
        return;
    }
    const int c = sender->tag();
    if (c < 0 || c >= kCategoryCount) {
        return;
    }
    for (Category& category : m_categories) {
        category.button->setEnabled(true);
    }
    sender->setEnabled(false);
    // For c = 2, m_startx is −640 and panel i moves to −640 + 320i, which puts panel 2 at x 0.
    m_startx = -kScreenWidth * c;
    m_curCategories = c;
    // The panels are copied out so the animation does not capture this.
    std::array<View*, kCategoryCount> panels{};
    for (int i = 0; i < kCategoryCount; ++i) {
        panels[static_cast<size_t>(i)] = m_categories[static_cast<size_t>(i)].panel;
    }
    const qreal startx = m_startx;
    Animation::animate(0.2, [panels, startx] {
        for (int i = 0; i < kCategoryCount; ++i) {
            View* panel = panels[static_cast<size_t>(i)];
            const QRectF frame = panel->frame();
            panel->setFrame(
                QRectF(startx + kScreenWidth * i, frame.y(), frame.width(), frame.height()));
        }
    });
    Category& category = m_categories[static_cast<size_t>(c)];
    // The first visit to a category builds its pages and renders page 0; later visits find page 0
    // loaded, and empty categories start nothing.
    if (!category.loadedPage.isEmpty() && !category.loadedPage[0]) {
        loadPagesOnScrollView(c);
        showIndicatorCentredIn(view());
        schedulePass(c, 0);
    }
}

// --- Choosing and previewing ---

void FacColorTemplateViewController::effectaction(Button* sender) {
    if (!sender) {
        return;
    }
    const Category& category = m_categories[static_cast<size_t>(m_curCategories)];
    const int page = category.pageControl->currentPage();
    const int index = sender->tag() - EffectThumbnailCell::kButtonTagBase;
    // The page comes from the dots and the index from the tag; a pair outside the catalogue is
    // ignored.
    if (page < 0 || page >= category.pages.size() || index < 0 ||
        index >= category.pages[page].size()) {
        return;
    }
    const QString name = category.pages[page][index];
    // Remembered so the preview can grow from this cell and shrink back to it.
    m_chosenButton = sender;
    if (m_currentDoneEffect == name) {
        showPreviewImage();  // the preview still holds that result
        return;
    }
    m_currentDoneEffect = name;
    if (View* cell = sender->superview()) {
        showIndicatorCentredIn(cell);
    }
    // The whole screen stops taking touches until curSelectedImageArrived turns them back on, so
    // no second choice starts while this one renders.
    view()->setUserInteractionEnabled(false);
    dealWithCurSelectedImage();
}

void FacColorTemplateViewController::dealWithCurSelectedImage() {
    // With no effect chosen, the worker gets an empty name.
    const QString effect = m_currentDoneEffect.value_or(QString());
    const QImage preview = image() ? image()->previewImage() : QImage();
    // The shared slot carries the worker's result over to the finish callback.
    auto result = std::make_shared<std::optional<QImage>>();
    Worker::start(
        this,
        [preview, effect, result](WorkerToken&) {
            *result = getResultImageInCurrentEffect(preview, effect);
        },
        [this, effect, result] { curSelectedImageArrived(effect, *result); });
}

void FacColorTemplateViewController::curSelectedImageArrived(const QString& effect,
                                                             const std::optional<QImage>& result) {
    // m_leaving is set by viewWillDisappear once this screen is off the navigation stack.
    if (m_leaving) {
        return;  // back already dropped the choice; showing it would mark the photo changed
    }
    if (ActivityIndicatorView* indicator = currentAnimIndicator()) {
        indicator->stopAnimating();
        indicator->setHidden(true);
    }
    view()->setUserInteractionEnabled(true);
    if (!result || result->isNull()) {
        platform::log(QStringLiteral("The effect %1 gave no picture").arg(effect));
        // Forgetting the name lets a later tap on the same cell try the effect again rather than
        // showing a stale preview.
        m_currentDoneEffect.reset();
        if (auto* cell = m_chosenButton
                             ? qobject_cast<EffectThumbnailCell*>(m_chosenButton->superview())
                             : nullptr) {
            cell->markUnavailable();
        }
        return;
    }
    m_resultPreviewImageView->previewImageView()->setImage(*result);
    showPreviewImage();
}

QRectF FacColorTemplateViewController::chosenCellFrame() {
    View* cell = m_chosenButton ? m_chosenButton->superview() : nullptr;
    // The chosen cell's frame in screen terms, or an empty rect when there is no cell.
    return cell ? cell->convertRectToView(cell->bounds(), view()) : QRectF();
}

void FacColorTemplateViewController::showPreviewImage() {
    EffectPreviewView* container = m_resultPreviewImageView;
    ImageView* preview = container->previewImageView();
    container->topTitleLable()->setText(m_currentDoneEffect.value_or(QString()));
    // The preview starts at the cell's frame and grows to the container's frame over 0.5 seconds
    // while the container fades in. Hiding the original lets the result show.
    preview->setFrame(chosenCellFrame());
    preview->setAlpha(1);
    container->origionImageView()->setAlpha(0);
    CoveringView::setHolding(container, true);
    const QRectF full = container->frame();
    Animation::animate(kPreviewSeconds, [container, preview, full] {
        container->setAlpha(1);
        preview->setFrame(full);
    });
    if (image()) {
        // Showing a result counts as a change; hidePreviewImage clears it again.
        image()->setImageHaveChanged(true);
    }
}

void FacColorTemplateViewController::hidePreviewImage() {
    EffectPreviewView* container = m_resultPreviewImageView;
    ImageView* preview = container->previewImageView();
    const QRectF cellFrame = chosenCellFrame();
    CoveringView::setHolding(container, false);
    Animation::animate(kPreviewSeconds, [container, preview, cellFrame] {
        preview->setFrame(cellFrame);
        container->setAlpha(0);
    });
    if (image()) {
        image()->setImageHaveChanged(false);
    }
}

void FacColorTemplateViewController::resultNonButtonAction() {
    // The alpha is cut to an int, so 1 gives |0| = 0 and passes false, while 0 gives |−1| = 1 and
    // passes true.
    const int a = static_cast<int>(m_resultPreviewImageView->origionImageView()->alpha());
    m_resultPreviewImageView->showOriginal(std::abs(a - 1) == 1,
                                           m_currentDoneEffect.value_or(QString()));
}

void FacColorTemplateViewController::touchesBeganOnPreview() {
    // A touch while the original shows goes back to the result; otherwise it shows or hides the
    // bars.
    if (m_resultPreviewImageView->isShowingOriginal()) {
        m_resultPreviewImageView->showOriginal(false, m_currentDoneEffect.value_or(QString()));
    } else {
        m_resultPreviewImageView->toggleBars();
    }
}

void FacColorTemplateViewController::resultSaveButtonAction() {
    applyButtonAction();
}

void FacColorTemplateViewController::resultPreCancelButtonAction() {
    hidePreviewImage();
}

void FacColorTemplateViewController::viewWillDisappear(bool animated) {
    FactorySubViewController::viewWillDisappear(animated);
    const NavigationController* navigation = navigationController();
    // Marks leaving only when the screen was popped, not when another screen was pushed above it.
    if (!navigation || !navigation->viewControllers().contains(this)) {
        m_leaving = true;
    }
}

void FacColorTemplateViewController::saveCurrentImage() {
    if (!image()) {
        return;
    }
    // The effect is rendered again on the working rendition, because the preview result was made
    // from the smaller preview rendition.
    const std::optional<QImage> result = getResultImageInCurrentEffect(
        image()->modifyImage(), m_currentDoneEffect.value_or(QString()));
    if (!result || result->isNull()) {
        // An effect without a picture never replaces the photo.
        platform::log(QStringLiteral("Image did not Saved"));
        return;
    }
    image()->setModifyImage(*result);
}

// --- Lookups ---

bool FacColorTemplateViewController::isPageLoaded(int c, int page) const {
    // This lookup and the others below give false or null for a category, page or index out of
    // range.
    if (c < 0 || c >= kCategoryCount) {
        return false;
    }
    const QList<bool>& loaded = m_categories[static_cast<size_t>(c)].loadedPage;
    return page >= 0 && page < loaded.size() && loaded[page];
}

ScrollView* FacColorTemplateViewController::scrollView(int c) const {
    return c >= 0 && c < kCategoryCount ? m_categories[static_cast<size_t>(c)].scrollView.data()
                                        : nullptr;
}

PageControl* FacColorTemplateViewController::pageControl(int c) const {
    return c >= 0 && c < kCategoryCount ? m_categories[static_cast<size_t>(c)].pageControl.data()
                                        : nullptr;
}

Button* FacColorTemplateViewController::categoryButton(int c) const {
    return c >= 0 && c < kCategoryCount ? m_categories[static_cast<size_t>(c)].button.data()
                                        : nullptr;
}

ActivityIndicatorView* FacColorTemplateViewController::currentAnimIndicator() const {
    // There is no range check here; m_curCategories is only ever set to 0 or to a category checked
    // in buttomActions.
    return m_categories[static_cast<size_t>(m_curCategories)].animIndicator;
}

EffectThumbnailCell* FacColorTemplateViewController::cellAt(int c, int page, int index) const {
    if (c < 0 || c >= kCategoryCount) {
        return nullptr;
    }
    const Category& category = m_categories[static_cast<size_t>(c)];
    if (page < 0 || page >= category.cells.size() || index < 0 ||
        index >= category.cells[page].size()) {
        return nullptr;
    }
    // The guarded pointer gives null if the cell has been deleted.
    return category.cells[page][index];
}

Button* FacColorTemplateViewController::cellButton(int c, int page, int index) const {
    EffectThumbnailCell* cell = cellAt(c, page, index);
    return cell ? cell->button() : nullptr;
}

ImageView* FacColorTemplateViewController::cellThumbnail(int c, int page, int index) const {
    EffectThumbnailCell* cell = cellAt(c, page, index);
    return cell ? cell->thumbnailView() : nullptr;
}

Label* FacColorTemplateViewController::cellLabel(int c, int page, int index) const {
    EffectThumbnailCell* cell = cellAt(c, page, index);
    return cell ? cell->nameLabel() : nullptr;
}

ImageView* FacColorTemplateViewController::previewImageView() const {
    return m_resultPreviewImageView->previewImageView();
}

ImageView* FacColorTemplateViewController::origionImageView() const {
    return m_resultPreviewImageView->origionImageView();
}

Label* FacColorTemplateViewController::topTitleLable() const {
    return m_resultPreviewImageView->topTitleLable();
}

Button* FacColorTemplateViewController::resultPreNonButton() const {
    return m_resultPreviewImageView->resultPreNonButton();
}

Button* FacColorTemplateViewController::resultPreSaveButton() const {
    return m_resultPreviewImageView->resultPreSaveButton();
}

Button* FacColorTemplateViewController::resultPreCancelButton() const {
    return m_resultPreviewImageView->resultPreCancelButton();
}
