// FacFrameDO: one frame of the frame tool, as the file paths of its pictures. A whole frame
// (normal or texture) is one picture stretched over the photo; an album frame is eight pieces,
// four corners and four edges, named by the letters a to h in the package and in downloaded
// packs. Every frame has an icon for the tool's strip. A record also keeps the kind of list it
// was made for, so it is always drawn the way it was chosen, whatever list is shown later.
#pragma once

#include <QString>

#include <array>

enum class FacFrameKind { Normal = 0, Texture = 1, Album = 2 };

class FacFrameDO {
public:
    // The album pieces in letter order a to h, each with the field it fills.
    struct AlbumPiece {
        char letter;
        QString (FacFrameDO::*get)() const;
        void (FacFrameDO::*set)(const QString&);
    };
    static const std::array<AlbumPiece, 8>& albumPieces();

    FacFrameKind frameKind() const { return m_frameKind; }
    void setFrameKind(FacFrameKind kind) { m_frameKind = kind; }

    QString cornerLtImgPath() const { return m_cornerLtImgPath; }
    void setCornerLtImgPath(const QString& path) { m_cornerLtImgPath = path; }
    QString cornerLbImgPath() const { return m_cornerLbImgPath; }
    void setCornerLbImgPath(const QString& path) { m_cornerLbImgPath = path; }
    QString cornerRbImgPath() const { return m_cornerRbImgPath; }
    void setCornerRbImgPath(const QString& path) { m_cornerRbImgPath = path; }
    QString cornerRtImgPath() const { return m_cornerRtImgPath; }
    void setCornerRtImgPath(const QString& path) { m_cornerRtImgPath = path; }
    QString frameTopImgPath() const { return m_frameTopImgPath; }
    void setFrameTopImgPath(const QString& path) { m_frameTopImgPath = path; }
    QString frameBottomImgPath() const { return m_frameBottomImgPath; }
    void setFrameBottomImgPath(const QString& path) { m_frameBottomImgPath = path; }
    QString frameLeftImgPath() const { return m_frameLeftImgPath; }
    void setFrameLeftImgPath(const QString& path) { m_frameLeftImgPath = path; }
    QString frameRightImgPath() const { return m_frameRightImgPath; }
    void setFrameRightImgPath(const QString& path) { m_frameRightImgPath = path; }
    QString frameDetaultImgPath() const { return m_frameDetaultImgPath; }
    void setFrameDetaultImgPath(const QString& path) { m_frameDetaultImgPath = path; }
    QString frameImagePath() const { return m_frameImagePath; }
    void setFrameImagePath(const QString& path) { m_frameImagePath = path; }

private:
    FacFrameKind m_frameKind = FacFrameKind::Normal;
    QString m_cornerLtImgPath;
    QString m_cornerLbImgPath;
    QString m_cornerRbImgPath;
    QString m_cornerRtImgPath;
    QString m_frameTopImgPath;
    QString m_frameBottomImgPath;
    QString m_frameLeftImgPath;
    QString m_frameRightImgPath;
    QString m_frameDetaultImgPath;
    QString m_frameImagePath;
};
