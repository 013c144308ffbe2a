// A user on a service's sign-in page in the web engine: finds the form's fields where the page
// draws them, taps each one and fills it in (through the page's script: key presses do not reach
// the engine on the offscreen platform), then taps Allow, which submits the form through the
// page's own submit script. Waits for states only (the page loaded, the text in the field).
#pragma once

#include <QRectF>
#include <QString>

#include "share/FakeSignInForm.h"

namespace platform {
class WebView;
}  // namespace platform

namespace sharetest {

// Where the page draws the element with `id`, in the web view's coordinates (empty when it has
// none).
QRectF elementRect(platform::WebView* web, const QString& id);
// The value of the form field with `id`.
QString fieldValue(platform::WebView* web, const QString& id);
// Waits for the sign-in form, fills it in and taps Allow; false (with a test failure) when the
// form never showed or a field did not take the typing.
bool signInOnPage(platform::WebView* web, const QString& user = QLatin1String(fakesignin::kUser),
                  const QString& password = QLatin1String(fakesignin::kPassword));

}  // namespace sharetest
