// The project's own source files read as text, for tests that check a rule holds for every place
// in the sources that does a thing (every view held through platform::CoveringView).
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

// The .cpp and .h files under `root` (paths relative to it, sorted) whose text matches `pattern`.
QStringList sourcesMatching(const QString& root, const QRegularExpression& pattern);

}  // namespace testsupport
