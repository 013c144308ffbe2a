/*
 * Feeds multipart bodies to D2DMultipartReader and checks what reaches its sink. readInChunks
 * splits a body at chosen offsets and feeds the chunks in order. It collects every sink write and
 * records whether each chunk was accepted, whether the reader saw the closing delimiter, and the
 * part's header lines. The tests cover several things: exact content wherever the body is cut, and
 * which trailing bytes of a chunk are held back as a possible delimiter start. They also cover
 * empty parts, malformed or oversized heads, a missing delimiter, and file names taken from a
 * Content-Disposition line.
 */
#include "d2d/server/D2DMultipartReader.h"

#include <gtest/gtest.h>

namespace {

// The boundary is "XyZ", so inside the body the delimiter the reader looks for is "\r\n--XyZ" (7
// bytes). The blank line ends the part's head.
const QByteArray kHeader =
    "--XyZ\r\nContent-Disposition: form-data; name=\"D2DPicInfoDO\"; filename=\"a.jpg\"\r\n"
    "Content-Type: image/jpeg\r\n\r\n";

// ok starts true and is ANDed with each chunk's result, so one refused chunk marks the whole run
// as failed.
struct Outcome {
    QByteArray written;
    bool ok = true;
    bool complete = false;
    QList<QByteArray> lines;
};

Outcome readInChunks(const QByteArray& body, const QList<qsizetype>& cuts) {
    Outcome outcome;
    // The sink accepts every write and keeps the bytes in order, so written is exactly what the
    // reader passed on.
    D2DMultipartReader reader([&outcome](const char* data, qsizetype size) {
        outcome.written.append(data, size);
        return true;
    });
    qsizetype from = 0;
    QList<qsizetype> edges = cuts;
    // The body's size is added as the last edge, so the final chunk runs to the end. For a 10-byte
    // body, cuts {3,5} give chunks [0,3), [3,5) and [5,10); no cuts give one chunk holding the
    // whole body.
    edges.append(body.size());
    for (const qsizetype edge : edges) {
        // The call stands before the &&, so every chunk is still fed after one fails.
        outcome.ok = reader.processDataChunk(body.mid(from, edge - from)) && outcome.ok;
        from = edge;
    }
    outcome.complete = reader.isComplete();
    outcome.lines = reader.partHeaderLines();
    return outcome;
}

// Content that itself looks like line breaks and delimiters, cut at every position of the body:
// once, or twice with a middle chunk shorter or longer than the delimiter. The content comes out
// whole and exact.
TEST(D2DMultipartReaderTest, ContentIsExactWhereverTheBodyIsCut) {
    // Nothing in it is the delimiter ("\r\n--XyZ"), but much of it starts like one.
    const QByteArray content("\r\n--XY\r\n--Xy-Z\0\xff tail\r\n-\r\n--Xy", 30);
    // The epilogue after the closing delimiter must not reach the sink.
    const QByteArray body = kHeader + content + "\r\n--XyZ--\r\nepilogue";
    // Middle 0 gives two chunks. Middle 3 is shorter than the 7-byte delimiter and 9 is longer, so
    // a chunk can fall inside it or span it.
    for (const qsizetype middle : {0, 3, 9}) {
        for (qsizetype cut = 1; cut < body.size(); ++cut) {
            QList<qsizetype> cuts{cut};
            if (middle > 0) {
                // Near the end, the second cut is clamped to the body size, which can leave an
                // empty last chunk.
                cuts.append(std::min(cut + middle, body.size()));
            }
            const Outcome outcome = readInChunks(body, cuts);
            ASSERT_TRUE(outcome.ok) << cut << " " << middle;
            ASSERT_TRUE(outcome.complete) << cut << " " << middle;
            ASSERT_EQ(outcome.written, content) << "cut at " << cut << ", middle " << middle;
            // The boundary line and the two header lines make three.
            ASSERT_EQ(outcome.lines.size(), 3) << cut << " " << middle;
        }
    }
}

// A chunk of content reaches the sink in one write, all of it but an end that could begin the
// delimiter ("\r\n--XyZ"): those bytes wait for the next chunk to tell.
TEST(D2DMultipartReaderTest, ChunkIsWrittenAtOnceButForAnEndThatStartsLikeTheDelimiter) {
    struct Case {
        QByteArray chunk;
        // held is the tail of the chunk the reader must keep back until the next chunk shows
        // whether it is content.
        QByteArray held;
    };
    for (const Case& c : {
             // "\r\n--Xa" breaks from the delimiter at 'a', so all of it is written. "\n--XyZ"
             // lacks the leading '\r', so it is not the delimiter. In "\r\n\r\n-" only the last
             // three bytes can still begin it.
             Case{"picture bytes", ""},
             Case{"picture bytes\r", "\r"},
             Case{"picture bytes\r\n--Xy", "\r\n--Xy"},
             Case{"picture bytes\r\n--Xa", ""},
             Case{"picture bytes\r\n\r\n-", "\r\n-"},
             Case{"picture bytes\n--XyZ", ""},
             Case{"\r\n--X", "\r\n--X"},
         }) {
        QList<QByteArray> writes;
        D2DMultipartReader reader([&writes](const char* data, qsizetype size) {
            writes.append(QByteArray(data, size));
            return true;
        });
        ASSERT_TRUE(reader.processDataChunk(kHeader));
        ASSERT_TRUE(reader.processDataChunk(c.chunk));
        // For "picture bytes\r" (14 bytes) with "\r" held, the 13 bytes before it are expected in
        // a single write.
        const QByteArray written = c.chunk.first(c.chunk.size() - c.held.size());
        // Either exactly one write holds the unheld bytes, or none occurs when the whole chunk is
        // held.
        EXPECT_EQ(writes, written.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{written})
            << c.chunk.constData();
        // The next chunk shows the held bytes were content after all.
        writes.clear();
        // The "!" rules out the delimiter for the held bytes, so they and "!" are written before
        // the real closing delimiter.
        ASSERT_TRUE(reader.processDataChunk("!\r\n--XyZ--\r\n"));
        EXPECT_EQ(writes.join(), c.held + "!") << c.chunk.constData();
        EXPECT_TRUE(reader.isComplete());
    }
}

TEST(D2DMultipartReaderTest, EmptyPartWritesNothingAndCompletes) {
    const Outcome outcome = readInChunks(kHeader + "\r\n--XyZ--\r\n", {});
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(outcome.written.isEmpty());
}

// The bodies are a first line that is not a boundary, an empty boundary "--", a 20000-byte header
// line that never ends, and 40 header lines. Each may be refused or left incomplete, but no
// content may be written.
TEST(D2DMultipartReaderTest, MalformedBodiesWriteNothing) {
    for (const QByteArray& body :
         {QByteArray("no boundary line\r\n\r\ncontent"), QByteArray("--\r\n\r\ncontent"),
          QByteArray("--b\r\n") + QByteArray(20000, 'h'),
          QByteArray("--b\r\n") + QByteArray("X: y\r\n").repeated(40) + "\r\ncontent"}) {
        const Outcome outcome = readInChunks(body, {});
        EXPECT_FALSE(outcome.ok && outcome.complete);
        EXPECT_TRUE(outcome.written.isEmpty());
    }
}

TEST(D2DMultipartReaderTest, BodyWithoutItsDelimiterIsNotComplete) {
    // Content with no delimiter after it may have been written, but the part is not complete.
    const Outcome outcome = readInChunks(kHeader + "partial content", {});
    EXPECT_FALSE(outcome.complete);
}

TEST(D2DMultipartReaderTest, FileNameOfTheContentDisposition) {
    struct Case {
        QByteArray line;
        QByteArray name;
    };
    for (const Case& c : {
             // A Windows path keeps only its last component after the backslashes. An empty quoted
             // name, an unquoted name and a missing filename all give an empty result.
             Case{"Content-Disposition: form-data; name=\"f\"; filename=\"a b.jpg\"", "a b.jpg"},
             Case{"Content-Disposition: form-data; filename=\"C:\\Users\\me\\p.jpg\"", "p.jpg"},
             Case{"Content-Disposition: form-data; name=\"f\"; filename=\"\"", ""},
             Case{"Content-Disposition: form-data; name=\"f\"; filename=x.jpg", ""},
             Case{"Content-Disposition: form-data; name=\"f\"", ""},
         }) {
        EXPECT_EQ(D2DMultipartReader::fileNameOfContentDisposition(c.line), c.name)
            << c.line.constData();
    }
}

}  // namespace
