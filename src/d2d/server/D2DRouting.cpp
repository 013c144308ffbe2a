/*
 * Pure routing helpers: they parse query values and plain decimal numbers out of request targets,
 * map a target path onto a canonical file path that must lie inside the document root, and build
 * the HTML listing of a folder. isInside() is the containment test for both resolveInsideRoot()
 * and createBrowseableIndex(). It is given canonical paths, so links and ".." are already resolved
 * when it is asked. Nothing is kept between calls.
 */
#include "d2d/server/D2DRouting.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <limits>

#include "d2d/store/D2DURLUtil.h"

namespace D2DRouting {

namespace {

// The '/' after the root keeps out a sibling with the same prefix: with root "/srv/docs",
// "/srv/docs/a" is inside but "/srv/docs2/a" is not.
bool isInside(const QString& canonicalRoot, const QString& canonicalPath) {
    return canonicalPath == canonicalRoot ||
           canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

QString htmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Digits only, no sign or space, within int.
std::optional<int> plainDecimal(const QByteArray& text) {
    // Ten digits cover int's largest value, 2147483647, and cannot overflow qint64; "2147483648"
    // fails the range check below, "99999999999" this length check. Leading zeros pass: "007"
    // gives 7.
    constexpr int kMaxDigits = 10;
    if (text.isEmpty() || text.size() > kMaxDigits) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(value);
}

}  // namespace

QVariantMap getRequestParamaters(const QByteArray& target) {
    QVariantMap parameters;
    // The last '?' starts the query, so a '?' earlier in the target stays out of it.
    const qsizetype question = target.lastIndexOf('?');
    if (question < 0) {
        return parameters;
    }
    const QByteArray query = target.mid(question + 1);
    for (const QByteArray& piece : query.split('&')) {
        // A piece without '=' gets an empty value, and an empty piece (as in "a&&b") inserts the
        // empty key. Only values are percent-decoded.
        const QList<QByteArray> parts = piece.split('=');
        const QByteArray key = parts.value(0);
        QByteArray value = parts.value(1);
        // Example: "p=ab==" splits into "p", "ab", "", "", so the value is taken again from after
        // the first '=' to keep "ab==". For another key, "x=1=2" yields just "1".
        if (key == "p" && parts.size() > 2) {
            value = piece.mid(piece.indexOf('=') + 1);
        }
        parameters.insert(QString::fromUtf8(key), D2DURLUtil::percentDecode(value));
    }
    return parameters;
}

std::optional<int> lastPathComponentInteger(const QByteArray& target) {
    QByteArray path = target;
    // Here the first '?' ends the path. A target with no '/' is taken whole, since lastIndexOf
    // gives -1 and mid(0) keeps everything.
    const qsizetype question = path.indexOf('?');
    if (question >= 0) {
        path.truncate(question);
    }
    return plainDecimal(path.mid(path.lastIndexOf('/') + 1));
}

std::optional<int> pictureIdentifier(const QByteArray& text) {
    const auto identifier = plainDecimal(text);
    return identifier && *identifier > 0 ? identifier : std::nullopt;
}

bool isAlbumUploadPath(const QByteArray& path) {
    static const QByteArray prefix = "/album/photo/upload/";
    // The query is cut off before the number is read, so "/album/photo/upload/12?x=1" passes;
    // "/album/photo/upload/1/2" and a query holding '/' do not.
    return path.startsWith(prefix) && !path.mid(prefix.size()).contains('/') &&
           lastPathComponentInteger(path).has_value();
}

std::optional<QString> resolveInsideRoot(const QString& canonicalRoot,
                                         const QByteArray& targetPath) {
    const QByteArray decoded = QByteArray::fromPercentEncoding(targetPath);
    // Checked after decoding, so "%00" and "%5C" are refused as well.
    if (decoded.contains('\0') || decoded.contains('\\')) {
        return std::nullopt;
    }
    // Stateless also makes an incomplete multi-byte sequence at the end count as an error instead
    // of being held for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString relative = utf8(decoded);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    // cleanPath turns "/a/../../b" into "/../b"; canonicalFilePath below settles the rest.
    const QString joined = canonicalRoot + QLatin1Char('/') + relative;
    // canonicalFilePath resolves links and ".." and is empty when nothing exists there; e.g.
    // "%2e%2e/x" decodes to "../x", lands above the root and fails isInside.
    const QString canonical = QFileInfo(joined).canonicalFilePath();
    if (canonical.isEmpty() || !isInside(canonicalRoot, canonical)) {
        return std::nullopt;
    }
    return canonical;
}

QByteArray createBrowseableIndex(const QString& canonicalRoot, const QString& folderPath,
                                 const QString& serviceName) {
    QString page;
    page += QStringLiteral("<html><head>");
    page += QStringLiteral("<title>Files from %1</title>").arg(htmlEscaped(serviceName));
    page += QStringLiteral(
        "<style>html {background-color:#eeeeee} body { background-color:#FFFFFF; "
        "font-family:Tahoma,Arial,Helvetica,sans-serif; font-size:18x; margin-left:15%; "
        "margin-right:15%; border:3px groove #006600; padding:15px; } </style>");
    page += QStringLiteral("</head><body>");
    page += QStringLiteral("<h1>Files from %1</h1>").arg(htmlEscaped(serviceName));
    page += QStringLiteral(
        "<bq>The following files are hosted live from the iPhone's Docs folder.</bq>");
    page += QStringLiteral("<p>");
    page += QStringLiteral("<a href=\"..\">..</a><br />\n");
    // Sorted by name; "." and ".." are left out, the fixed parent link above stands for "..".
    const QFileInfoList entries =
        QDir(folderPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Each entry is resolved on its own, so a link in this folder that points out of the root
        // is not listed.
        const QString canonical = entry.canonicalFilePath();
        if (canonical.isEmpty() || !isInside(canonicalRoot, canonical)) {
            continue;  // a link that leads out of the root, or nowhere
        }
        // Folders get a trailing '/', which percent-encoding keeps as is in the link. Sizes show
        // in units of 1024 bytes with one decimal, padded to eight places: 1536 bytes appear as "
        // 1.5".
        const QString name = entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
        // Pieces are joined, never substituted into each other: a name holding "%1" or "%3D" is
        // text, not a place for the next value.
        page += QStringLiteral("<a href=\"") +
                QString::fromLatin1(QUrl::toPercentEncoding(name, "/")) + QStringLiteral("\">") +
                htmlEscaped(name) + QStringLiteral("</a>\t\t(") +
                QStringLiteral("%1").arg(double(entry.size()) / 1024.0, 8, 'f', 1) +
                QStringLiteral(" Kb, ") + htmlEscaped(entry.lastModified().toString()) +
                QStringLiteral(")<br />\n");
    }
    page += QStringLiteral("</p>");
    // The empty action posts back to the folder's own address, as multipart/form-data with a
    // single file field.
    page += QStringLiteral(
        "<form action=\"\" method=\"post\" enctype=\"multipart/form-data\" name=\"form1\" "
        "id=\"form1\">");
    page += QStringLiteral("<label>upload file");
    page += QStringLiteral("<input type=\"file\" name=\"file\" id=\"file\" />");
    page += QStringLiteral("</label>");
    page += QStringLiteral("<label>");
    page +=
        QStringLiteral("<input type=\"submit\" name=\"button\" id=\"button\" value=\"Submit\" />");
    page += QStringLiteral("</label>");
    page += QStringLiteral("</form>");
    page += QStringLiteral("</body></html>");
    // Built as a QString and encoded as UTF-8 once, at the end.
    return page.toUtf8();
}

}  // namespace D2DRouting
