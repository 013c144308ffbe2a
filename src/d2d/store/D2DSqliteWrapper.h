// The device link's database connection: the application's SQLite layer (SqliteWrapper) in a
// second process-wide instance over Documents/D2D_Files/d2d_db.sqlite, apart from the album
// database. Same operations, defaults and logs; only the file differs.
#pragma once

#include "shell/storage/SqliteWrapper.h"

class D2DSqliteWrapper {
public:
    D2DSqliteWrapper() = delete;

    // Made on first use; lives until the process ends.
    static SqliteWrapper& getInstense();
};
