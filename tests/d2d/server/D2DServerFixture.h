// What the server tests share: a fresh sandbox with a document root (home()/root, holding an
// empty "album" folder), the embedded server on 127.0.0.1 serving it unpublished, and helpers
// to restart it with other limits, write files, hold connections from other addresses, sign
// requests with this run's credential and list what uploads left behind.
#pragma once

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <memory>

#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DFileService.h"
#include "support/PlatformTest.h"
#include "support/RawHttpClient.h"
#include "support/RawHttpConnection.h"

class D2DServerFixture : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        root = home() + QStringLiteral("/root");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/album")));
    }
    void TearDown() override {
        server.reset();
        PlatformTest::TearDown();
    }

    // Starts the server for `delegate`; connections idle for `idleTimeoutMs` are closed.
    void startServer(D2DServerDelegate* delegate, int idleTimeoutMs) {
        server = std::make_unique<D2DServer>();
        server->setListenAddress(QHostAddress::LocalHost);
        server->setPublishing(false);
        server->setDocumentRoot(root);
        server->setD2dDelegate(delegate);
        server->setIdleTimeout(idleTimeoutMs);
        server->setUploadBudget(uploadBudget);
        ASSERT_TRUE(server->start());
    }

    void restartWith(const D2DServerLimits& limits) {
        server->stop();
        server->setLimits(limits);
        ASSERT_TRUE(server->start());
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Lets this process hold `descriptors` files at once if the hard limit allows: each host of the
    // many-host tests holds a socket at both ends. False when it cannot.
    static bool allowDescriptors(rlim_t descriptors) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return false;
        }
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < descriptors) {
            if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < descriptors) {
                return false;
            }
            limit.rlim_cur = descriptors;
            return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
        }
        return true;
    }

    // A connection held open, from any address of 127/8.
    std::unique_ptr<testsupport::RawHttpConnection> connect(const char* from = "127.0.0.1") const {
        return std::make_unique<testsupport::RawHttpConnection>(quint16(server->port()), from);
    }

    testsupport::RawHttpClient client() const {
        return testsupport::RawHttpClient(quint16(server->port()));
    }

    // A nonce of the server, from the challenge to a request without a credential.
    QByteArray freshNonce() const {
        return testsupport::RawHttpClient::challengeParameter(
            client().exchange("GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n"), "nonce");
    }

    // The Authorization header line for a request, after asking the server for a nonce.
    QByteArray authorization(const QByteArray& method, const QByteArray& target,
                             const QString& password) const {
        return testsupport::RawHttpClient::digestAuthorization(
            server->webAlbumUser(), server->realm(), password, method, target, freshNonce());
    }
    QByteArray authorization(const QByteArray& method, const QByteArray& target) const {
        return authorization(method, target, server->webAlbumPassword());
    }

    // Files anywhere under D2D_Files other than the database: what uploads left behind.
    static QStringList uploadedFiles() {
        QStringList files;
        QDir top(D2DFileService::rootPath());
        for (const QString& entry :
             top.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            files.append(entry);
        }
        QDir tmp(top.filePath(QStringLiteral("tmp")));
        for (const QString& folder : tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& entry :
                 QDir(tmp.filePath(folder)).entryList(QDir::Files | QDir::Hidden)) {
                files.append(folder + QLatin1Char('/') + entry);
            }
        }
        return files;
    }

    QString root;
    qint64 uploadBudget = D2DServer::kDefaultUploadBudget;  // set before startServer
    std::unique_ptr<D2DServer> server;
};
