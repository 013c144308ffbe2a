// The browser engine (Qt WebEngine, that is Chromium) in a module of its own
// (libpelmora_webengine.so), opened when the first web page opens: the engine's libraries are
// large, and neither their loading nor the engine's processes cost a launch that shows no page.
// The module and the application are built together against one Qt, so the interface is plain
// C++ classes handed over through two C functions.
//
// Every page shares one profile: its cookies, cache and local storage live in the folder given
// (made owner-only). Pages run no plug-ins, open no windows, never reach local files and ask the
// host before every navigation of their main frame. Pages draw in software into their widget's
// own paint events, so the widget draws wherever Qt paints it (a graphics scene, an image) and
// never asks for a native window or a graphics context of its own. Main thread only.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace platform::webengine {

enum class Navigation { LinkClicked, FormSubmitted, BackForward, Reload, Redirect, Other };

// What a page tells the view that shows it.
class PageHost {
public:
    // False keeps the main frame from going to `url` (nothing is loaded from it).
    virtual bool pageAcceptsNavigation(const QUrl& url, Navigation type) = 0;
    virtual void pageDidStart(const QUrl& url) = 0;
    virtual void pageDidFinish(const QUrl& url) = 0;
    virtual void pageDidFail(const QUrl& url, const QString& error) = 0;

protected:
    ~PageHost() = default;
};

class Page {
public:
    virtual ~Page() = default;
    // The widget that draws the page and takes its mouse and key events.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    // How many of the widget's pixels a page's CSS pixel takes.
    virtual void setZoomFactor(qreal factor) = 0;
    // Stops a load in progress; no report follows for it.
    virtual void stop() = 0;
    virtual void runJavaScript(const QString& script,
                               std::function<void(const QVariant& result)> done) = 0;
    virtual void toPlainText(std::function<void(const QString& text)> done) = 0;
};

}  // namespace platform::webengine

extern "C" {

// A new page for `host` (which outlives it), in the profile kept in `storagePath`.
__attribute__((visibility("default"))) platform::webengine::Page* pelmora_webengine_open_page(
    platform::webengine::PageHost* host, const QString& storagePath);

// Deletes the profile's cookies that would be sent to `url`, including those still being read
// from `storagePath` when the engine has just started.
__attribute__((visibility("default"))) void pelmora_webengine_delete_cookies(
    const QString& storagePath, const QUrl& url);
}
