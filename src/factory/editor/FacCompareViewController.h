// FacCompareViewController: the editor's before/after screen. It lays the current picture (after)
// over the origin picture (before) and cross-fades between them with two buttons; the button of
// the picture on show is disabled. The current picture keeps the opener's transform (a turned
// picture stays turned); the origin is shown untransformed.
//
// The opener creates it, sets the current picture, its transform and the origin, presents it
// modally with animation and then calls reloadData. The opener keeps no reference: Done dismisses
// the screen, which is then deleted. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTransform>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class FacCompareViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit FacCompareViewController(QObject* parent = nullptr);

    QImage currentImage() const { return m_currentImage; }
    void setCurrentImage(const QImage& currentImage) { m_currentImage = currentImage; }
    QImage originImage() const { return m_originImage; }
    void setOriginImage(const QImage& originImage) { m_originImage = originImage; }
    QTransform currentTransform() const { return m_currentTransform; }
    void setCurrentTransform(const QTransform& transform) { m_currentTransform = transform; }

    // Shows the pictures: current opaque with its transform, origin transparent.
    void reloadData();
    // Cross-fade to the origin / to the current picture.
    void showOrigin();
    void showCurrent();
    // Dismisses the screen with animation.
    void done();

    // Views of the screen (null before the view loads).
    platform::ImageView* currentImageView() const { return m_currentImageView; }
    platform::ImageView* originImageView() const { return m_originImageView; }
    platform::View* topBarView() const { return m_topBarView; }
    platform::View* bottomBarView() const { return m_bottomBarView; }
    platform::ImageView* topBarViewBGImageView() const { return m_topBarViewBGImageView; }
    platform::ImageView* bottomViewBGImageView() const { return m_bottomViewBGImageView; }
    platform::ImageView* backgroundImageView() const { return m_backgroundImageView; }
    platform::Button* doneButton() const { return m_doneButton; }
    platform::Button* originButton() const { return m_originButton; }
    platform::Button* currentButton() const { return m_currentButton; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Label* originLabel() const { return m_originLabel; }
    platform::Label* currentLabel() const { return m_currentLabel; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QImage m_currentImage;
    QImage m_originImage;
    QTransform m_currentTransform;

    QPointer<platform::ImageView> m_currentImageView;
    QPointer<platform::ImageView> m_originImageView;
    QPointer<platform::View> m_topBarView;
    QPointer<platform::View> m_bottomBarView;
    QPointer<platform::ImageView> m_topBarViewBGImageView;
    QPointer<platform::ImageView> m_bottomViewBGImageView;
    QPointer<platform::ImageView> m_backgroundImageView;
    QPointer<platform::Button> m_doneButton;
    QPointer<platform::Button> m_originButton;
    QPointer<platform::Button> m_currentButton;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Label> m_originLabel;
    QPointer<platform::Label> m_currentLabel;
};
