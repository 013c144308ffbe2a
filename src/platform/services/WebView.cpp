#include "platform/services/WebView.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include "platform/core/Log.h"
#include "platform/ui/ScrollView.h"

namespace platform {
namespace {

// Margins of the page text inside the view, as a browser's default body margin.
constexpr qreal kPageMargin = 8;

bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A page never loads anything by itself: pictures and style sheets it names stay unloaded, and
// no file of this machine can be pulled into it.
class SealedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        Q_UNUSED(type);
        Q_UNUSED(name);
        return {};
    }
};

}  // namespace

// The drawn page inside the scroll view; a tap on a link goes to the web view.
class WebView::PageView : public View {
public:
    explicit PageView(WebView* owner) : View(QRectF(), owner), m_owner(owner) {}

    void drawRect(QPainter& painter, const QRectF& rect) override {
        QTextDocument* document = m_owner->m_document.get();
        if (!document) {
            return;
        }
        painter.fillRect(bounds(), Qt::white);
        painter.save();
        document->drawContents(&painter, rect);
        painter.restore();
    }
    void touchesBegan(const TouchList& touches) override { m_tapping = touches.size() == 1; }
    void touchesMoved(const TouchList& touches) override {}
    void touchesCancelled(const TouchList& touches) override { m_tapping = false; }
    void touchesEnded(const TouchList& touches) override {
        if (!m_tapping || touches.isEmpty() || !m_owner->m_document) {
            return;
        }
        m_tapping = false;
        const QString href =
            m_owner->m_document->documentLayout()->anchorAt(touches.first().locationInView(this));
        if (!href.isEmpty()) {
            m_owner->linkTapped(href);
        }
    }

private:
    WebView* m_owner;
    bool m_tapping = false;
};

WebView::WebView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    m_network = new QNetworkAccessManager(this);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_scrollView = new ScrollView(bounds());
    m_scrollView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_scrollView->setClipsToBounds(true);
    addSubview(m_scrollView);
    m_pageView = new PageView(this);
    m_scrollView->addSubview(m_pageView);
}

WebView::~WebView() {
    stopLoading();
}

void WebView::loadRequest(const QUrl& url) {
    // As on the phone, a load begins on the next pass of the event loop, so a delegate set
    // right after this call still hears about it.
    const int serial = ++m_loadSerial;
    QTimer::singleShot(0, this, [this, url, serial] {
        if (serial == m_loadSerial) {
            load(url, WebViewNavigationType::Other);
        }
    });
}

void WebView::linkTapped(const QString& href) {
    load(m_url.resolved(QUrl(href)), WebViewNavigationType::LinkClicked);
}

void WebView::load(const QUrl& url, WebViewNavigationType type) {
    const QPointer<WebView> self(this);
    if (WebViewDelegate* d = delegate()) {
        const bool go = d->webViewShouldStartLoadWithRequestNavigationType(this, url, type);
        if (!self || !go) {
            return;
        }
    }
    stopLoading();
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
        log(QStringLiteral("Error: the web view loads only http and https pages, not %1")
                .arg(url.toString()));
        if (WebViewDelegate* d = delegate()) {
            d->webViewDidFailLoadWithError(this, QStringLiteral("unsupported address"));
        }
        return;
    }
    m_url = url;
    m_received.clear();
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    auto tooLarge = [this, reply](qint64 bytes) {
        if (bytes <= kMaxPageBytes || reply != m_reply) {
            return false;
        }
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        log(QStringLiteral("Error: the page %1 is larger than %2 bytes")
                .arg(m_url.toString())
                .arg(kMaxPageBytes));
        if (WebViewDelegate* d = delegate()) {
            d->webViewDidFailLoadWithError(this, QStringLiteral("the page is too large"));
        }
        return true;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooLarge] {
        tooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, tooLarge] {
        if (reply != m_reply || tooLarge(m_received.size() + reply->bytesAvailable())) {
            return;
        }
        m_received += reply->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    if (WebViewDelegate* d = delegate()) {
        d->webViewDidStartLoad(this);
    }
}

void WebView::stopLoading() {
    ++m_loadSerial;
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void WebView::replyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != m_reply) {
        return;
    }
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        const QString error = reply->errorString();
        log(QStringLiteral("Error: the page %1 did not load: %2").arg(m_url.toString(), error));
        if (WebViewDelegate* d = delegate()) {
            d->webViewDidFailLoadWithError(this, error);
        }
        return;
    }
    m_received += reply->readAll();
    if (m_received.size() > kMaxPageBytes) {
        if (WebViewDelegate* d = delegate()) {
            d->webViewDidFailLoadWithError(this, QStringLiteral("the page is too large"));
        }
        return;
    }
    m_url = reply->url();  // where redirects led
    showPage(m_received);
    m_received.clear();
    if (WebViewDelegate* d = delegate()) {
        d->webViewDidFinishLoad(this);
    }
}

void WebView::showPage(const QByteArray& html) {
    auto document = std::make_unique<SealedDocument>();
    document->setDocumentMargin(kPageMargin);
    document->setBaseUrl(m_url);
    document->setHtml(QString::fromUtf8(html));
    m_document = std::move(document);
    m_scrollView->setContentOffset(QPointF(0, 0));
    layoutPage();
}

void WebView::layoutSubviews() {
    layoutPage();
}

void WebView::layoutPage() {
    const qreal width = bounds().width();
    qreal height = 0;
    if (m_document) {
        m_document->setTextWidth(width);
        height = m_document->size().height();
    }
    height = std::max(height, bounds().height());
    m_pageView->setFrame(QRectF(0, 0, width, m_document ? height : 0));
    m_scrollView->setContentSize(QSizeF(width, m_document ? height : 0));
    m_pageView->setNeedsDisplay();
}

QString WebView::pageText() const {
    return m_document ? m_document->toPlainText() : QString();
}

QRectF WebView::rectForLink(const QString& href) const {
    if (!m_document) {
        return {};
    }
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor() ||
                fragment.charFormat().anchorHref() != href) {
                continue;
            }
            const QTextLayout* layout = block.layout();
            const int start = fragment.position() - block.position();
            const QTextLine line = layout->lineForTextPosition(start);
            if (!line.isValid()) {
                continue;
            }
            const int end =
                std::min(start + fragment.length(), line.textStart() + line.textLength());
            const qreal left = line.cursorToX(start);
            const qreal right = line.cursorToX(end);
            const QRectF inPage(layout->position() + QPointF(left, line.y()),
                                QSizeF(std::max<qreal>(1, right - left), line.height()));
            const QRectF inView = m_pageView->convertRectToView(inPage, this);
            return inView.intersected(bounds());
        }
    }
    return {};
}

}  // namespace platform
