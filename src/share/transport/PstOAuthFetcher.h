// PstOAuthFetcher: runs one signed request on the main event loop and answers it once: finish
// with the ticket and the answer body, or fail with the ticket and an error text. The ticket
// tells the HTTP status and whether the request succeeded (an answer below status 400).
//
// Every request, whatever its method, goes through a platform::BoundedReply: one that moves no
// data for kInactivityTimeoutMs fails, one that has not ended by the overall deadline (deadlineMs,
// a setting) fails, and an answer longer than kMaxAnswerBytes (or announcing more) fails, so a
// silent, trickling or endless service cannot hold a share; the network reads at most
// kReadAheadBytes ahead of the cap check, so no more than the cap and that read-ahead is ever
// held. An answer cut off after its status (the connection lost before its length, a broken
// chunk) is a failure, never a short success. Neither the request's address, headers or body nor
// the answer is ever logged. Deleting the fetcher aborts its request without an answer. Main
// thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "share/transport/PstOAuthRequest.h"

namespace platform {
class BoundedReply;
}

struct PstOAuthTicket {
    int status = 0;
    bool didSucceed = false;
};

class PstOAuthFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kInactivityTimeoutMs = 10000;
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
    static constexpr qint64 kReadAheadBytes = 256 * 1024;

    using Finish = std::function<void(const PstOAuthTicket&, const QByteArray& body)>;
    using Fail = std::function<void(const PstOAuthTicket&, const QString& error)>;

    explicit PstOAuthFetcher(QObject* parent = nullptr);
    ~PstOAuthFetcher() override;

    // Prepares and starts the request; a request already running is aborted first, unanswered.
    void fetchDataWithRequest(PstOAuthRequest request, Finish finish, Fail fail);
    // The same for a request that carries no OAuth signature (its own headers and body).
    void fetchData(QNetworkRequest request, const QByteArray& method, const QByteArray& body,
                   Finish finish, Fail fail);
    bool isRunning() const { return !m_answer.isNull(); }
    void cancel();

    // Deletes the cookies the sign-in pages kept for `url` (the sharers' requests keep none).
    static void deleteCookiesForURL(const QUrl& url);
    // The overall deadline of a request: the setting PELMORA_SHARE_REQUEST_DEADLINE_SECONDS.
    static int deadlineMs();

private:
    void answered(platform::BoundedReply* answer);

    QPointer<platform::BoundedReply> m_answer;
    Finish m_finish;
    Fail m_fail;
};
