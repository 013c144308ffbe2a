// A self-signed certificate made for a test server when it starts, for the names it answers as,
// written to a file a client trusts through SSL_CERT_FILE. No key is kept anywhere else.
#pragma once

#include <QString>

using SSL_CTX = struct ssl_ctx_st;

namespace testsupport {

// `names` as a subjectAltName value ("IP:127.0.0.1,DNS:localhost"); the first is also the
// certificate's common name.
[[nodiscard]] bool makeTestCertificate(SSL_CTX* context, const QString& file, const char* names);

}  // namespace testsupport
