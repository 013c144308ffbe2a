/*
 * Begins in the constructor and keeps whether the begin succeeded; commit and rollback clear that
 * flag, so the destructor's rollback only runs for a transaction still open.
 */
#include "shell/storage/SqlTransaction.h"

SqlTransaction::SqlTransaction(SqliteWrapper& connection)
    : m_connection(connection), m_active(connection.beginTransaction()) {}

SqlTransaction::~SqlTransaction() {
    rollback();
}

bool SqlTransaction::commit() {
    if (!m_active) {
        return false;
    }
    if (!m_connection.commit()) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void SqlTransaction::rollback() {
    if (m_active) {
        m_active = false;
        static_cast<void>(m_connection.rollback());  // a failure is logged by the connection
    }
}
