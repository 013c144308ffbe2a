// What MailUIUtil asks the screen that mails, in this order at every send.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "share/container/MailAttachInfo.h"

class MailSource {
public:
    virtual ~MailSource() = default;
    virtual QString getSubject() = 0;
    virtual QString getContent() = 0;
    // May be empty.
    virtual QList<MailAttachInfo> getAttachInfos() = 0;
    // Empty for none.
    virtual QStringList getTOMailAddress() = 0;
    virtual bool isContentHtml() = 0;
};
