#include "album/store/AlbumReadAhead.h"

#include <QFileInfo>
#include <QPointer>

#include <array>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/Worker.h"

namespace {

// The albums' photo lists are read by a few workers side by side, each over its own connection;
// each reads the album rows, and the photos of every kReaders-th album.
constexpr int kReaders = 4;

struct Reader {
    // Used by the reader's thread while it runs, then by the main thread.
    SqliteWrapper connection;
    std::optional<AlbumDBService::AlbumList> albums;
    std::optional<qint64> dataVersion;
};

struct ReadAhead {
    bool started = false;  // and not yet taken
    int replacementsAtStart = 0;
    // The first reader; it starts the others and waits for them.
    QPointer<platform::Worker> worker;
    std::array<Reader, kReaders> readers;
};

// Lives until the process ends: a read still running then must not lose its connection.
ReadAhead& readAhead() {
    static auto* state = new ReadAhead;
    return *state;
}

// The connection's count of commits made by other connections.
std::optional<qint64> dataVersion(SqliteWrapper& connection) {
    const std::optional<SqlRows> rows =
        connection.executeQuery(QStringLiteral("PRAGMA data_version"));
    if (!rows || rows->isEmpty()) {
        return std::nullopt;
    }
    return rows->first().value(QStringLiteral("data_version")).toLongLong();
}

void read(const QString& path, int share) {
    Reader& reader = readAhead().readers.at(share);
    if (!reader.connection.open(path, SqliteWrapper::OpenMode::ReadOnly) ||
        !reader.connection.beginDeferredTransaction()) {
        return;  // logged
    }
    // One transaction: the rows as one state, and the version it had.
    AlbumDBService store(reader.connection);
    AlbumDBService::AlbumList albums = store.getAllCategoryAlbumsWithPhotos(false);
    for (qsizetype index = share; index < albums.size(); index += kReaders) {
        AlbumFolderDO& album = *albums.at(index);
        album.setPhotos(std::make_shared<AlbumDBService::PhotoList>(
            store.getPhotosOfAlbumCategoryOrderBy(album.cID(), album.sortType())));
    }
    reader.dataVersion = dataVersion(reader.connection);
    if (reader.connection.commit() && reader.dataVersion) {
        reader.albums = std::move(albums);
    }
}

// The readers' shares put together, when every reader read the same album rows and no commit
// came since.
std::optional<AlbumDBService::AlbumList> joined(ReadAhead& state) {
    if (state.replacementsAtStart != BaseMgrService::damagedDatabaseReplacements()) {
        return std::nullopt;
    }
    const std::optional<AlbumDBService::AlbumList>& first = state.readers.front().albums;
    if (!first) {
        return std::nullopt;
    }
    for (Reader& reader : state.readers) {
        if (!reader.albums || reader.albums->size() != first->size() ||
            dataVersion(reader.connection) != reader.dataVersion) {
            return std::nullopt;
        }
    }
    AlbumDBService::AlbumList albums = *first;
    for (qsizetype index = 0; index < albums.size(); ++index) {
        const std::shared_ptr<AlbumFolderDO>& read =
            state.readers.at(index % kReaders).albums->at(index);
        if (read->cID() != albums.at(index)->cID()) {
            return std::nullopt;
        }
        albums[index] = read;
    }
    return albums;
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
    // Each thread started costs the thread starting it about half a millisecond here, so the
    // launch starts one and that one starts the others.
    state.worker = platform::Worker::start(nullptr, [path](platform::WorkerToken&) {
        std::vector<std::thread> others;
        for (int share = 1; share < kReaders; ++share) {
            try {
                others.emplace_back([path, share] { read(path, share); });
            } catch (const std::system_error&) {
                read(path, share);  // no thread to be had: this one reads that share too
            }
        }
        read(path, 0);
        for (std::thread& other : others) {
            other.join();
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
    std::optional<AlbumDBService::AlbumList> albums = joined(state);
    for (Reader& reader : state.readers) {
        reader.connection.close();
        reader.albums.reset();
        reader.dataVersion.reset();
    }
    state.started = false;
    return albums;
}
