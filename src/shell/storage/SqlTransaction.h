// Keeps an exclusive transaction on a connection for one scope: it rolls back when the scope ends
// without commit(), so an early return after a failed statement never leaves the transaction
// open.
//
//     SqlTransaction transaction(service.connection());
//     if (!transaction.isActive() || !service.insertA(...) || !service.insertB(...)) {
//         return false;  // rolled back
//     }
//     return transaction.commit();
#pragma once

#include "shell/storage/SqliteWrapper.h"

class SqlTransaction {
public:
    explicit SqlTransaction(SqliteWrapper& connection);  // begins; check isActive()
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // True from a successful begin until commit() or rollback().
    bool isActive() const { return m_active; }

    // False when there is nothing to commit or the commit failed; a failed commit is rolled back.
    [[nodiscard]] bool commit();
    void rollback();

private:
    SqliteWrapper& m_connection;
    bool m_active = false;
};
