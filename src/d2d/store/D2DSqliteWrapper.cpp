/*
 * A function-local static: built once on first call, and C++ makes that initialization
 * thread-safe.
 */
#include "d2d/store/D2DSqliteWrapper.h"

SqliteWrapper& D2DSqliteWrapper::getInstense() {
    static SqliteWrapper instance;
    return instance;
}
