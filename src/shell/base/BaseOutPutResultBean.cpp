/*
 * Stores and returns the answer number unchanged; no range or sign check applies.
 */
#include "shell/base/BaseOutPutResultBean.h"

BaseOutPutResultBean::BaseOutPutResultBean(qint64 result) : m_result(result) {}

qint64 BaseOutPutResultBean::result() const {
    return m_result;
}

void BaseOutPutResultBean::setResult(qint64 result) {
    m_result = result;
}
