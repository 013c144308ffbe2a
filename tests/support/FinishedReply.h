// Sends a GET through the bounded reader, or takes a reply already made, and waits for its end
// (failing the test, never hanging it, when none comes within a minute).
#pragma once

#include <QNetworkRequest>

#include <memory>

#include "platform/http/BoundedReply.h"

namespace testsupport {

[[nodiscard]] std::unique_ptr<platform::BoundedReply> finishedReply(
    const QNetworkRequest& request, const platform::BoundedReply::Limits& limits);
[[nodiscard]] std::unique_ptr<platform::BoundedReply> finishedReply(platform::BoundedReply* reply);

}  // namespace testsupport
