// Draws the items of an art manifest into the application package: each item at 1x and as
// its "@2x" twin, and for "…_btn" buttons and frames also the pressed "…_btn1" pair.
// Every item is checked before anything is written, so bad input changes no file.
#pragma once

#include <QImage>
#include <QStringList>

#include <map>
#include <memory>

#include "ArtItem.h"
#include "ArtPainter.h"

class ArtGenerator {
public:
    explicit ArtGenerator(const QString& packageDir);
    ~ArtGenerator();

    static QStringList kinds();
    // The pictures an item yields, as package-relative paths of the 1x files.
    QStringList outputsOf(const ArtItem& item) const;
    // Problems of the items (unknown kind, bad option, two items writing one file); empty if none.
    [[nodiscard]] QStringList check(const QList<ArtItem>& items) const;
    // Checks, then draws everything; false (with errors) when a check or a write failed.
    [[nodiscard]] bool generate(const QList<ArtItem>& items, QStringList* errors);
    // Draws one picture of an item at the given pixels per point.
    QImage render(const ArtItem& item, ArtState state, qreal scale) const;

    int filesWritten() const { return filesWritten_; }

private:
    struct Output {
        QString path;  // package-relative, 1x
        ArtState state;
    };
    QList<Output> plan(const ArtItem& item) const;
    const ArtPainter* painterFor(const QString& kind) const;
    bool write(const QImage& image, const QString& path, bool jpeg, QStringList* errors);

    QString packageDir_;
    std::map<QString, std::unique_ptr<ArtPainter>> painters_;
    int filesWritten_ = 0;
};
