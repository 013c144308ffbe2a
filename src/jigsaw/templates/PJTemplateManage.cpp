/*
 * Builds the process-wide template store and hands out random picks from it. getInstance makes one
 * manager under a global lock. That manager reads each qualifying file of the package's model and
 * free folders through PJTemplateReader into maps keyed by photo count. pickFreeTemplate and
 * pickModelTemplate both go through pick, which takes the manager's own lock and moves a last
 * index kept per kind. Files that fail to read are logged and left out.
 */
#include "jigsaw/templates/PJTemplateManage.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

#include "jigsaw/templates/PJTemplateReader.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

namespace {

// Function-local statics are built on first call, so the lock and the slot exist before any caller
// uses them.
std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<PJTemplateManage>& instanceSlot() {
    static std::shared_ptr<PJTemplateManage> instance;
    return instance;
}

void logSkipped(const char* path, const QString& reason) {
    platform::log(
        QStringLiteral("Skipped collage template %1: %2").arg(QFile::decodeName(path), reason));
}

// Every qualifying file of one package folder, in name order (the order of templates within a
// count).
QStringList templateFiles(const QString& folder) {
    QStringList paths;
    const QDir dir(folder);
    // QDir's name order sets the order templates take within a count; hidden files are listed too
    // and must still pass the name rule.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (PJTemplateManage::isTemplateFileName(name)) {
            paths.append(QStringLiteral("%1/%2").arg(folder, name));
        }
    }
    return paths;
}

}  // namespace

std::shared_ptr<PJTemplateManage> PJTemplateManage::getInstance() {
    // The lock is held through construction, so of two first callers only one reads the package;
    // the other waits and gets the same manager.
    const std::lock_guard lock(instanceMutex());
    std::shared_ptr<PJTemplateManage>& instance = instanceSlot();
    if (!instance) {
        instance = std::make_shared<PJTemplateManage>(platform::Bundle::main().resourcePath());
    }
    return instance;
}

PJFreeTemplate PJTemplateManage::randomFreeTemplate(unsigned long photos) {
    return getInstance()->pickFreeTemplate(photos);
}

PJModelTemplate PJTemplateManage::randomModelTemplate(unsigned long photos) {
    return getInstance()->pickModelTemplate(photos);
}

PJTemplateManage::PJTemplateManage(const QString& packagePath, RandomSource random)
    : m_modelTemplates(std::make_shared<ModelTemplateMap>()),
      m_freeTemplates(std::make_shared<FreeTemplateMap>()),
      m_random(random ? std::move(random)
                      : RandomSource([] { return static_cast<unsigned int>(std::rand()); })) {
    // Model templates are read before free ones; each path is encoded to bytes for the parser,
    // which decodes it again.
    for (const QString& path : templateFiles(packagePath + QStringLiteral("/model"))) {
        parseModelXMLFile(QFile::encodeName(path).constData());
    }
    for (const QString& path : templateFiles(packagePath + QStringLiteral("/free"))) {
        parseFreeXMLFile(QFile::encodeName(path).constData());
    }
}

bool PJTemplateManage::isTemplateFileName(const QString& name) {
    const QStringList parts = name.split(QLatin1Char('.'));
    // For example "heart.xml" qualifies, while "heart.XML", "heart" and "heart.v2.xml" (three
    // parts) do not.
    return parts.size() == 2 && parts[1] == QLatin1String("xml");
}

void PJTemplateManage::parseFreeXMLFile(const char* path) {
    QString error;
    std::optional<PJFreeTemplate> read =
        PJTemplateReader::readFreeTemplateFile(QFile::decodeName(path), &error);
    if (!read) {
        logSkipped(path, error);
        return;
    }
    (*m_freeTemplates)[read->photos].push_back(std::move(*read));
}

void PJTemplateManage::parseModelXMLFile(const char* path) {
    QString error;
    std::optional<PJModelTemplate> read =
        PJTemplateReader::readModelTemplateFile(QFile::decodeName(path), &error);
    if (!read) {
        logSkipped(path, error);
        return;
    }
    (*m_modelTemplates)[read->photos].push_back(std::move(*read));
}

template <typename Template>
Template PJTemplateManage::pick(const std::map<unsigned long, std::vector<Template>>& map,
                                unsigned long photos, std::uint32_t& last) {
    const std::lock_guard lock(m_mutex);
    const auto found = map.find(photos);
    const std::size_t size = found == map.end() ? 0 : found->second.size();
    if (size == 0) {
        return Template{};
    }
    // step runs from 1 to size - 1, so n never equals last when last < size: with size 3, last 0
    // and a random 5, step = 5 % 2 + 1 = 2 and n = 2. With one template step is 0 and that
    // template is returned.
    const std::size_t step = size == 1 ? 0 : m_random() % (size - 1) + 1;
    std::size_t n = std::size_t(last) + step;
    // last may come from a pick for another count with a longer list, so it is reduced until it
    // indexes this one.
    while (n >= size) {
        n -= size;
    }
    last = static_cast<std::uint32_t>(n);
    return found->second[n];
}

PJFreeTemplate PJTemplateManage::pickFreeTemplate(unsigned long photos) {
    // Free and model picks keep separate last indices, each shared by every count.
    return pick(*m_freeTemplates, photos, m_lastFree);
}

PJModelTemplate PJTemplateManage::pickModelTemplate(unsigned long photos) {
    return pick(*m_modelTemplates, photos, m_lastModel);
}
