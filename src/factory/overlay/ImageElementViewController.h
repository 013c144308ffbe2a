// ImageElementViewController: the screen of the picture overlay tools (blush, wig and the eye
// make-up tools). A strip of element pictures — the tool's built-in ones, then the packs of its
// resource type downloaded through the pack screens — sits on a panel that slides up above the
// bottom bar; its first cell opens the download dialog. A tapped picture becomes an overlay on the
// photo in the sticker layer (ImageElementMngView), where it is moved, stretched, turned, faded
// and deleted. Two mode buttons switch between panning the photo and editing overlays; the
// disabled one marks the current mode.
//
// The photo counts as changed exactly while the layer holds an overlay. Apply flattens photo and
// overlays at the working rendition's own pixel size; compare shows them flattened at a size
// that fits 320 x 380.
//
// A concrete tool passes its Config (resource type, title, built-in pictures, button art and
// caption); the hooks read it and may be overridden. Main thread only.
#pragma once

#include <QPointer>
#include <QStringList>

#include "download/face/RpkResourceBatchControllerDelegate.h"
#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/overlay/ImageElementMngView.h"
#include "factory/overlay/TrkScrollView.h"
#include "factory/overlay/TrkScrollViewDataSource.h"
#include "platform/ui/Animation.h"

class TrkTableCellButton;

class ImageElementViewController : public FactorySubViewController,
                                   public TapDetectingViewDelegate,
                                   public TrkScrollViewDataSource,
                                   public TrkScrollViewDelegate,
                                   public RpkResourceBatchControllerDelegate {
    Q_OBJECT
public:
    struct Config {
        QString resType;
        QString titleKey;
        // Package path of built-in picture i (1-based), with "%1" for i; with `paired`, "%2" is
        // the picture (1 or 2) of set i and both pictures of a set are listed together.
        QString pictureFormat;
        bool paired = false;
        // Theme art of the element button; its disabled look is the name with "1" appended.
        QString elementButtonArt;
        QString captionKey;
    };

    static constexpr int kBuiltInSets = 3;
    static constexpr QSizeF kCellSize{88, 72};
    static constexpr double kOpeningZoomSeconds = 0.8;
    static constexpr double kPanelRiseSeconds = 0.6;
    static constexpr double kPanelSlideSeconds = 0.2;
    static constexpr double kResetSeconds = 0.3;
    // Compare shows the result fitted into this box.
    static constexpr qreal kCompareMaxWidth = 320;
    static constexpr qreal kCompareMaxHeight = 380;

    explicit ImageElementViewController(Config config, QObject* parent = nullptr);
    ~ImageElementViewController() override;

    // Hooks.
    virtual QString getResType() const { return m_config.resType; }
    // Builds elementsPathArray: the built-in pictures, then the downloaded ones.
    virtual void loadElementsResource();
    virtual void loadUI();
    virtual void loadImageResource();

    void zoomViewDidStoped();
    void selectionBackgroundDidUp();
    void buttonsAction(platform::Button* sender);
    void elementButtonsAction(TrkTableCellButton* button);
    void downloadImages();
    void loadElementsResourceInBack();
    // Appends the downloaded pictures of the tool's type; entries whose files are gone leave the
    // index.
    void addDownloadedResources();
    // The bottom bar moved: the layer's panel and, in element mode, the element panel follow.
    void resetCurrentImgViewWithAdFrame();

    // RpkResourceBatchControllerDelegate
    void resourceBatchControllerDidDismiss() override;
    // TrkScrollViewDataSource / TrkScrollViewDelegate
    int numberOfscrollView(TrkScrollView* strip) override;
    platform::View* viewForSrollViewAtIndex(TrkScrollView* strip, int index) override;
    QSizeF sizeForCellOfScrollView(TrkScrollView* strip) override;
    void scrollViewDidSelectCellAtIndex(TrkScrollView* strip, int index) override;
    // TapDetectingViewDelegate
    void tapDetectingViewGotImageChanged(TapDetectingView* view, const QPointF& point) override;

    // FactorySubViewController
    void saveCurrentImage() override;
    QImage getImageToCompare() override;
    void resetCurrentImageView() override;
    void viewDidAppear(bool animated) override;

    ImageElementMngView* tapView() const { return m_tapView; }
    platform::View* selectionBackground() const { return m_selectionBackground; }
    TrkScrollView* selectionBoard() const { return m_selectionBoard; }
    platform::Button* zoomButton() const { return m_zoomButton; }
    platform::Button* showElementsButton() const { return m_showElementsButton; }
    platform::ImageView* showElementsBGImageView() const { return m_showElementsBGImageView; }
    platform::Label* zoomBtnLabel() const { return m_zoomBtnLabel; }
    platform::Label* sizeBtnLabel() const { return m_sizeBtnLabel; }
    const QStringList& elementsPathArray() const { return m_elementsPathArray; }
    void setElementsPathArray(const QStringList& paths) { m_elementsPathArray = paths; }
    int totalCount() const { return m_totalCount; }
    const Config& config() const { return m_config; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    // Whether element mode is on (the element button is the disabled one).
    bool inElementMode() const;
    // The element panel above the bottom bar (up) or behind it, animated over `seconds`.
    void moveSelectionBackground(bool up, double seconds,
                                 platform::Animation::Completion done = {});
    // The photo view's start frame doubled about its centre.
    QRectF zoomedStartFrame() const;
    // Runs the opening zoom of the photo view to `frame`; zoomViewDidStoped at its end.
    void zoomPhotoTo(const QRectF& frame);
    static void dismissLoading();

private:
    Config m_config;
    QPointer<ImageElementMngView> m_tapView;
    QPointer<platform::View> m_selectionBackground;
    QPointer<TrkScrollView> m_selectionBoard;
    QPointer<platform::Button> m_zoomButton;
    QPointer<platform::Button> m_showElementsButton;
    QPointer<platform::ImageView> m_showElementsBGImageView;
    int m_totalCount = kBuiltInSets;
    bool m_needZoom = true;
    QPointer<platform::Label> m_zoomBtnLabel;
    QPointer<platform::Label> m_sizeBtnLabel;
    QStringList m_elementsPathArray;
};
