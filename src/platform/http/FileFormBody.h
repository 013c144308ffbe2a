// FileFormBody: a multipart form body around one file, read as it is sent: the form's lines
// before the file, the file piece by piece, the lines after it. Random-access, so that a request
// sent on by a redirect sends the same bytes again. Its size is fixed when it is made; a file that
// ends short of the size it had then fails the read rather than send a body shorter than announced.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <memory>

namespace platform {

class FileFormBody : public QIODevice {
    Q_OBJECT
public:
    // `file` is open for reading; the body is open for reading once made.
    FileFormBody(QByteArray head, std::unique_ptr<QFile> file, QByteArray tail,
                 QObject* parent = nullptr);
    ~FileFormBody() override;

    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_head;
    std::unique_ptr<QFile> m_file;
    QByteArray m_tail;
    qint64 m_fileSize = 0;
    qint64 m_size = 0;
};

}  // namespace platform
