// Reads the art manifest: sections naming a package folder, then one art item a line.
// The format is described at the top of resources/art/manifest.txt. Reading checks the
// syntax, and that a [folder NAME] or [package] section holds one group of items only (a
// comment after its items starts a group that must open with its own section line, so art of
// the next screen never lands in the folder above it); what each kind accepts is checked by
// the generator.
#pragma once

#include <QList>
#include <QStringList>

#include "ArtItem.h"

class ArtManifest {
public:
    // False when the file cannot be read or any line is malformed; errors() says why.
    [[nodiscard]] bool load(const QString& path);
    [[nodiscard]] bool parse(const QString& text,
                             const QString& sourceName = QStringLiteral("manifest"));

    const QList<ArtItem>& items() const { return items_; }
    const QStringList& errors() const { return errors_; }

private:
    void parseLine(const QString& line, int number);
    void fail(int number, const QString& message);

    QString sourceName_;
    QString folder_;
    // In a [folder NAME] or [package] section: its group is over (a comment followed items).
    bool groupClosed_ = false;
    bool sectionHasItems_ = false;
    bool sectionIsOneGroup_ = false;
    QList<ArtItem> items_;
    QStringList errors_;
};
