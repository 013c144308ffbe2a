// A service on the main database kept for callers that store images; nothing in the application
// calls it, and its operations store nothing.
#pragma once

#include <QVariant>
#include <QVariantList>

#include "shell/storage/BaseMgrService.h"

class DBService : public BaseMgrService {
public:
    // The one instance, made (seeding and reopening the database) on first use.
    static DBService& sharedDBService();

    void updateImage(const QVariant& image);
    void deleteImage(const QVariant& image);
    QVariantList getAllImage() const;  // always empty

private:
    DBService() = default;
};
