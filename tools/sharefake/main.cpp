// pelmora_sharefake: the sharers' fake services on 127.0.0.1, for trying the sharers by hand. It
// starts every fake and prints the settings that point the application at them:
//
//     scripts/s3-loopback.sh start /tmp/pelmora-s3        (cloud storage for the photo service)
//     build/tools/sharefake/pelmora_sharefake --s3 /tmp/pelmora-s3
//     env <the printed settings> build/src/app/pelmora
//
// Without --s3 the maker's photo service still binds accounts, but an upload has no storage.
// --record FILE appends a line per request any fake answered to FILE ("<port> <method> <path>
// <status>"), for scripts that check what reached the fakes. --hold FILE makes the fakes slow:
// while FILE exists, each answer waits (at most a minute) before it is sent.
// The fakes are the tests' own (tests/share): they check signatures, bodies and credentials as
// the services would, print nothing per request, and answer with the services' shapes. Each
// listens on a free port; Ctrl+C stops them all.
//
// Adding a fake is one entry of kFakes: its name, its class, and the settings with "{base}" where
// the fake's address goes.
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackHttpServer.h"
#include "share/FakeFacebookService.h"
#include "share/FakeFlickrService.h"
#include "share/FakeKaixinService.h"
#include "share/FakeNetEaseService.h"
#include "share/FakeOAuthService.h"
#include "share/FakePhotoService.h"
#include "share/FakeQQService.h"
#include "share/FakeRenrenService.h"
#include "share/FakeSignInForm.h"
#include "share/FakeSinaService.h"
#include "share/FakeTumblrService.h"
#include "share/FakeTwitterService.h"

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

struct Fake {
    const char* name;
    // Starts the fake (it listens once this returns) and answers its address.
    std::function<std::shared_ptr<void>(std::string& base)> start;
    Settings settings;
    const char* note = "";
};

template <typename Service>
Fake fake(const char* name, Settings settings, const char* note = "") {
    return {name,
            [](std::string& base) {
                auto service = std::make_shared<Service>();
                base = service->baseUrl().toStdString();
                return std::shared_ptr<void>(service);
            },
            std::move(settings), note};
}

// The settings of a microblog fake that signs like Twitter: its host, callback and keys.
Settings microblog(const std::string& service, const std::string& hostSetting) {
    const std::string prefix = "PELMORA_" + service;
    return {{hostSetting, "{base}"},
            {prefix + "_CALLBACK_URL", "{base}/callback"},
            {prefix + "_CONSUMER_KEY", FakeOAuthService::kConsumerKey},
            {prefix + "_CONSUMER_SECRET", FakeOAuthService::kConsumerSecret}};
}

constexpr const char* kSignInOnPage = "sign in on the fake's page with the web account below";
constexpr const char* kAllowOnPage = "sign in with \"Allow\" on the fake's page";

// The fake signs with the key the application is built with; an empty one would refuse every
// request the application signs.
static_assert(sizeof(PELMORA_PHOTO_SERVICE_KEY) == 32 + 1,
              "the photo service key is 32 characters (PELMORA_PHOTO_SERVICE_KEY)");

// The maker's photo service's account, and the storage settings scripts/s3-loopback.sh wrote.
constexpr const char* kPhotoEmail = "ann@example.org";
constexpr const char* kPhotoPassword = "photo pass";
Settings storageSettings;

