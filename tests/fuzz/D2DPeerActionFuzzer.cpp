// Feeds the device-link manager what peers send it, as its server hands it over: device-link
// actions (the request target of a "GET /?D2D=1&action=..." with its form fields, decoded as the
// server decodes them) and picture uploads (the headers of a "POST /post/image" whose picture the
// server wrote). The input is a list of lines; the first byte of each picks what it is:
//   'P' the rest is the headers of an upload, "Name: value" pieces separated by '|'
//   'D' the upload's connection ends
//   'Y' / 'N' new peers are answered yes / no from now on
//   'S' the answers, verdicts and timers queued so far are run
//   anything else: the whole line is the request target of an action (prefixed "/?D2D=1&" when
//   it does not start with '/').
// Requests come from 127.0.0.1, where the device's one trusted peer is ("FUZZ-PEER-0001").
// Nothing may crash, and what the manager promises must hold: a known action is answered, a
// requested picture is one of the device link's own files, and this device's own record is never
// rewritten.
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "D2DFuzzDevice.h"
#include "d2d/server/D2DRouting.h"
#include "d2d/store/D2DFileService.h"

namespace {

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

void action(fuzzdevice::Device& device, QByteArray target, quint64 connection) {
    if (!target.startsWith('/')) {
        target.prepend("/?D2D=1&");
    }
    const QVariantMap parameters = D2DRouting::getRequestParamaters(target);
    if (parameters.value(QStringLiteral("D2D")).toString() != QLatin1String("1")) {
        return;  // the server routes it elsewhere
    }
    const D2DConnectionInfo from{connection, QHostAddress::LocalHost, 40000};
    const auto answer = device.manager->responseForGetRequestForConnection(parameters, from);
    const QString name = parameters.value(QStringLiteral("action")).toString();
    if (name == QLatin1String("requestUserInfo") || name == QLatin1String("requestSendMessage") ||
        name == QLatin1String("responseSendMessage") ||
        name == QLatin1String("completeSendMessage") || name == QLatin1String("requestImage")) {
        check(answer.has_value());
    }
    if (answer && answer->kind == platform::HttpResponse::Kind::File) {
        const QString root = QFileInfo(D2DFileService::rootPath()).canonicalFilePath();
        const QString file = QFileInfo(answer->filePath).canonicalFilePath();
        check(name == QLatin1String("requestImage"));
        check(!root.isEmpty() && file.startsWith(root + QLatin1Char('/')));
    }
}

void upload(fuzzdevice::Device& device, const QByteArray& line, quint64 connection) {
    platform::HttpRequestHead head;
    head.method = "POST";
    head.target = "/post/image";
    head.version = "HTTP/1.1";
    for (const QByteArray& piece : line.split('|')) {
        const qsizetype colon = piece.indexOf(':');
        if (colon > 0) {
            head.headers.append({piece.left(colon).trimmed(), piece.mid(colon + 1).trimmed()});
        }
    }
    head.headers.append(qMakePair(QByteArray("Action"), QByteArray("/post/image")));
    // What the server checks before it writes a peer's picture, and where it writes it.
    const QString deviceID = QString::fromUtf8(head.header("DeviceID"));
    const auto picID = D2DRouting::pictureIdentifier(head.header("PicID"));
    const D2DConnectionInfo from{connection, QHostAddress::LocalHost, 40001};
    device.manager->willRecieveImageFromFromConnection(head, from);
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID) || !picID) {
        device.manager->recieveImageDisconnectWithConnection(from);
        return;
    }
    const QString folder = D2DFileService::rootPath() + QStringLiteral("/tmp/") + deviceID;
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/P%1.jpg").arg(*picID, 8, 10, QLatin1Char('0')));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(device.jpeg);
        file.close();
    }
    device.manager->didRecievedImageFromFromConnection(head, from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzdevice::Device& device = fuzzdevice::device(false);
    static quint64 connection = 0;
    device.manager->acceptNewPeers = true;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& line : input.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        ++connection;
        switch (line.at(0)) {
            case 'P':
                upload(device, line.mid(1), connection);
                break;
            case 'D':
                device.manager->recieveImageDisconnectWithConnection(
                    {connection - 1, QHostAddress::LocalHost, 40001});
                break;
            case 'Y':
                device.manager->acceptNewPeers = true;
                break;
            case 'N':
                device.manager->acceptNewPeers = false;
                break;
            case 'S':
                fuzzdevice::settle();
                break;
            default:
                action(device, line, connection);
                break;
        }
        check(fuzzdevice::selfRecordIntact(device));
    }
    fuzzdevice::settle();
    check(fuzzdevice::selfRecordIntact(device));
    device.manager->endSendMessageView();
    return 0;
}
