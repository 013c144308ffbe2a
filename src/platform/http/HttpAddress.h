// The one test of "an address another host can be asked over the web": http or https, with a
// host. Every reader of outside answers and every setting naming a server passes through it.
#pragma once

class QUrl;
class QString;

namespace platform {

[[nodiscard]] bool isHttpAddress(const QUrl& url);
// The text read strictly as an address.
[[nodiscard]] bool isHttpAddress(const QString& text);

}  // namespace platform
