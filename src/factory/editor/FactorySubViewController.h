// FactorySubViewController: the base of every tool screen of the photo editor. The editor makes a
// tool by class name, hands it the edited photo and the undo history (FacPhotoDelegate) and
// pushes it. The base gives each tool the photo view (FacImageView), the top bar (back, hint,
// compare, reset, apply), the reset question, the compare screen and the apply sequence that
// turns the tool's result into a new undo step; a tool adds its own panel and overrides hooks.
//
// A tool changes only a display of the photo while it is open and renders its result once, in
// saveCurrentImage, when the user applies. Apply: the overlay shows, then (after one zero-second
// timer, so the overlay is drawn) the result becomes the working rendition, the undo history
// gets a step, the changed mark is cleared, the photo record's dates are updated (not while
// serving another application) and the tool pops. When the step cannot be written the photo is
// put back as it was, an alert says so and the tool stays open: nothing reports success.
//
// A tool's viewDidLoad calls the base's first, then adds getTopBarView() and currentImageView()
// to its view and sets its title with setTitleStr. Main thread only.
#pragma once

#include <QImage>
#include <QLatin1String>
#include <QPointer>

#include <memory>

#include "factory/editor/FacImageView.h"
#include "factory/editor/FacPhotoDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class AlbumFolderDO;
class COImage;
class FacUndoService;

class FactorySubViewController : public platform::ViewController, public FacPhotoDelegate {
    Q_OBJECT
public:
    // Where the photo view goes: the working rendition fitted into 280 x 340 about (160, 250).
    static constexpr qreal kImageMaxHeight = 340;
    static constexpr qreal kImageMaxWidth = 280;
    static constexpr QPointF kImageCenter{160, 250};
    // Top-bar buttons: 64 x 35 at y 3, x = 64 per slot.
    static constexpr qreal kTopButtonWidth = 64;
    static constexpr qreal kTopButtonHeight = 35;
    static constexpr qreal kTopButtonY = 3;
    static constexpr qreal kTitleBandHeight = 18;

    explicit FactorySubViewController(QObject* parent = nullptr);
    ~FactorySubViewController() override;

    // FacPhotoDelegate: set by the editor before the view loads.
    void setPhoto(std::shared_ptr<COImage> photo) override;
    void setUndoService(std::shared_ptr<FacUndoService> undoService) override;
    std::shared_ptr<COImage> image() const { return m_image; }
    void setImage(std::shared_ptr<COImage> image) { m_image = std::move(image); }
    std::shared_ptr<FacUndoService> undoService() const { return m_undoService.lock(); }

    // The top bar, built on the first call from the three flags below.
    platform::View* getTopBarView();
    // The title band's text; also logs the analytics event "Factory: <text>".
    void setTitleStr(const QString& title);
    // Apply, reset and compare are enabled and disabled together.
    void enableSaveButton();
    void disableSaveButton();
    // Fades the top bar out (from alpha 1) or in (from alpha 0) over 0.3 seconds.
    void hidesTopBar();

    // Hooks.
    // The picture the compare screen shows as the tool's result (default: the photo view's).
    virtual QImage getImageToCompare();
    // Runs the apply sequence; tools that must prepare first call saveAllImage themselves.
    virtual void applyButtonAction();
    // Behind the tool: clear by default.
    virtual void showBackground();
    // Writes the tool's full-size result into the photo (COImage::setModifyImage).
    virtual void saveCurrentImage();
    // Shows the working rendition again in the start frame, clears the changed mark.
    virtual void resetCurrentImageView();

    // The apply sequence after the overlay is up; true when the tool was applied and popped.
    bool saveAllImage();
    // The album-save variant of apply: the renditions are also written to the photo's files,
    // then the picker is dismissed.
    void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                     platform::ViewController* picker);
    bool isNeedShowPhoto() const { return false; }

    // Top-bar actions.
    void backSaveAsk();
    void showInfo();
    void showCompareView();
    void resetButtonAction();

    // For tools.
    FacImageView* currentImageView() const { return m_currentImageView; }
    platform::View* bottomView() const { return m_bottomView; }
    void setBottomView(platform::View* bottomView) { m_bottomView = bottomView; }
    platform::ImageView* bottomBackImageView() const { return m_bottomBackImageView; }
    platform::View* titleView() const { return m_titleView; }
    platform::View* toolView() const { return m_toolView; }
    platform::Label* titleLable() const { return m_titleLable; }
    platform::Button* topBarBackButton() const { return m_topBarBackButton; }
    platform::Button* topBarHintButton() const { return m_topBarHintButton; }
    platform::Button* topBarCompareButton() const { return m_topBarCompareButton; }
    platform::Button* topBarResetButton() const { return m_topBarResetButton; }
    platform::Button* topBarSaveButton() const { return m_topBarSaveButton; }

    bool showResetButton() const { return m_showResetButton; }
    void setShowResetButton(bool show) { m_showResetButton = show; }
    bool showCompareButton() const { return m_showCompareButton; }
    void setShowCompareButton(bool show) { m_showCompareButton = show; }
    bool showSaveButton() const { return m_showSaveButton; }
    void setShowSaveButton(bool show) { m_showSaveButton = show; }

    void viewDidAppear(bool animated) override;

protected:
    void viewDidLoad() override;
    // The working rendition's frame fitted into the photo area.
    QRectF startImageFrame() const;

private:
    platform::Button* addTopBarButton(const QString& art, qreal x,
                                      void (FactorySubViewController::*action)());
    void finishApply();

    std::shared_ptr<COImage> m_image;
    std::weak_ptr<FacUndoService> m_undoService;

    QPointer<FacImageView> m_currentImageView;
    QPointer<platform::View> m_topBarView;
    QPointer<platform::View> m_toolView;
    QPointer<platform::View> m_titleView;
    QPointer<platform::Label> m_titleLable;
    QPointer<platform::Button> m_topBarBackButton;
    QPointer<platform::Button> m_topBarHintButton;
    QPointer<platform::Button> m_topBarResetButton;
    QPointer<platform::Button> m_topBarCompareButton;
    QPointer<platform::Button> m_topBarSaveButton;
    QPointer<platform::View> m_bottomView;
    QPointer<platform::ImageView> m_bottomBackImageView;

    bool m_showResetButton = false;
    bool m_showCompareButton = false;
    bool m_showSaveButton = false;
};
