/*
 * Drives a service's sign-in page in the test's web view as a user would, through JavaScript
 * evaluated in the page. evaluate turns the engine's asynchronous callback into a waited result,
 * and elementRect and fieldValue read the page through it. typeInto taps a field and sets its
 * value; signInOnPage waits for the form, types the user and password, then taps Allow. Problems
 * become gtest failures that quote the page's state, and the caller gets false.
 */
#include "share/SignInPage.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "platform/services/WebView.h"
#include "support/UiHelpers.h"

namespace sharetest {
namespace {

constexpr int kWaitMs = testsupport::kWebPageWaitMs;

// Waits up to kWaitMs for the callback. Returning nullopt on a timeout keeps a page that never
// answered apart from one that answered with a null value.
std::optional<QVariant> evaluate(platform::WebView* web, const QString& script) {
    std::optional<QVariant> result;
    web->stringByEvaluatingJavaScript(script, [&result](const QVariant& value) { result = value; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs)) {
        return std::nullopt;
    }
    return result;
}

// Taps the field and fills in `text`.
bool typeInto(platform::WebView* web, const QString& id, const QString& text) {
    const QRectF field = elementRect(web, id);
    if (field.isEmpty()) {
        ADD_FAILURE() << "the page shows no field " << id.toStdString();
        return false;
    }
    testsupport::tapAt(web, field.center());
    // Key presses do not reach the engine on the offscreen platform: the page's own script
    // types the text, with the input event a keyboard would raise.
    QString literal = text;
    // Backslashes are doubled first and single quotes escaped after, so the text survives inside
    // the script's single-quoted literal; the other order would double the backslash just added to
    // each quote. For example, a'b becomes a\'b.
    literal.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("'"), QLatin1String("\\'"));
    (void)evaluate(web, QStringLiteral("(function () { var e = document.getElementById('%1');"
                                       " e.focus(); e.value = '%2';"
                                       " e.dispatchEvent(new Event('input', {bubbles: true}));"
                                       " return true; })()")
                            .arg(id, literal));
    // Success is judged by reading the field back through the page; the script's own result is
    // discarded.
    if (!QTest::qWaitFor([&] { return fieldValue(web, id) == text; }, kWaitMs)) {
        ADD_FAILURE() << "the field " << id.toStdString() << " holds \""
                      << fieldValue(web, id).toStdString() << "\" after typing";
        return false;
    }
    return true;
}

}  // namespace

QRectF elementRect(platform::WebView* web, const QString& id) {
    const std::optional<QVariant> rect =
        evaluate(web, QStringLiteral("(function () { var e = document.getElementById('%1');"
                                     " if (!e) return []; var r = e.getBoundingClientRect();"
                                     " return [r.left, r.top, r.width, r.height]; })()")
                          .arg(id));
    // A missing element gives an empty array and a timeout an empty list; either leaves fewer than
    // four values and returns an empty rectangle.
    const QVariantList values = rect ? rect->toList() : QVariantList();
    if (values.size() != 4) {
        return {};
    }
    // Clipped to the view's bounds, so an element drawn wholly outside the view comes back empty
    // and counts as not shown.
    return QRectF(values[0].toDouble(), values[1].toDouble(), values[2].toDouble(),
                  values[3].toDouble())
        .intersected(web->bounds());
}

QString fieldValue(platform::WebView* web, const QString& id) {
    const std::optional<QVariant> value =
        evaluate(web, QStringLiteral("(function () { var e = document.getElementById('%1');"
                                     " return e ? e.value : null; })()")
                          .arg(id));
    // A missing field (null) and a timeout both give an empty string.
    return value ? value->toString() : QString();
}

bool signInOnPage(platform::WebView* web, const QString& user, const QString& password) {
    if (!QTest::qWaitFor(
            [&] {
                // The form counts as shown only once loading has stopped and the page's text
                // contains the form's heading.
                return !web->isLoading() &&
                       web->pageText().contains(QLatin1String("Sign in to allow"));
            },
            kWaitMs)) {
        ADD_FAILURE() << "the sign-in form did not show; the page reads: "
                      << web->pageText().toStdString();
        return false;
    }
    // Short-circuit: the password is not typed when the user field failed, and typeInto has
    // already recorded that failure.
    if (!typeInto(web, QStringLiteral("user"), user) ||
        !typeInto(web, QStringLiteral("password"), password)) {
        return false;
    }
    const QRectF allow = elementRect(web, QStringLiteral("allow"));
    if (allow.isEmpty()) {
        ADD_FAILURE() << "the page shows no Allow button";
        return false;
    }
    // True once Allow is tapped; what the page does next is for the caller to wait for.
    testsupport::tapAt(web, allow.center());
    return true;
}

}  // namespace sharetest
