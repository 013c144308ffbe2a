// d2d_peer --home DIR [--port N] [--accept yes|no] [--discover]
//
// By default it serves 127.0.0.1 only and knows peers by "peer"; with --discover it serves every
// address, publishes its service and finds peers through the discovery daemon, as the
// application does.
//
// Commands (one a line): "peer HOST PORT", "text DEVICEID TEXT...", "pic DEVICEID PATH",
// "chat DEVICEID" (opens a chat with that peer), "endchat", "album TITLE" (a new album with one
// photo), "count ALBUMID" (its photos), "jpeg PATH" (writes a picture there), "quit".
// Events (one a line): "READY PORT DEVICEID", "PEER DEVICEID NAME", "ASKED DEVICEID",
// "ANSWER MESSAGEID HTTP-ANSWER", "FAILED MESSAGEID ERROR", "UPLOADED MESSAGEID",
// "UPLOADFAILED MESSAGEID ERROR", "VERDICT MESSAGEID STATUS",
// "RECEIVED TYPE DEVICEID MESSAGEID TEXT-OR-PICTURE-PATH", "ACTIVITY show|hide",
// "WEB USER PASSWORD" (the web album's credential), "ALBUM ALBUMID", "COUNT N", "JPEG PATH",
// "ICON PICID" (a received picture's preview and icon were made, or it was refused).
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QUrl>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "d2d/D2DNames.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/web/D2DWebAlbum.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/services/DeviceFacts.h"
#include "shell/image/COImage.h"

namespace {

// Draws a 480x360 checkerboard of 40-pixel squares in two shades of one hue, so each command can
// make a picture without any input file.
QImage samplePicture(int hue) {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 160, 220));
    for (int y = 0; y < image.height(); y += 40) {
        // Every other band of rows starts 40 pixels in, which offsets the dark squares; for
        // example, row band 0 starts at x=0 and row band 1 starts at x=40.
        for (int x = (y / 40) % 2 * 40; x < image.width(); x += 80) {
            for (int dy = 0; dy < 40 && y + dy < image.height(); ++dy) {
                for (int dx = 0; dx < 40 && x + dx < image.width(); ++dx) {
                    image.setPixel(x + dx, y + dy, QColor::fromHsv(hue, 200, 120).rgb());
                }
            }
        }
    }
    return image;
}

// Each event is flushed at once, so a process reading this tool's output sees it immediately
// rather than when the buffer fills.
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Chat screen handed out by PeerManager::makeChatScreen; it keeps the peer entry it was opened for
// and reports delivery failures and disconnection as event lines.
class ConsoleChat : public D2DChatScreen {
public:
    explicit ConsoleChat(std::shared_ptr<D2DNetService> entry) : m_entry(std::move(entry)) {}
    std::shared_ptr<D2DNetService> dService() const override { return m_entry; }
    void messageNotDelivered(qint32 messageID) override {
        say(QStringLiteral("NOTDELIVERED %1").arg(messageID));
    }
    void disconnected() override { say(QStringLiteral("DISCONNECTED")); }

private:
    std::shared_ptr<D2DNetService> m_entry;
};

// One delegate, owned by main, is set on every message sent through the "text" and "pic" commands;
// it turns answers, failures and upload results into event lines keyed by message ID.
class ConsoleDelegate : public D2DMessageInfoDODelegate {
public:
    void messageSendDidRecieveResponseWithMessage(const QVariantMap& response,
                                                  const Message& message) override {
        say(QStringLiteral("ANSWER %1 %2")
                .arg(message->MessageID())
                .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(response))
                                           .toJson(QJsonDocument::Compact))));
    }
    void messageSendFailedRecieveResponseWithMessage(const QString& error,
                                                     const Message& message) override {
        say(QStringLiteral("FAILED %1 %2").arg(message->MessageID()).arg(error));
    }
    void picUploadFinishedFromMessage(const Picture&, const Message& message) override {
        say(QStringLiteral("UPLOADED %1").arg(message->MessageID()));
    }
    void picUploadFailedFromMessageWithError(const Picture&, const Message& message,
                                             const QString& error) override {
        say(QStringLiteral("UPLOADFAILED %1 %2").arg(message->MessageID()).arg(error));
    }
};

