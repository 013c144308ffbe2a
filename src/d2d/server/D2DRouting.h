// The pure parts of the embedded server's routing: query parameters, the album identifier of an
// upload address, where a request target lies in the document root, and the directory page.
// Any thread; no state.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace D2DRouting {

// The query of a request target: the text after its last "?", split at "&"; each piece's key is
// the text before its first "=", its value the text up to the next "=" (for "p" everything after
// the first "=", so Base64 padding survives), percent-decoded. A later key replaces an earlier
// one. Empty when the target has no "?".
[[nodiscard]] QVariantMap getRequestParamaters(const QByteArray& target);

// The integer of the last path component of a target's path ("12" of ".../upload/12"), or
// std::nullopt when it is not a plain decimal number within int.
[[nodiscard]] std::optional<int> lastPathComponentInteger(const QByteArray& target);

// A peer's picture identifier (its "PicID" header): a plain decimal number from 1 to the largest
// int. Anything else (a sign, spaces, other text, 0, a number past the range) names no picture,
// so no two uploads can end up in one file by it.
[[nodiscard]] std::optional<int> pictureIdentifier(const QByteArray& text);

// Whether a path is an upload address "/album/photo/upload/<integer>".
[[nodiscard]] bool isAlbumUploadPath(const QByteArray& path);

// The canonical path (symbolic links resolved) of what a request target names under
// `canonicalRoot` (itself canonical), or std::nullopt when it does not exist or lies outside.
// The path is percent-decoded first, so encoded dots are seen for what they are; a NUL byte or
// invalid UTF-8 names nothing.
[[nodiscard]] std::optional<QString> resolveInsideRoot(const QString& canonicalRoot,
                                                       const QByteArray& targetPath);

// The directory page of a folder (inside the root): the parent link, every entry with its size
// and date (entries that lead outside `canonicalRoot` are left out) and the upload form. Each
// name is percent-encoded once for its link and escaped for HTML where it is shown.
[[nodiscard]] QByteArray createBrowseableIndex(const QString& canonicalRoot,
                                               const QString& folderPath,
                                               const QString& serviceName = {});

}  // namespace D2DRouting
