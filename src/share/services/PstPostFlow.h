// PstPostFlow: the send rules that most sharers share. An item is checked first (the base check,
// and a picture needs a title: "Error message to share"); a checked text or picture reports the
// start and goes to the sharer's status or picture post; anything else is one failure without
// error text. A service's own follow request goes out with nobody reading its answer. Main thread.
#pragma once

#include <functional>

#include "share/transport/PstOAuthFetcher.h"

class PstSharer;

class PstPostFlow {
public:
    PstPostFlow() = delete;

    // The base item check, then a picture without a title fails with "Error message to share".
    [[nodiscard]] static bool validateTitledItem(PstSharer& sharer);
    // Validates with the sharer's own validateItem(), reports the start and runs `postText` or
    // `postImage` by the item's kind; reports the one failure otherwise. Answers whether a post
    // began.
    static bool send(PstSharer& sharer, const std::function<void()>& postText,
                     const std::function<void()>& postImage);
    // Starts `request` on `fetcher` without reading its answer.
    static void sendUnread(PstOAuthFetcher& fetcher, PstOAuthRequest request);
};
