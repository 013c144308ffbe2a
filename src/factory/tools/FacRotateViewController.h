// FacRotateViewController: the rotate tool. Four buttons turn the photo a quarter turn left or
// right and mirror it left-right or up-down as seen on screen. While the tool is open only the
// photo view's display transform changes (animated); Apply renders the photo once, turned and
// mirrored by moving pixels, at its full resolution (turnedImage). Main thread only.
#pragma once

#include <QPointer>
#include <QTransform>

#include "factory/editor/FactorySubViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class FacRotateViewController : public FactorySubViewController {
    Q_OBJECT
public:
    explicit FacRotateViewController(QObject* parent = nullptr);

    // A quarter turn counter-clockwise or clockwise.
    void rotateLeft();
    void rotateRight();
    // Mirror left-right or up-down as seen on screen.
    void trasformLeftRight();
    void trasformUpDown();
    // Back to the opening state.
    void reset();
    // Renders the turned and mirrored photo and makes it the working rendition.
    void saveCurrentRotateImage();

    // Tool hooks.
    void saveCurrentImage() override;
    void resetCurrentImageView() override;

    QTransform currentTransform() const { return m_currentTransform; }
    float currentAngle() const { return m_currentAngle; }
    bool isUpDown() const { return m_isUpDown; }
    bool isLeftRight() const { return m_isLeftRight; }
    float scaleTimes() const { return m_scaleTimes; }
    platform::Button* leftButton() const { return m_leftButton; }
    platform::Button* rightButton() const { return m_rightButton; }
    platform::Button* upDownButton() const { return m_upDownButton; }
    platform::Button* leftRightButton() const { return m_leftRightButton; }

protected:
    void viewDidLoad() override;

private:
    void quarterTurn(int sense);
    void mirror(bool screenHorizontal);
    float openingScaleTimes() const;
    void showTransform(const QTransform& transform);

    QTransform m_currentTransform;
    QTransform m_initialTransform;
    float m_scaleTimes = 1;
    bool m_isUpDown = false;
    bool m_isLeftRight = false;
    float m_currentAngle = 0;
    QPointer<platform::Button> m_leftButton;
    QPointer<platform::Button> m_rightButton;
    QPointer<platform::Button> m_upDownButton;
    QPointer<platform::Button> m_leftRightButton;
    QPointer<platform::Label> m_leftLable;
    QPointer<platform::Label> m_rightLable;
    QPointer<platform::Label> m_upDownLable;
    QPointer<platform::Label> m_leftRightLable;
};
