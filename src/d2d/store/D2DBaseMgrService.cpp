/*
 * Binds both references to the one D2DSqliteWrapper instance, so statements and transactions share
 * a connection.
 */
#include "d2d/store/D2DBaseMgrService.h"

D2DBaseMgrService::D2DBaseMgrService()
    : _dbtool(D2DSqliteWrapper::getInstense()), _connection(D2DSqliteWrapper::getInstense()) {}
