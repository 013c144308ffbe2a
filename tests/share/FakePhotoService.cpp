/*
 * Serves GET requests under /PhotoServer/ through handle(), which logs each request with its
 * signature verdict and any decrypted binding password, then picks a scripted answer, a signature
 * refusal or the action's normal XML. holdWhileHanging() runs after handle(), so a held request is
 * already logged. The accounts, devices, bucket, scripted answers, held actions and request log
 * all share m_mutex, because tests write them while server threads read them. The application
 * finds the service only after start() succeeds and sets the environment variable.
 */
#include "share/FakePhotoService.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr auto kWebSafe = QByteArray::Base64UrlEncoding | QByteArray::KeepTrailingEquals;

// Each pair becomes one child of <answer>, with its value HTML-escaped and its name used as given;
// {{"success", "1"}} gives <answer><success>1</success></answer> after the XML declaration.
QByteArray xml(const std::vector<std::pair<const char*, QString>>& children) {
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><answer>";
    for (const auto& [name, value] : children) {
        body += QByteArray("<") + name + ">" + value.toHtmlEscaped().toUtf8() + "</" + name + ">";
    }
    return body + "</answer>";
}

}  // namespace

FakePhotoService::FakePhotoService(QString key) : m_key(std::move(key)) {
    m_http.http().Get(
        R"(/PhotoServer/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            int status = 200;
            const QString target = QString::fromStdString(request.target);
            const QByteArray body = handle(target, status);
            // The action is read again from the raw target, so a held action is matched even when
            // the signature was bad.
            holdWhileHanging(QUrlQuery(QUrl(target).query())
                                 .queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded));
            response.status = status;
            response.set_content(body.constData(), static_cast<size_t>(body.size()), "text/xml");
        });
}

FakePhotoService::~FakePhotoService() {
    m_http.stop();
    qunsetenv("PELMORA_PHOTO_SERVICE_URL");
}

bool FakePhotoService::start() {
    if (!m_http.start()) {
        return false;
    }
    // The variable is set only after listening succeeds, so a failed start leaves the
    // application's address as it was.
    qputenv("PELMORA_PHOTO_SERVICE_URL", baseUrl().toUtf8());
    return true;
}

void FakePhotoService::hang(const QString& action) {
    const std::lock_guard lock(m_mutex);
    m_hanging.push_back(action);
}

void FakePhotoService::release(const QString& action) {
    const std::lock_guard lock(m_mutex);
    // Every copy of the action is removed, so a single release undoes repeated hang() calls.
    m_hanging.erase(std::remove(m_hanging.begin(), m_hanging.end(), action), m_hanging.end());
}

void FakePhotoService::holdWhileHanging(const QString& action) {
    std::unique_lock lock(m_mutex);
    // Answers nothing while the service runs; the client must give up on its own.
    while (std::find(m_hanging.begin(), m_hanging.end(), action) != m_hanging.end()) {
        // The lock is dropped for the stop check and the 20 ms sleep, so hang(), release() and
        // other handlers can take it. It is taken again before m_hanging is checked once more.
        lock.unlock();
        if (m_http.isStopping()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
    }
}

void FakePhotoService::addAccount(const QString& email, const Account& account) {
    const std::lock_guard lock(m_mutex);
    m_accounts[email] = account;
}

void FakePhotoService::bindDevice(const QString& uuid, const QString& userID,
                                  const QString& userName) {
    const std::lock_guard lock(m_mutex);
    m_devices[uuid] = {userID, userName};
}

void FakePhotoService::setBucket(const QString& bucket) {
    const std::lock_guard lock(m_mutex);
    m_bucket = bucket;
}

void FakePhotoService::answer(const QString& action, int status, const QByteArray& body) {
    const std::lock_guard lock(m_mutex);
    m_answers[action] = {status, body};
}

std::vector<FakePhotoService::Request> FakePhotoService::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<FakePhotoService::Request> FakePhotoService::requests(const QString& action) const {
    std::vector<Request> picked;
    for (const Request& request : requests()) {
        if (request.action == action) {
            picked.push_back(request);
        }
    }
    return picked;
}

QByteArray FakePhotoService::signature(const QByteArray& text, const QString& key) {
    // The key text is web-safe Base64 for the HMAC key bytes. The 20-byte SHA-1 digest comes back
    // as 28 web-safe characters ending in one '='.
    const QByteArray keyBytes = QByteArray::fromBase64(key.toLatin1(), kWebSafe);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), keyBytes.constData(), static_cast<int>(keyBytes.size()),
         reinterpret_cast<const unsigned char*>(text.constData()), static_cast<size_t>(text.size()),
         digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), length).toBase64(kWebSafe);
}

