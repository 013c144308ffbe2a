// FacUndoService: the undo and redo history of one edit, kept on disk. Every applied change is a
// step of three JPEG files (quality 0.7): the photo's working, preview and icon renditions at that
// moment, "nameUndoModifyImage<n>.jpg", "nameUndoPreviewImage<n>.jpg", "nameUndoIconImage<n>.jpg".
// Only the photo's current renditions stay in memory.
//
// The folder is chosen once, when the history is created: Documents, or Documents/
// "CalledUrlUndoRedo" while an edit serves another application. A history never touches the
// other folder, so an edit for another application cannot read or delete the user's own steps.
//
// Counters: -1 <= currentStep <= maxStep <= maxFileIndex; the files of every index 0 through
// maxFileIndex exist (those above maxStep belong to steps a newer change dropped).
//
// A step that cannot be written leaves the counters (and the steps redo can reach) as they were;
// a step that cannot be read leaves the photo and currentStep as they were. Step files are full
// copies of photos (some from locked albums), owner-only: removeOrphanStepFiles(), called at
// start-up, deletes the ones no live history owns.
//
// Always held by std::shared_ptr (create()); the history does not keep its photo alive. Main
// thread only: undo and redo decode on a worker while the caller waits in a nested event loop.
#pragma once

#include <QImage>
#include <QLatin1String>
#include <QString>

#include <array>
#include <memory>

class COImage;

class FacUndoService : public std::enable_shared_from_this<FacUndoService> {
public:
    static constexpr QLatin1String kModifyFilePrefix{"nameUndoModifyImage"};
    static constexpr QLatin1String kPreviewFilePrefix{"nameUndoPreviewImage"};
    static constexpr QLatin1String kIconFilePrefix{"nameUndoIconImage"};
    static constexpr QLatin1String kFileExtension{".jpg"};

    // An empty history (all counters -1) whose folder follows the present hand-over mode.
    static std::shared_ptr<FacUndoService> create();
    ~FacUndoService();
    FacUndoService(const FacUndoService&) = delete;
    FacUndoService& operator=(const FacUndoService&) = delete;

    // Not retained: the editor holds the photo.
    std::shared_ptr<COImage> image() const { return m_image.lock(); }
    void setImage(std::weak_ptr<COImage> image) { m_image = std::move(image); }

    int currentStep() const { return m_currentStep; }
    int maxStep() const { return m_maxStep; }
    int maxFileIndex() const { return m_maxFileIndex; }
    // The folder the step files live in, fixed at creation.
    QString stepFolder() const { return m_folder; }
    bool isHandOverHistory() const { return m_handOver; }

    // Writes the photo's present renditions as the step after currentStep and drops any redo
    // steps. False (logged) without a photo or working rendition, or when a file cannot be
    // written; then the counters and every existing step are unchanged.
    [[nodiscard]] bool addStep();

    // One step back / forward, loading that step into the photo; they return after the load.
    // False when there is nothing to undo / redo, no photo, or the step's files cannot be read
    // (logged); then the photo's renditions and currentStep are unchanged.
    [[nodiscard]] bool undo();
    [[nodiscard]] bool redo();
    bool canUndo() const { return m_currentStep > 0; }
    bool canRedo() const { return m_currentStep < m_maxStep; }

    // The full path of the current step's working-rendition file; empty while the history is
    // empty.
    QString getCurrentImagePath() const;
    // The photo as the editor opened it (step 0's working rendition); null when empty.
    [[nodiscard]] QImage getFirstImage() const;
    // Deletes the files of indexes 0 through maxFileIndex and empties the history; it can be used
    // again from step 0.
    void clear();

    // Reads the three files of `index` into the photo (working, then preview, then icon). False
    // (logged, photo unchanged) when any of them cannot be read or there is no photo.
    [[nodiscard]] bool loadImageAtIndex(int index);
    // <step folder>/<name>.
    QString docPathFromString(const QString& name) const;
    // The picture in the file, upright; null when it is missing or unreadable.
    [[nodiscard]] static QImage getImageByPath(const QString& path);

    // Deletes step files in Documents and Documents/"CalledUrlUndoRedo" that no live history owns
    // (index above its maxFileIndex, or a folder with no history), each logged. Returns how many
    // were deleted.
    static int removeOrphanStepFiles();

private:
    enum class Direction { Back, Forward };

    FacUndoService();
    bool moveOneStep(Direction direction);
    // The three file paths of a step: working, preview, icon.
    std::array<QString, 3> stepFilePaths(int index) const;

    std::weak_ptr<COImage> m_image;
    int m_currentStep = -1;
    int m_maxStep = -1;
    int m_maxFileIndex = -1;
    QString m_folder;
    bool m_handOver = false;
    bool m_loading = false;  // undo or redo waits for its worker
    // Counts changes of the history, so a load that finishes after an apply or a clear is dropped.
    int m_generation = 0;
};
