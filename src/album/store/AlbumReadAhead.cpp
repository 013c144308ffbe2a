#include "album/store/AlbumReadAhead.h"

#include <QFileInfo>
#include <QPointer>

#include "platform/core/Worker.h"

namespace {

struct ReadAhead {
    bool started = false;  // and not yet taken
    QPointer<platform::Worker> worker;
    int replacementsAtStart = 0;
    // Used by the worker while it runs, then by the main thread.
    SqliteWrapper reader;
    std::optional<AlbumDBService::AlbumList> albums;
    std::optional<qint64> dataVersion;
};

// Lives until the process ends: a read still running then must not lose its connection.
ReadAhead& readAhead() {
    static auto* state = new ReadAhead;
    return *state;
}

// The reader's count of commits made by other connections.
std::optional<qint64> dataVersion(SqliteWrapper& reader) {
    const std::optional<SqlRows> rows = reader.executeQuery(QStringLiteral("PRAGMA data_version"));
    if (!rows || rows->isEmpty()) {
        return std::nullopt;
    }
    return rows->first().value(QStringLiteral("data_version")).toLongLong();
}

}  // namespace

void AlbumReadAhead::start() {
    ReadAhead& state = readAhead();
    const QString path = BaseMgrService::databasePath();
    if (state.started || !QFileInfo::exists(path)) {
        return;
    }
    state.started = true;
    state.replacementsAtStart = BaseMgrService::damagedDatabaseReplacements();
    state.worker = platform::Worker::start(nullptr, [path](platform::WorkerToken&) {
        ReadAhead& read = readAhead();
        if (!read.reader.open(path, SqliteWrapper::OpenMode::ReadOnly) ||
            !read.reader.beginDeferredTransaction()) {
            return;  // logged
        }
        // One transaction: the albums and their photos as one state, and the version it had.
        AlbumDBService store(read.reader);
        AlbumDBService::AlbumList albums = store.getAllCategoryAlbumsWithPhotos(true);
        read.dataVersion = dataVersion(read.reader);
        if (read.reader.commit() && read.dataVersion) {
            read.albums = std::move(albums);
        }
    });
}

bool AlbumReadAhead::isReading() {
    const ReadAhead& state = readAhead();
    return state.worker && !state.worker->isFinished();
}

std::optional<AlbumDBService::AlbumList> AlbumReadAhead::take() {
    ReadAhead& state = readAhead();
    if (!state.started) {
        return std::nullopt;
    }
    if (state.worker) {
        state.worker->wait();
    }
    std::optional<AlbumDBService::AlbumList> albums = std::exchange(state.albums, std::nullopt);
    const bool unchanged =
        albums && state.replacementsAtStart == BaseMgrService::damagedDatabaseReplacements() &&
        dataVersion(state.reader) == state.dataVersion;
    state.reader.close();
    state.dataVersion.reset();
    state.started = false;
    return unchanged ? std::move(albums) : std::nullopt;
}
