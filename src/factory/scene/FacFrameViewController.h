// FacFrameViewController: the editor's frame tool. The user picks a kind (normal, texture or
// album) and a frame from the strip under it (the download cell first, then the kind's three
// package frames and its downloaded frames); the screen-size preview is shown framed. Apply draws
// the chosen frame on the working rendition at its full size, the way it was drawn when chosen
// (the record keeps its kind); the framed preview itself never becomes the photo. When the frame
// cannot be drawn at full size the photo stays as it was, an alert says so and the tool stays
// open. An album frame makes the photo larger by twice its corner size each way.
//
// The screen is its strip's data source and delegate and the download dialog's delegate: closing
// the dialog lists the kind's frames again. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>

#include "download/face/RpkResourceBatchControllerDelegate.h"
#include "factory/editor/FactorySubViewController.h"
#include "factory/overlay/TrkScrollView.h"
#include "factory/overlay/TrkScrollViewDataSource.h"
#include "factory/overlay/TrkTableCellButton.h"
#include "factory/scene/FacFrameDO.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class FacFrameViewController : public FactorySubViewController,
                               public TrkScrollViewDataSource,
                               public TrkScrollViewDelegate,
                               public RpkResourceBatchControllerDelegate {
    Q_OBJECT
public:
    // The panel's snapshot while it slides in.
    static constexpr int kSnapshotTag = 2000;
    static constexpr QSizeF kCellSize{82, 73};
    // Where the framed picture is shown: fitted into 300 x 260 about (160, 200).
    static constexpr qreal kFramedMaxHeight = 260;
    static constexpr qreal kFramedMaxWidth = 300;
    static constexpr QPointF kFramedCenter{160, 200};

    explicit FacFrameViewController(QObject* parent = nullptr);
    ~FacFrameViewController() override;

    // The kind's resource type: "NORMALFRAME", "TEXTUREFRAME" or "ALBUMFRAME".
    QString getResType() const;

    std::shared_ptr<FacFrameDO> currentFrameDO() const { return m_currentFrameDO; }
    void setCurrentFrameDO(std::shared_ptr<FacFrameDO> frame) {
        m_currentFrameDO = std::move(frame);
    }
    const QList<std::shared_ptr<FacFrameDO>>& frameArray() const { return m_frameArray; }
    TrkScrollView* frameScrollView() const { return m_frameScrollView; }
    platform::View* chooseView() const { return m_chooseView; }
    platform::ImageView* chooseBGImageView() const { return m_chooseBGImageView; }
    platform::Button* normalButton() const { return m_normalButton; }
    platform::Button* textureButton() const { return m_textureButton; }
    platform::Button* albumButton() const { return m_albumButton; }
    platform::Label* normalLabel() const { return m_normalLabel; }
    platform::Label* textureLabel() const { return m_textureLabel; }
    platform::Label* albumLabel() const { return m_albumLabel; }
    int operationType() const { return static_cast<int>(m_operationType); }
    int selectedIndex() const { return m_selectedIndex; }
    bool hasSelected() const { return m_hasSelected; }

    // Tool hooks. Apply first draws the frame at full size, then runs the base's sequence.
    void applyButtonAction() override;
    void saveCurrentImage() override;

    // Marks the photo changed, enables apply, reset and compare, and shows the preview framed.
    void drawFrame();
    // The working rendition with the chosen frame, drawn the way it was chosen; null when none is
    // chosen or its pictures cannot be loaded or drawn.
    [[nodiscard]] QImage saveFrame() const;
    void downloadResource();
    void resourceBatchControllerDidDismiss() override;
    void scrollAnimationStop();
    void chooseFrameCategory(platform::Button* sender);
    void loadFrameViews();
    void setFrame(TrkTableCellButton* sender);
    void loadFrameData();
    void showChooseFrameAnimation();
    // Draw the frame on `base` (the preview or the working rendition) into the photo view. An
    // album frame with a piece missing draws nothing; a missing whole-frame picture shows the
    // bare photo.
    void drawAlbumFrame(const QImage& base);
    void drawTextureFrame(const QImage& base);
    void drawNormalFrame(const QImage& base);

    // TrkScrollViewDataSource and TrkScrollViewDelegate.
    int numberOfscrollView(TrkScrollView* strip) override;
    platform::View* viewForSrollViewAtIndex(TrkScrollView* strip, int index) override;
    QSizeF sizeForCellOfScrollView(TrkScrollView* strip) override;
    void scrollViewDidSelectCellAtIndex(TrkScrollView* strip, int index) override;

protected:
    void viewDidLoad() override;

private:
    void buildChooseView();
    platform::Button* addKindButton(qreal x, QPointer<platform::Label>& label,
                                    const QString& caption);
    void showFramed(const QImage& framed);
    // The base's share of the working rendition's width.
    double shareOfWorking(const QImage& base) const;
    void finishFrameApply();

    std::shared_ptr<FacFrameDO> m_currentFrameDO;
    QList<std::shared_ptr<FacFrameDO>> m_frameArray;
    QPointer<TrkScrollView> m_frameScrollView;
    QPointer<platform::View> m_chooseView;
    QPointer<platform::ImageView> m_chooseBGImageView;
    QPointer<platform::Button> m_normalButton;
    QPointer<platform::Button> m_textureButton;
    QPointer<platform::Button> m_albumButton;
    QPointer<platform::Label> m_normalLabel;
    QPointer<platform::Label> m_textureLabel;
    QPointer<platform::Label> m_albumLabel;
    FacFrameKind m_operationType = FacFrameKind::Normal;
    int m_selectedIndex = 0;
    bool m_hasSelected = false;
    // While the strip is filled afresh no cell of it may be handed out again.
    bool m_reloadingStrip = false;
    // Apply's full-size picture, made before the base's sequence takes it.
    QImage m_framedWorking;
};
