/*
 * A single static instance is made on first call. Its image methods do nothing, and getAllImage
 * returns an empty list.
 */
#include "shell/storage/DBService.h"

DBService& DBService::sharedDBService() {
    static DBService instance;
    return instance;
}

void DBService::updateImage(const QVariant& image) {}

void DBService::deleteImage(const QVariant& image) {}

QVariantList DBService::getAllImage() const {
    return {};
}
