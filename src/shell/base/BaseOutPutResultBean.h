// The answer to a command of the command bus: one signed number whose meaning the command's
// handler and sender agree on. A plain value; "no answer" is an empty std::optional.
#pragma once

#include <QtGlobal>

class BaseOutPutResultBean {
public:
    explicit BaseOutPutResultBean(qint64 result = 0);

    qint64 result() const;
    void setResult(qint64 result);

    friend bool operator==(const BaseOutPutResultBean&, const BaseOutPutResultBean&) = default;

private:
    qint64 m_result = 0;
};
