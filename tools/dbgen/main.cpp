// pelmora_dbgen <schema.sql> <out.sqlite>: builds a packaged database from SQL text. The
// database is written to a temporary file beside the output and renamed over it only when every
// statement ran, so a failed build never leaves a partial database in the package.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

int fail(const std::string& message) {
    std::cerr << "pelmora_dbgen: " << message << '\n';
    return 1;
}

bool runScript(const std::string& path, const std::string& sql, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return false;
    }
    char* message = nullptr;
    // The copies keep a write-ahead log from their first start on: switching a file later needs
    // it to itself, which the readers at a launch would not allow.
    const std::string script = sql + "\n;PRAGMA journal_mode = WAL;";
    const bool ok = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok) {
        error = message ? message : sqlite3_errmsg(db);
    }
    sqlite3_free(message);
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        error = "cannot close the database";
        return false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: pelmora_dbgen <schema.sql> <out.sqlite>");
    }
    const std::filesystem::path sqlPath = argv[1];
    const std::filesystem::path outPath = argv[2];

    std::ifstream input(sqlPath, std::ios::binary);
    if (!input) {
        return fail("cannot read " + sqlPath.string());
    }
    std::ostringstream text;
    text << input.rdbuf();

    std::filesystem::path temporary = outPath;
    temporary += ".tmp";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);  // left over from an interrupted build

    std::string error;
    if (!runScript(temporary.string(), text.str(), error)) {
        std::filesystem::remove(temporary, ignored);
        return fail(sqlPath.string() + ": SQL error: " + error);
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, outPath, renameError);
    if (renameError) {
        std::filesystem::remove(temporary, ignored);
        return fail("cannot write " + outPath.string() + ": " + renameError.message());
    }
    return 0;
}
