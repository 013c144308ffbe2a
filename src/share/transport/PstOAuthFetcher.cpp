/*
 * Runs one HTTP request at a time through platform::BoundedReply and reports it to a finish or a
 * fail callback. fetchDataWithRequest turns a signed request into its network request, method and
 * body and hands them to fetchData. fetchData cancels any running answer, stores the callbacks and
 * sends. m_answer marks the current answer. answered() ignores an answer that is no longer
 * current, takes the callbacks, and maps the outcome to either a body or an error text.
 */
#include "share/transport/PstOAuthFetcher.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

#include "platform/http/BoundedReply.h"
#include "platform/services/BuildSetting.h"
#include "platform/services/WebView.h"

PstOAuthFetcher::PstOAuthFetcher(QObject* parent) : QObject(parent) {}

PstOAuthFetcher::~PstOAuthFetcher() {
    cancel();
}

void PstOAuthFetcher::deleteCookiesForURL(const QUrl& url) {
    platform::WebView::deleteCookiesForURL(url);
}

// A setting that is not a number, is zero or negative, or exceeds one day falls back to 300
// seconds. Example: "90" gives 90000 ms, while "0" gives 300000.
int PstOAuthFetcher::deadlineMs() {
    constexpr int kFallbackSeconds = 300;
    bool ok = false;
    const int seconds = platform::BuildSetting::value("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS",
                                                      PELMORA_SHARE_REQUEST_DEADLINE_SECONDS)
                            .toInt(&ok);
    return (ok && seconds > 0 && seconds <= 24 * 3600 ? seconds : kFallbackSeconds) * 1000;
}

void PstOAuthFetcher::cancel() {
    // m_answer is cleared before the abort. A finished signal raised during the abort then finds
    // the answer no longer current, and nothing is reported.
    if (platform::BoundedReply* answer = m_answer) {
        m_answer.clear();
        answer->abort();
        answer->deleteLater();
    }
}

void PstOAuthFetcher::fetchDataWithRequest(PstOAuthRequest request, Finish finish, Fail fail) {
    QNetworkRequest networkRequest = request.networkRequest();
    fetchData(std::move(networkRequest), request.HTTPMethod().toLatin1(), request.body(),
              std::move(finish), std::move(fail));
}

void PstOAuthFetcher::fetchData(QNetworkRequest request, const QByteArray& method,
                                const QByteArray& body, Finish finish, Fail fail) {
    cancel();
    m_finish = std::move(finish);
    m_fail = std::move(fail);
    // The inactivity timeout is set on the request itself; the byte cap, the overall deadline and
    // the read-ahead go to BoundedReply.
    request.setTransferTimeout(kInactivityTimeoutMs);
    auto* answer = platform::BoundedReply::send(
        method, std::move(request), body,
        {kMaxAnswerBytes, std::chrono::milliseconds(deadlineMs()), kReadAheadBytes}, this);
    m_answer = answer;
    connect(answer, &platform::BoundedReply::finished, this, [this, answer] { answered(answer); });
}

void PstOAuthFetcher::answered(platform::BoundedReply* answer) {
    // The answer is scheduled for deletion whether or not it is still current.
    answer->deleteLater();
    if (answer != m_answer) {
        return;
    }
    m_answer.clear();
    PstOAuthTicket ticket;
    ticket.status = answer->status();
    // Take the callbacks first: either may start the next request on this fetcher.
    Finish finish = std::move(m_finish);
    Fail fail = std::move(m_fail);
    QString error;
    switch (answer->outcome()) {
        case platform::BoundedReply::Outcome::Complete:
        // Running is treated like Complete: no error text is set, so the body goes to finish.
        case platform::BoundedReply::Outcome::Running:
            break;
        case platform::BoundedReply::Outcome::TooLarge:
            error = QStringLiteral("The answer was too long");
            break;
        case platform::BoundedReply::Outcome::TooLate:
            error = QStringLiteral("The service did not answer in time");
            break;
        case platform::BoundedReply::Outcome::CutShort:
            error = QStringLiteral("The answer was cut off");
            break;
        case platform::BoundedReply::Outcome::Unreachable:
        case platform::BoundedReply::Outcome::Broken:
            // No status, or the answer broke off after it.
            error = answer->networkErrorString();
            break;
    }
    if (!error.isEmpty()) {
        if (fail) {
            fail(ticket, error);
        }
        return;
    }
    // Statuses of 400 and up still reach finish, with didSucceed false, so callers can read error
    // bodies.
    ticket.didSucceed = ticket.status < 400;
    if (finish) {
        finish(ticket, answer->body());
    }
}
