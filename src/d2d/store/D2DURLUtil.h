// Percent coding of the device link's texts. Encoding takes the UTF-8 bytes and writes every
// byte other than letters, digits and "-._~" as "%" and two upper-case hexadecimal digits (so
// "!*'();:@&=+$,/?%#[]" are escaped too); decoding turns every "%XX" back into its byte and
// reads the result as UTF-8. A plus sign stays a plus sign both ways. Any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace D2DURLUtil {

[[nodiscard]] QString percentEncode(const QString& text);
[[nodiscard]] QString percentDecode(const QString& text);
[[nodiscard]] QString percentDecode(const QByteArray& bytes);

}  // namespace D2DURLUtil
