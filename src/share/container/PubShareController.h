// PubShareController: the panel that recommends the application, dropped in with a bounce over
// the home screen: the recommendation text posted through the Facebook or the Twitter sharer, or
// mailed with the package's picture, and a back button that flies the board out and removes the
// panel. The sharers are made by class name, so the entries work once those sharers exist. The
// panel holds the keys while it shows, Escape standing for its back button. Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "share/container/MailDelegate.h"
#include "share/container/MailSource.h"
#include "share/container/MailUIUtil.h"

class PubShareController : public platform::ViewController, public MailSource, public MailDelegate {
    Q_OBJECT
public:
    static constexpr qreal kBoardHeight = 200;
    static constexpr double kBounceSeconds = 0.12;
    static constexpr double kFlyUpSeconds = 0.5;

    Q_INVOKABLE explicit PubShareController(QObject* parent = nullptr);

    platform::View* controlBoardView() const { return m_controlBoardView; }
    platform::Button* facebookButton() const { return m_facebookButton; }
    platform::Button* twitterButton() const { return m_twitterButton; }
    platform::Button* mailButton() const { return m_mailButton; }
    platform::Button* backButton() const { return m_backButton; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    bool animation() const { return m_animation; }
    float offsetHeight() const { return m_offsetHeight; }

    void buttonsActions(platform::Button* sender);
    void shareOnFaceBook();
    void shareOnTwitter();
    void sendEmail();
    void fallAnimationStop();
    void flyUpAnimationStoped();
    // The recommendation text of both sharer entries.
    static QString recommendationText();

    QString getSubject() override;
    QString getContent() override;
    QList<MailAttachInfo> getAttachInfos() override;
    QStringList getTOMailAddress() override { return {}; }
    bool isContentHtml() override { return true; }
    void showMailUI(platform::MailComposeViewController* composer) override;
    void showResultandDoEnd(const QString& result,
                            platform::MailComposeViewController* picker) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void postWith(const QString& sharerClass);

    QPointer<platform::View> m_controlBoardView;
    QPointer<platform::ImageView> m_controlBoardBgImageView;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Button> m_facebookButton;
    QPointer<platform::Label> m_facebookNameLabel;
    QPointer<platform::Button> m_twitterButton;
    QPointer<platform::Label> m_twitterNameLabel;
    QPointer<platform::Button> m_mailButton;
    QPointer<platform::Label> m_mailNameLabel;
    QPointer<platform::Button> m_backButton;
    float m_offsetHeight = 0;
    bool m_animation = false;
    QPointer<MailUIUtil> m_mailVController;
};
