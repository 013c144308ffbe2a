// Feeds arbitrary bytes to the sharers' answer readers (form, JSON and XML answers of the social
// services). The first byte picks the reader, the second the HTTP status the answer came with;
// the rest is the body. Nothing may crash, and what a reader promises of its result must hold.
//
// A new reader is one line in kReaders.
#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "platform/core/Log.h"
#include "share/services/PstFailedPost.h"
#include "share/services/PstOAuthSharer.h"
#include "share/services/SocialAnswer.h"
#include "share/services/facebook/PstFacebook.h"
#include "share/services/flickr/FlickrAnswer.h"
#include "share/services/kaixin/PstKaixin.h"
#include "share/services/netease/Pst163.h"
#include "share/services/qq/PstQQ.h"
#include "share/services/renren/PstRenren.h"
#include "share/services/sina/PstSinaWeibo.h"
#include "share/services/twitter/PstTwitter.h"
#include "share/transport/PstOAuthRequest.h"

namespace {

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

// A client answer is either read (a map or a list) or an error text of bounded length.
SocialAnswer socialAnswer(int status, const QByteArray& body) {
    const SocialAnswer answer = SocialAnswer::read(status, body);
    check(answer.isRead() == answer.result.isValid());
    if (answer.isRead()) {
        check(answer.result.typeId() == QMetaType::QVariantMap ||
              answer.result.typeId() == QMetaType::QVariantList);
    } else {
        check(answer.error.size() <= SocialAnswer::kMaxErrorLength);
    }
    return answer;
}

void user(const std::optional<PstUser>& read) {
    check(!read || !read->userID().isEmpty());
}

using Reader = void (*)(int status, const QByteArray& body);

const Reader kReaders[] = {
    [](int, const QByteArray& b) { (void)PstOAuthToken::fromResponseBody(b); },
    [](int, const QByteArray& b) { (void)PstOAuthSharer::userFromVerifyAnswer(b); },
    [](int, const QByteArray& b) { (void)PstOAuthSharer::friendsFromAnswer(b); },
    [](int s, const QByteArray& b) { (void)PstFailedPost::errorText(s, b); },
    [](int, const QByteArray& b) { (void)PstTwitter::errorText(b); },
    [](int, const QByteArray& b) { (void)PstTwitter::pictureAddress(b); },
    [](int s, const QByteArray& b) { user(PstFacebook::userFromMe(socialAnswer(s, b).result)); },
    [](int s, const QByteArray& b) {
        user(PstRenren::userFromUsersGetInfo(socialAnswer(s, b).result));
    },
    [](int, const QByteArray& b) { (void)FlickrAnswer::fromJson(b); },
    [](int, const QByteArray& b) { (void)Pst163::uploadedImageURL(b); },
    [](int, const QByteArray& b) { user(PstKaixin::userFromKaixinAnswer(b)); },
    [](int, const QByteArray& b) { (void)PstKaixin::friendsPage(b); },
    [](int, const QByteArray& b) { user(PstQQ::userFromQQAnswer(b)); },
    [](int, const QByteArray& b) { (void)PstQQ::postFailure(b); },
    [](int, const QByteArray& b) { (void)PstQQ::friendsPage(b); },
    [](int, const QByteArray& b) { (void)PstSinaWeibo::authorizeAnswer(b); },
    [](int, const QByteArray& b) { (void)PstSinaWeibo::statusErrorText(b); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "SharerAnswerFuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static const bool quiet = [] {
        platform::setLogSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
    if (size < 2) {
        return 0;
    }
    const Reader read = kReaders[data[0] % std::size(kReaders)];
    // Statuses from 100 to 610, so both sides of 400 and 500 come up.
    const int status = 100 + data[1] * 2;
    read(status, QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)));
    return 0;
}
