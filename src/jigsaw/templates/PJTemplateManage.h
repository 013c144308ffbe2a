// PJTemplateManage: the collage templates of the package, grouped by photo count, handed out at
// random.
//
// The manager reads every template file of the package folders "model" and "free" once, on first
// use (getInstance), and keeps them for the life of the process. A file takes part when its name
// splits at "." into exactly two parts, the second being "xml" (compared case-sensitively); a
// file that cannot be read or is malformed (see PJTemplateReader) is skipped with a log line and
// the others are still read. Within one photo count, templates keep the order of their file
// names.
//
// A random pick for a count never returns the template it returned last for that kind while the
// same count is asked for again; with two templates the picks alternate. A count without
// templates gives the default record (photos 2147483647, no cells), which no canvas loads.
//
// Thread safety: getInstance and the class-operation picks may be called from any thread; the
// instance is created once and every pick (with its read and update of the last index) runs
// under the manager's lock. After construction the template maps are only read.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "jigsaw/templates/PJFreeTemplate.h"
#include "jigsaw/templates/PJModelTemplate.h"

class PJTemplateManage {
public:
    using ModelTemplateMap = std::map<unsigned long, std::vector<PJModelTemplate>>;
    using FreeTemplateMap = std::map<unsigned long, std::vector<PJFreeTemplate>>;
    // The next value of a pseudo-random generator (non-negative).
    using RandomSource = std::function<unsigned int()>;

    // The process's manager over the application package, made (reading every file) on first
    // call.
    [[nodiscard]] static std::shared_ptr<PJTemplateManage> getInstance();
    [[nodiscard]] static PJFreeTemplate randomFreeTemplate(unsigned long photos);
    [[nodiscard]] static PJModelTemplate randomModelTemplate(unsigned long photos);

    // A manager over the "model" and "free" folders of `packagePath`. `random` defaults to the
    // C library's rand().
    explicit PJTemplateManage(const QString& packagePath, RandomSource random = {});
    PJTemplateManage(const PJTemplateManage&) = delete;
    PJTemplateManage& operator=(const PJTemplateManage&) = delete;

    // The picks of this manager; the class operations use the process's manager.
    [[nodiscard]] PJFreeTemplate pickFreeTemplate(unsigned long photos);
    [[nodiscard]] PJModelTemplate pickModelTemplate(unsigned long photos);

    const ModelTemplateMap& modelTemplates() const { return *m_modelTemplates; }
    const FreeTemplateMap& freeTemplates() const { return *m_freeTemplates; }

    // Read one file (a zero-terminated UTF-8 path) and append its template to the list for its
    // photo count. Called while the manager is built.
    void parseFreeXMLFile(const char* path);
    void parseModelXMLFile(const char* path);

    // The file-name rule above.
    [[nodiscard]] static bool isTemplateFileName(const QString& name);

private:
    template <typename Template>
    Template pick(const std::map<unsigned long, std::vector<Template>>& map, unsigned long photos,
                  std::uint32_t& last);

    std::shared_ptr<ModelTemplateMap> m_modelTemplates;
    std::shared_ptr<FreeTemplateMap> m_freeTemplates;
    RandomSource m_random;
    std::mutex m_mutex;
    std::uint32_t m_lastFree = 0;   // index of the last free pick, for every count
    std::uint32_t m_lastModel = 0;  // index of the last model pick, for every count
};
