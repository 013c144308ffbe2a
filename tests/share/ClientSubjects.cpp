/*
 * Builds the two ClientSubjects a client-sharer test can adopt. Each one starts its fake service
 * and points every host of a fresh sharer at that service's base URL, with a "/callback" address
 * on the same host. It also records the token and expiry setting names, the request keys for user
 * info and upload, and the fake's user id and name for the tests to check against.
 */
#include "share/ClientSubjects.h"

#include "share/FakeFacebookService.h"
#include "share/FakeRenrenService.h"
#include "share/services/facebook/PstFacebook.h"
#include "share/services/renren/PstRenren.h"

namespace sharetest {

ClientSubject facebookSubject() {
    ClientSubject subject;
    subject.service = std::make_unique<FakeFacebookService>();
    const QUrl base(subject.service->baseUrl());
    auto sharer = std::make_unique<PstFacebook>();
    // Facebook's sharer takes three hosts plus the callback, and all three are the one fake.
    sharer->setHosts(base, base, base, QUrl(subject.service->baseUrl() + "/callback"));
    subject.sharer = std::move(sharer);
    subject.tokenName = QStringLiteral("FBAccessToken");
    subject.dateName = QStringLiteral("FBExpirationDate");
    subject.userInfoKey = "/me";
    subject.uploadKey = "/method/photos.upload";
    subject.userId = QString::fromLatin1(FakeFacebookService::kUserId);
    subject.userName = QString::fromLatin1(FakeFacebookService::kUserName);
    return subject;
}

ClientSubject renrenSubject() {
    ClientSubject subject;
    subject.service = std::make_unique<FakeRenrenService>();
    const QUrl base(subject.service->baseUrl());
    auto sharer = std::make_unique<PstRenren>();
    // Renren's setHosts takes one host fewer than Facebook's, and again every host is the same
    // fake.
    sharer->setHosts(base, base, QUrl(subject.service->baseUrl() + "/callback"));
    subject.sharer = std::move(sharer);
    subject.tokenName = QStringLiteral("RRAccessToken");
    subject.dateName = QStringLiteral("RRExpirationDate");
    subject.userInfoKey = "users.getInfo";
    subject.uploadKey = "photos.upload";
    // The Renren fake's user id is a number, so it is turned into text here; Facebook's is already
    // a string.
    subject.userId = QString::number(FakeRenrenService::kUserId);
    subject.userName = QString::fromLatin1(FakeRenrenService::kUserName);
    return subject;
}

}  // namespace sharetest