std::optional<QByteArray> FakePhotoService::decryptPassword(const QByteArray& webSafeCipher,
                                                            const QString& key) {
    const QByteArray cipher = QByteArray::fromBase64(webSafeCipher, kWebSafe);
    // The key's UTF-8 bytes are cut or zero-padded to the 32 bytes AES-256 takes, so a 10-byte key
    // gets 22 zero bytes.
    QByteArray keyBytes = key.toUtf8().left(32);
    keyBytes.resize(32, '\0');
    const unsigned char iv[16] = {};
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // The buffer has one block more than the cipher, since EVP may write up to a block past the
    // input. It is cut afterwards to the bytes actually written.
    QByteArray plain(cipher.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // If any step fails, the result is nullopt. This includes the final step when the last block's
    // padding does not check out, as happens with a wrong key.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(keyBytes.constData()), iv) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1) {
        return std::nullopt;
    }
    plain.resize(written + last);
    return plain;
}

QByteArray FakePhotoService::handle(const QString& rawTarget, int& status) {
    Request request;
    request.rawTarget = rawTarget;
    // The last "&signature=" splits the target. Everything before it, path and '?' included, is
    // the signed text, and the 11 marker characters are skipped to reach the signature. For
    // "/PhotoServer/a?action=x&signature=Zg==", the signed text is "/PhotoServer/a?action=x". A
    // target without the marker is never valid.
    const qsizetype mark = rawTarget.lastIndexOf(QStringLiteral("&signature="));
    const QString signedPart = mark < 0 ? rawTarget : rawTarget.left(mark);
    request.signatureValid =
        mark >= 0 && rawTarget.mid(mark + 11).toLatin1() == signature(signedPart.toUtf8(), m_key);
    // Without '?', indexOf gives -1, so the whole signed part is read as the query.
    request.query = QUrlQuery(signedPart.mid(signedPart.indexOf(u'?') + 1));
    const auto value = [&request](const char* name) {
        return request.query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    request.action = value("action");
    if (request.action == QLatin1String("shareBind")) {
        // A password that fails to decrypt leaves request.password empty, and an empty password
        // matches no account below.
        if (auto plain = decryptPassword(value("passWord").toLatin1(), m_key)) {
            request.password = QString::fromUtf8(*plain);
        }
    }
    const std::lock_guard lock(m_mutex);
    // The request is logged before any answer is chosen, so refused and scripted requests are
    // logged too.
    m_requests.push_back(request);
    // A scripted answer takes precedence even over a bad signature.
    if (auto it = m_answers.find(request.action); it != m_answers.end()) {
        status = it->second.first;
        return it->second.second;
    }
    // A bad signature gets status 200 with success 0. Only an unknown action gets 404.
    if (!request.signatureValid) {
        return xml({{"success", QStringLiteral("0")}, {"reason", QStringLiteral("signature")}});
    }
    if (request.action == QLatin1String("shareQuery")) {
        const auto device = m_devices.find(value("UUID"));
        if (device == m_devices.end()) {
            return xml({{"success", QStringLiteral("0")}});
        }
        return xml({{"success", QStringLiteral("1")},
                    {"userID", device->second.first},
                    {"userName", device->second.second}});
    }
    if (request.action == QLatin1String("shareBind")) {
        // The lookup uses the "userId" value against the keys given to addAccount().
        const auto account = m_accounts.find(value("userId"));
        if (account == m_accounts.end() || request.password != account->second.password) {
            return xml({{"success", QStringLiteral("0")}, {"reason", QStringLiteral("refused")}});
        }
        return xml({{"success", QStringLiteral("1")},
                    {"userID", account->second.userID},
                    {"userName", account->second.userName}});
    }
    if (request.action == QLatin1String("judgeAppearLimit")) {
        if (m_bucket.isEmpty()) {
            return xml({{"success", QStringLiteral("true")}});
        }
        return xml({{"success", QStringLiteral("true")}, {"reason", m_bucket}});
    }
    if (request.action == QLatin1String("appearTopic")) {
        return xml({{"success", QStringLiteral("true")}});
    }
    status = 404;
    return xml({{"success", QStringLiteral("0")}});
}