class PeerManager : public D2DManager {
public:
    PeerManager(int port, bool accept, bool discover) : m_accept(accept) {
        // Without --discover the server is limited to the loopback address, and peers are then
        // known only through the "peer" command.
        setLoopbackOnly(!discover);
        makeServer()->setPort(port);
    }

    // Every incoming request is reported as ASKED and then answered at once with the fixed
    // --accept choice, so no interactive prompt is ever shown.
    void askForAcceptMessage(const Message& message) override {
        say(QStringLiteral("ASKED %1").arg(message->DeviceID()));
        acceptMessage(message, m_accept);
    }

protected:
    std::unique_ptr<D2DChatScreen> makeChatScreen(
        const std::shared_ptr<D2DNetService>& entry) override {
        return std::make_unique<ConsoleChat>(entry);
    }
    // The activity text is dropped; only the show and hide transitions are reported.
    void showActivity(const QString&) override { say(QStringLiteral("ACTIVITY show")); }
    void hideActivity() override { say(QStringLiteral("ACTIVITY hide")); }

private:
    bool m_accept;
};

}  // namespace

int main(int argc, char** argv) {
    // The data folder must be known before anything reads it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--home") {
            qputenv("PELMORA_HOME", argv[i + 1]);
        }
    }
    // Unlike the art generator, this always forces the offscreen platform and overrides any value
    // the caller set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("home"), QStringLiteral("data folder"), QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("accept"), QStringLiteral("answer to new peers"),
                      QStringLiteral("yes|no"), QStringLiteral("yes")});
    parser.addOption({QStringLiteral("discover"), QStringLiteral("publish and browse")});
    parser.process(application);
    if (!parser.isSet(QStringLiteral("home"))) {
        std::fprintf(stderr,
                     "usage: d2d_peer --home DIR [--port N] [--accept yes|no] [--discover]\n");
        return 2;
    }
    static_cast<void>(platform::Sandbox::ensureFolders());
    platform::setLogSink(
        [](const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); });

    // The port defaults to "0", and any --accept value other than exactly "yes" means new peers
    // are refused.
    PeerManager manager(parser.value(QStringLiteral("port")).toInt(),
                        parser.value(QStringLiteral("accept")) == QLatin1String("yes"),
                        parser.isSet(QStringLiteral("discover")));
    ConsoleDelegate delegate;
    QObject::connect(
        &manager, &D2DManager::didRecievedUserInfo, &manager,
        [](const std::shared_ptr<D2DNetService>& entry) {
            say(QStringLiteral("PEER %1 %2")
                    .arg(entry->userInfo()->DeviceID(), entry->userInfo()->UserName()));
        });
    QObject::connect(&manager, &D2DManager::verdictArrived, &manager,
                     [](qint32 messageID, int status) {
                         say(QStringLiteral("VERDICT %1 %2").arg(messageID).arg(status));
                     });
    QObject::connect(&manager, &D2DManager::messageAccepted, &manager,
                     [](const D2DManager::Message& message) {
                         // Type 0 carries text; any other type is reported by the big-image path
                         // of its first picture.
                         const QString what = message->MessageType() == 0
                                                  ? message->MessageText()
                                                  : message->pics().value(0)->getBigImagePath();
                         say(QStringLiteral("RECEIVED %1 %2 %3 %4")
                                 .arg(message->MessageType())
                                 .arg(message->DeviceID())
                                 .arg(message->MessageID())
                                 .arg(what));
                     });
    platform::NotificationCenter::defaultCenter().addObserver(
        &manager, d2dnames::kFinishCreatingIconNotice, [](const platform::Notification& notice) {
            say(QStringLiteral("ICON %1").arg(
                notice.userInfo.value(QStringLiteral("PicID")).toInt()));
        });
    // If the server cannot start, the tool exits with 1 before printing READY, so a caller waiting
    // for READY never sees it.
    if (!manager.startServer()) {
        return 1;
    }
    if (parser.isSet(QStringLiteral("discover"))) {
        manager.startBrowser();
    }
    // The port printed here is the one the server reports after starting, not necessarily the
    // number passed with --port.
    say(QStringLiteral("READY %1 %2")
            .arg(manager.d2dServer()->port())
            .arg(platform::DeviceFacts::uniqueIdentifier()));
    say(QStringLiteral("WEB %1 %2")
            .arg(manager.d2dServer()->webAlbumUser(), manager.d2dServer()->webAlbumPassword()));

    // The line is split on single spaces, so two spaces in a row give an empty word; unknown
    // commands and empty lines are silently ignored.
    const auto handle = [&](const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '));
        const QString command = words.value(0);
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("peer")) {
            // A missing or non-numeric port becomes 0 through toInt.
            manager.addPeer(words.value(1), words.value(2).toInt());
        } else if (command == QLatin1String("chat")) {
            manager.beginSendMessageView(manager.confirmedEntry(words.value(1)));
        } else if (command == QLatin1String("album")) {
            // Album creation and photo import each use a fresh AlbumService; && skips the import
            // when creation fails, and ALBUM is printed only when both succeed.
            auto album = std::make_shared<AlbumFolderDO>();
            album->setAlbumTitle(words.mid(1).join(QLatin1Char(' ')));
            auto image = COImage::create();
            image->setOriginImage(samplePicture(30));
            if (AlbumService().createAlbumOfCategory(album) &&
                AlbumService().importPhotoIntoAlbum(image, album)) {
                say(QStringLiteral("ALBUM %1").arg(album->cID()));
            }
        } else if (command == QLatin1String("count")) {
            // A missing or non-numeric album ID is counted as album 0.
            say(QStringLiteral("COUNT %1")
                    .arg(AlbumDBService::sharedAlbumDBService().getPhotoCountOfAlbumCategory(
                        words.value(1).toInt())));
        } else if (command == QLatin1String("jpeg")) {
            // Rejoining the rest of the words with single spaces restores the path exactly,
            // including runs of spaces, because split and join use the same separator.
            const QString path = words.mid(1).join(QLatin1Char(' '));
            // The file is written at JPEG quality 90; nothing is printed when saving fails.
            if (samplePicture(200).save(path, "JPEG", 90)) {
                say(QStringLiteral("JPEG %1").arg(path));
            }
        } else if (command == QLatin1String("endchat")) {
            manager.endSendMessageView();
        } else if (command == QLatin1String("text") || command == QLatin1String("pic")) {
            // Only a peer that confirmedEntry knows by this device ID can be sent to; otherwise
            // NOPEER is printed and nothing is sent.
            const auto entry = manager.confirmedEntry(words.value(1));
            if (!entry) {
                say(QStringLiteral("NOPEER %1").arg(words.value(1)));
                return;
            }
            auto message = D2DMessageInfoDO::init();
            message->setDelegate(&delegate);
            if (command == QLatin1String("text")) {
                message->setMessageText(words.mid(2).join(QLatin1Char(' ')));
            } else {
                // Type 1 marks a picture message; the picture is given as a file URL built from
                // the rest of the line.
                message->setMessageType(1);
                auto picture = D2DPicInfoDO::init();
                picture->setPicUrl(
                    QUrl::fromLocalFile(words.mid(2).join(QLatin1Char(' '))).toString());
                message->addPic(picture);
            }
            manager.requestSendMessageTo(message, entry);
            say(QStringLiteral("SENT %1").arg(message->MessageID()));
        }
    };
    // Read straight from the descriptor: several lines may come in one read.
    QByteArray pending;
    // Descriptor 0 is standard input; the notifier fires inside the Qt event loop, so commands run
    // on the same thread as the network events.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &manager, [&] {
        char buffer[4096];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        // On end of input or a read error the notifier is disabled, so it does not keep firing,
        // and the application quits.
        if (got <= 0) {
            input.setEnabled(false);
            application.quit();
            return;
        }
        pending.append(buffer, got);
        qsizetype end = 0;
        // Only complete lines are handled; a trailing fragment stays in pending until its newline
        // arrives, so a last line with no newline is never run.
        while ((end = pending.indexOf('\n')) >= 0) {
            // trimmed() also strips a carriage return, so lines ending in CRLF match the commands
            // too.
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            handle(line);
        }
    });
    return application.exec();
}
