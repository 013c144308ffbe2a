/*
 * Turns manifest text into ArtItems line by line, recording an error for each bad line and
 * carrying on, so one parse reports every problem. Section lines set folder_ for the items below
 * them. Item lines are tokenized, then their name, size and options are checked, and the item is
 * kept only if every check passes. parse resets all this state, so one object can read several
 * manifests in turn.
 */
#include "ArtManifest.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Splits at blanks; a double-quoted stretch (key="two words") stays one token.
bool tokenize(const QString& line, QStringList* tokens) {
    // Quotes toggle quoting and are dropped, so caption="two words" becomes the token caption=two
    // words. The any flag records that a quote was seen, so a bare "" still yields an empty token.
    // Returns false when a quote is left open.
    QString current;
    bool quoted = false;
    bool any = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any) {
                tokens->append(current);
            }
            current.clear();
            any = false;
        } else {
            current.append(c);
            any = true;
        }
    }
    if (any) {
        tokens->append(current);
    }
    return !quoted;
}

// Empty when the name is acceptable. The part check catches "a//b", "./x" and "../x". Only the
// last part's extension is limited, so "bg" passes (the generator gives it ".png") while
// "notes.txt" fails.
QString checkName(const QString& name) {
    if (name.startsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('/'))) {
        return QStringLiteral("name \"%1\" must be relative and name a file").arg(name);
    }
    if (name.contains(QLatin1String("@2x"))) {
        return QStringLiteral("name \"%1\" must not carry \"@2x\"; the twin is drawn anyway")
            .arg(name);
    }
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    if (!allowed.match(name).hasMatch()) {
        return QStringLiteral("name \"%1\" has characters outside A-Z a-z 0-9 _ . / -").arg(name);
    }
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            return QStringLiteral("name \"%1\" has an empty or relative path part").arg(name);
        }
    }
    const QString file = parts.last();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString ext = file.mid(dot);
        if (ext != QLatin1String(".png") && ext != QLatin1String(".jpg")) {
            return QStringLiteral("name \"%1\" may end only in .png or .jpg").arg(name);
        }
    }
    return {};
}

}  // namespace

// A failed open also clears the items, so the previous manifest's items do not linger.
bool ArtManifest::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        items_.clear();
        errors_ = {QStringLiteral("%1: cannot read: %2").arg(path, file.errorString())};
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), path);
}

bool ArtManifest::parse(const QString& text, const QString& sourceName) {
    sourceName_ = sourceName;
    folder_.clear();
    groupClosed_ = false;
    sectionHasItems_ = false;
    sectionIsOneGroup_ = false;
    items_.clear();
    errors_.clear();
    // Lines are numbered from 1; a trailing "\r" is removed later by trimmed().
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        parseLine(lines[i], i + 1);
    }
    return errors_.isEmpty();
}

void ArtManifest::parseLine(const QString& raw, int number) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) {
        return;
    }
    if (line.startsWith(QLatin1Char('#'))) {
        // A comment closes the group only in a one-group section that already has items, so
        // comments above its first item are fine; once closed, the group stays closed until the
        // next section line.
        groupClosed_ = groupClosed_ || (sectionIsOneGroup_ && sectionHasItems_);
        return;
    }
    if (line.startsWith(QLatin1Char('['))) {
        groupClosed_ = false;
        sectionHasItems_ = false;
        // Every section line resets the flags; [theme ...] and [common] sections may hold any
        // number of groups.
        sectionIsOneGroup_ =
            !line.startsWith(QLatin1String("[theme ")) && line != QLatin1String("[common]");
        static const QRegularExpression theme(QStringLiteral("^\\[theme ([A-Za-z0-9_-]+)\\]$"));
        const QRegularExpressionMatch m = theme.match(line);
        static const QRegularExpression folder(QStringLiteral("^\\[folder ([A-Za-z0-9_-]+)\\]$"));
        const QRegularExpressionMatch f = folder.match(line);
        if (m.hasMatch()) {
            folder_ = QStringLiteral("styles/") + m.captured(1);
        } else if (line == QLatin1String("[common]")) {
            folder_ = QStringLiteral("common");
        } else if (line == QLatin1String("[package]")) {
            folder_ = QStringLiteral(".");
        } else if (f.hasMatch()) {
            folder_ = f.captured(1);
        } else {
            fail(number, QStringLiteral("unknown section %1; use [theme NAME], [common], "
                                        "[folder NAME] or [package]")
                             .arg(line));
        }
        return;
    }

    QStringList tokens;
    if (!tokenize(line, &tokens)) {
        fail(number, QStringLiteral("unclosed double quote"));
        return;
    }
    if (tokens.size() < 3) {
        fail(number, QStringLiteral("expected NAME KIND WxH [key=value ...]"));
        return;
    }
    if (folder_.isEmpty()) {
        fail(number, QStringLiteral("item before any [theme NAME] or [common] section"));
        return;
    }
    if (groupClosed_) {
        fail(number, QStringLiteral("a commented group after the items of the %1 folder; open "
                                    "it with its own section line ([theme NAME], [common], "
                                    "[folder NAME] or [package])")
                         .arg(folder_ == QLatin1String(".") ? QStringLiteral("package") : folder_));
        return;
    }
    // Set before the name and size checks, so even a rejected item counts toward closing the
    // group.
    sectionHasItems_ = true;

    ArtItem item;
    item.folder = folder_;
    item.name = tokens[0];
    item.kind = tokens[1];
    item.source = sourceName_;
    item.line = number;
    if (const QString problem = checkName(item.name); !problem.isEmpty()) {
        fail(number, problem);
        return;
    }

    // Digits with an optional fraction and no sign or exponent, such as "44x44" or "22.5x30"; the
    // bounds then reject 0 and anything above 2048.
    static const QRegularExpression sizeForm(
        QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)x([0-9]+(?:\\.[0-9]+)?)$"));
    const QRegularExpressionMatch size = sizeForm.match(tokens[2]);
    const double w = size.captured(1).toDouble();
    const double h = size.captured(2).toDouble();
    if (!size.hasMatch() || w < 1 || h < 1 || w > 2048 || h > 2048) {
        fail(number,
             QStringLiteral("size \"%1\" must be WxH points, each 1 to 2048").arg(tokens[2]));
        return;
    }
    item.size = QSizeF(w, h);

    for (qsizetype i = 3; i < tokens.size(); ++i) {
        const qsizetype eq = tokens[i].indexOf(QLatin1Char('='));
        // eq is -1 without "=" and 0 for an empty key, and both fail. Only the first "=" splits,
        // so the value may contain more "=" signs or be empty.
        if (eq <= 0) {
            fail(number, QStringLiteral("option \"%1\" is not key=value").arg(tokens[i]));
            return;
        }
        const QString key = tokens[i].left(eq);
        if (item.options.contains(key)) {
            fail(number, QStringLiteral("option \"%1\" given twice").arg(key));
            return;
        }
        item.options.insert(key, tokens[i].mid(eq + 1));
    }
    items_.append(item);
}

void ArtManifest::fail(int number, const QString& message) {
    errors_.append(QStringLiteral("%1:%2: %3").arg(sourceName_).arg(number).arg(message));
}
