#include "support/ReferenceTool.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace benchsupport {

QString findReferenceTool(benchmark::State& state, const QString& name, const char* label,
                          const char* debianPackage) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        const std::string reason =
            std::string(label) + " is not installed (Debian " + debianPackage + ")";
        state.SkipWithError(reason.c_str());
    }
    return program;
}

bool runReferenceTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool runReferenceTool(benchmark::State& state, const QString& program,
                      const QStringList& arguments) {
    if (runReferenceTool(program, arguments)) {
        return true;
    }
    const std::string reason = QFileInfo(program).fileName().toStdString() + " failed";
    state.SkipWithError(reason.c_str());
    return false;
}

}  // namespace benchsupport
