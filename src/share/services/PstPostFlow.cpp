/*
 * Static helpers that sharers call from their own validate and send overrides. send runs the
 * sharer's virtual check, reports the start and dispatches on the item's kind through the two
 * callbacks it is given; every other outcome becomes one failure report.
 */
#include "share/services/PstPostFlow.h"

#include "platform/core/Bundle.h"
#include "share/services/PstSharer.h"

bool PstPostFlow::validateTitledItem(PstSharer& sharer) {
    // The qualified call runs the base check even when the sharer overrides validateItem, so an
    // override can call this helper without recursing.
    if (!sharer.PstSharer::validateItem()) {
        return false;
    }
    if (sharer.item().shareType == PstShareType::Image && sharer.item().title.isEmpty()) {
        sharer.setLastError(platform::localizedString(QStringLiteral("Error message to share")));
        return false;
    }
    return true;
}

bool PstPostFlow::send(PstSharer& sharer, const std::function<void()>& postText,
                       const std::function<void()>& postImage) {
    // The virtual check applies the sharer's own rules, and its lastError becomes the reported
    // failure.
    if (!sharer.validateItem()) {
        sharer.sendDidFailWithError(sharer.lastError());
        return false;
    }
    switch (sharer.item().shareType) {
        case PstShareType::Text:
            sharer.sendDidStart();
            postText();
            return true;
        case PstShareType::Image:
            sharer.sendDidStart();
            postImage();
            return true;
        // Undefined items already fail the check, so only URL and File items reach this branch.
        default:
            sharer.sendDidFailWithError({});
            return false;
    }
}

void PstPostFlow::sendUnread(PstOAuthFetcher& fetcher, PstOAuthRequest request) {
    // Both handlers are empty, so the answer and any error are dropped.
    fetcher.fetchDataWithRequest(
        std::move(request), [](const PstOAuthTicket&, const QByteArray&) {},
        [](const PstOAuthTicket&, const QString&) {});
}
