// MD5String: the MD5 digest of a text's UTF-8 bytes as 32 lower-case hexadecimal digits (the
// request signature of the Flickr calls). Any thread.
#pragma once

#include <QString>

[[nodiscard]] QString MD5String(const QString& text);