const std::vector<Fake> kFakes = {
    fake<FakeTwitterService>(
        "Twitter",
        {{"PELMORA_TWITTER_SIGNIN_HOST", "{base}"},
         {"PELMORA_TWITTER_API_HOST", "{base}"},
         {"PELMORA_TWITTER_PICTURE_HOST", "{base}"},
         {"PELMORA_TWITTER_CALLBACK_URL", "{base}/callback"},
         {"PELMORA_TWITTER_CONSUMER_KEY", FakeOAuthService::kConsumerKey},
         {"PELMORA_TWITTER_CONSUMER_SECRET", FakeOAuthService::kConsumerSecret}},
        kAllowOnPage),
    fake<FakeTumblrService>("Tumblr", {{"PELMORA_TUMBLR_HOST", "{base}"}},
                            "sign in with the account below"),
    fake<FakeFlickrService>("Flickr",
                            {{"PELMORA_FLICKR_API_HOST", "{base}"},
                             {"PELMORA_FLICKR_WEB_HOST", "{base}"},
                             {"PELMORA_FLICKR_CALLBACK_URL", "{base}/callback"},
                             {"PELMORA_FLICKR_API_KEY", FakeFlickrService::kApiKey},
                             {"PELMORA_FLICKR_SECRET", FakeFlickrService::kSecret}},
                            kSignInOnPage),
    fake<FakeNetEaseService>("NetEase", microblog("NETEASE", "PELMORA_NETEASE_API_HOST"),
                             kAllowOnPage),
    fake<FakeKaixinService>("Kaixin", microblog("KAIXIN", "PELMORA_KAIXIN_API_HOST"), kAllowOnPage),
    fake<FakeQQService>("Tencent", microblog("QQ", "PELMORA_QQ_HOST"), kAllowOnPage),
    fake<FakeSinaService>("Sina",
                          {{"PELMORA_SINA_API_HOST", "{base}"},
                           {"PELMORA_SINA_CONSUMER_KEY", FakeOAuthService::kConsumerKey},
                           {"PELMORA_SINA_CONSUMER_SECRET", FakeOAuthService::kConsumerSecret}},
                          "sign in with the account below"),
    fake<FakeFacebookService>("Facebook",
                              {{"PELMORA_FACEBOOK_DIALOG_HOST", "{base}"},
                               {"PELMORA_FACEBOOK_GRAPH_HOST", "{base}"},
                               {"PELMORA_FACEBOOK_API_HOST", "{base}"}},
                              kSignInOnPage),
    fake<FakeRenrenService>(
        "Renren", {{"PELMORA_RENREN_DIALOG_HOST", "{base}"}, {"PELMORA_RENREN_API_HOST", "{base}"}},
        kSignInOnPage),
    {"Photo",
     [](std::string& base) {
         auto service =
             std::make_shared<FakePhotoService>(QString::fromLatin1(PELMORA_PHOTO_SERVICE_KEY));
         if (!service->start()) {
             return std::shared_ptr<void>();
         }
         service->addAccount(
             QString::fromLatin1(kPhotoEmail),
             {QString::fromLatin1(kPhotoPassword), QStringLiteral("42"), QStringLiteral("Ann")});
         for (const auto& [name, value] : storageSettings) {
             if (name == "PELMORA_S3_BUCKET") {
                 service->setBucket(QString::fromStdString(value));
             }
         }
         base = service->baseUrl().toStdString();
         return std::shared_ptr<void>(service);
     },
     {{"PELMORA_PHOTO_SERVICE_URL", "{base}"}},
     "the maker's photo service: bind with the account below"},
};

// The NAME=value lines of scripts/s3-loopback.sh's s3.env in `folder`.
bool readStorageSettings(const char* folder) {
    QFile file(QString::fromLocal8Bit(folder) + QStringLiteral("/s3.env"));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) {
            storageSettings.emplace_back(line.left(eq).toStdString(),
                                         line.mid(eq + 1).toStdString());
        }
    }
    return true;
}

std::string filled(std::string text, const std::string& base) {
    const std::string mark = "{base}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), base);
        at += base.size();
    }
    return text;
}

// Single quotes for a shell, so that the secrets' "&" and the like survive a copy and paste.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 < argc && std::strcmp(argv[i], "--s3") == 0) {
            if (!readStorageSettings(argv[i + 1])) {
                std::fprintf(stderr,
                             "%s/s3.env cannot be read: run scripts/s3-loopback.sh start %s\n",
                             argv[i + 1], argv[i + 1]);
                return 1;
            }
        } else if (i + 1 < argc && std::strcmp(argv[i], "--record") == 0) {
            LoopbackHttpServer::setRequestLog(QString::fromLocal8Bit(argv[i + 1]));
        } else if (i + 1 < argc && std::strcmp(argv[i], "--hold") == 0) {
            LoopbackHttpServer::setAnswerHold(QString::fromLocal8Bit(argv[i + 1]));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--s3 <folder of scripts/s3-loopback.sh>] [--record <file>] "
                         "[--hold <file>]\n",
                         argv[0]);
            return 2;
        }
    }
    // Ctrl+C and termination are waited for below, never delivered to a thread of a fake.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::vector<std::shared_ptr<void>> running;
    std::string environment;
    for (const Fake& entry : kFakes) {
        std::string base;
        running.push_back(entry.start(base));
        if (!running.back()) {
            std::fprintf(stderr, "%s: the fake did not start\n", entry.name);
            return 1;
        }
        std::printf("%-8s %s  (%s)\n", entry.name, base.c_str(), entry.note);
        for (const auto& [name, value] : entry.settings) {
            environment += " " + name + "=" + quoted(filled(value, base));
        }
    }
    std::printf("\nTumblr's account: %s / %s\n", FakeTumblrService::kEmail,
                FakeTumblrService::kPassword);
    std::printf("Sina's account: %s / %s\n", FakeSinaService::kUser, FakeSinaService::kPassword);
    std::printf("Web sign-in pages' account: %s / %s\n", fakesignin::kUser, fakesignin::kPassword);
    std::printf("Photo service's account: %s / %s\n", kPhotoEmail, kPhotoPassword);
    for (const auto& [name, value] : storageSettings) {
        environment += " " + name + "=" + quoted(value);
    }
    if (storageSettings.empty()) {
        std::printf("No cloud storage (--s3): photo uploads fail.\n");
    }
    std::printf(
        "\nRun the application against them with:\n\n    env%s build/src/app/pelmora\n\n"
        "Ctrl+C stops the fakes.\n",
        environment.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
