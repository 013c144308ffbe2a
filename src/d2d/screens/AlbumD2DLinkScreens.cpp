/*
 * Supplies the device link's screens: a chat opened on the screen stack, a Yes/No alert asking
 * whether to accept a peer's message, and the shared loading view for activity.
 */
#include "d2d/screens/AlbumD2DLinkScreens.h"

#include "d2d/chat/ChatViewController.h"
#include "d2d/protocol/D2DManager.h"
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "shell/widgets/PubLoadingView.h"

namespace {

// Hands the button tapped (Yes is the second) to the question's answer, then goes with the
// alert.
class AcceptAlertDelegate : public platform::AlertViewDelegate {
public:
    explicit AcceptAlertDelegate(std::function<void(bool)> answer) : m_answer(std::move(answer)) {}
    void alertViewClickedButtonAtIndex(platform::AlertView*, int buttonIndex) override {
        if (m_answer) {
            // Yes, the first button after No, has index 1; any other index answers false.
            m_answer(buttonIndex == 1);
        }
    }
    // The delegate owns itself: it is deleted once the alert is dismissed, after its answer was
    // given.
    void alertViewDidDismissWithButtonIndex(platform::AlertView*, int) override { delete this; }

private:
    std::function<void(bool)> m_answer;
};

}  // namespace

std::unique_ptr<D2DChatScreen> AlbumD2DLinkScreens::openChat(
    D2DManager& manager, const std::shared_ptr<D2DNetService>& entry) {
    return ChatViewController::openChat(manager, entry, m_stack);
}

void AlbumD2DLinkScreens::askToAcceptMessage(const QString& peerName,
                                             std::function<void(bool accepted)> answer) {
    // The peer's name replaces the "%@" in the localized text. The delegate is created here and
    // frees itself on dismissal.
    auto* alert = new platform::AlertView(
        platform::localizedString(QStringLiteral("Recieved Message")),
        platform::localizedString(
            QStringLiteral("%@ send a message/pic to you, do you want to accept?"))
            .replace(QStringLiteral("%@"), peerName),
        new AcceptAlertDelegate(std::move(answer)), platform::localizedString(QStringLiteral("No")),
        {platform::localizedString(QStringLiteral("Yes"))});
    alert->show();
}

void AlbumD2DLinkScreens::showActivity(const QString& text) {
    // Both calls go through the one shared loading view, so a hide ends whatever activity is
    // shown.
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(text);
}

void AlbumD2DLinkScreens::hideActivity() {
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}
