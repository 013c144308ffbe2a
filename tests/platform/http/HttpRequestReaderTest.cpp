/*
 * Drives HttpRequestReader the way a connection would: bytes go in through append, and each call
 * to next reports one event (Head, Body, Complete, NeedMore or Error), while head(), chunk() and
 * errorStatus() describe the event just reported. The tests check that pipelined requests are told
 * apart, that a body comes out in bounded chunks as it arrives, that a head split into single
 * bytes is still read, and that more than one content length is refused before any body.
 */
#include "platform/http/HttpRequestReader.h"

#include <gtest/gtest.h>

namespace {

using platform::HttpRequestReader;
using Event = HttpRequestReader::Event;

TEST(HttpRequestReaderTest, PipelinedRequestsComeOneAfterAnother) {
    HttpRequestReader reader;
    // The declared length of 5 ends the first body exactly at "hello", so the GET that follows in
    // the same buffer is read as a request of its own.
    reader.append(
        "POST /a HTTP/1.1\r\ncontent-length: 5\r\n\r\nhelloGET /b?x=1 HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_EQ(reader.next(), Event::Head);
    EXPECT_EQ(reader.head().method, "POST");
    EXPECT_EQ(reader.head().contentLength, 5);
    ASSERT_EQ(reader.next(), Event::Body);
    EXPECT_EQ(reader.chunk(), "hello");
    ASSERT_EQ(reader.next(), Event::Complete);
    ASSERT_EQ(reader.next(), Event::Head);
    EXPECT_EQ(reader.head().path(), "/b");
    // Header lookup ignores case: "Host" is found as "HOST".
    EXPECT_EQ(reader.head().header("HOST"), "h");
    // With no length the GET has no body, so the event after its head is Complete, not Body.
    EXPECT_FALSE(reader.head().contentLength.has_value());
    ASSERT_EQ(reader.next(), Event::Complete);
    EXPECT_EQ(reader.next(), Event::NeedMore);
}

TEST(HttpRequestReaderTest, BodyComesInBoundedChunksAsItArrives) {
    const qint64 length = 3 * HttpRequestReader::kMaxChunkLength + 7;
    HttpRequestReader reader;
    reader.append("POST /u HTTP/1.1\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n");
    ASSERT_EQ(reader.next(), Event::Head);
    // No body bytes have arrived yet, so the reader asks for more.
    EXPECT_EQ(reader.next(), Event::NeedMore);
    qint64 seen = 0;
    for (qint64 sent = 0; sent < length; sent += 1000) {
        reader.append(QByteArray(int(std::min<qint64>(1000, length - sent)), 'x'));
        // Takes every Body event the new 1000 bytes allow; the loop stops on NeedMore, or on
        // Complete after the last byte.
        for (Event event = reader.next(); event == Event::Body; event = reader.next()) {
            EXPECT_LE(reader.chunk().size(), HttpRequestReader::kMaxChunkLength);
            seen += reader.chunk().size();
        }
    }
    EXPECT_EQ(seen, length);
}

TEST(HttpRequestReaderTest, HeadersArrivingByteByByteAreRead) {
    const QByteArray request = "GET /x HTTP/1.0\r\nConnection: keep-alive\r\n\r\n";
    HttpRequestReader reader;
    Event event = Event::NeedMore;
    for (const char c : request) {
        // Every byte before the closing blank line leaves the head unfinished, so each must give
        // NeedMore.
        ASSERT_EQ(event, Event::NeedMore);
        reader.append(&c, 1);
        event = reader.next();
    }
    ASSERT_EQ(event, Event::Head);
    EXPECT_TRUE(reader.head().keepAlive());
}

// Two lengths leave it open where the body ends (request smuggling): the request is refused at
// its head, whether the lengths agree or not, and nothing of its body is handed out.
TEST(HttpRequestReaderTest, TwoContentLengthsAreRefusedBeforeTheBody) {
    for (const QByteArray& lengths : {QByteArray("Content-Length: 5\r\nContent-Length: 5\r\n"),
                                      QByteArray("Content-Length: 5\r\ncontent-length: 10\r\n"),
                                      QByteArray("Content-Length: 10\r\nContent-Length: 5\r\n"),
                                      QByteArray("Content-Length: 5, 5\r\n")}) {
        HttpRequestReader reader;
        // The bytes after the head would be the body under one length and part of a second request
        // under another.
        reader.append("POST /u HTTP/1.1\r\n" + lengths + "\r\nhelloGET /x HTTP/1.1\r\n\r\n");
        EXPECT_EQ(reader.next(), Event::Error) << lengths.constData();
        EXPECT_EQ(reader.errorStatus(), 400) << lengths.constData();
        EXPECT_EQ(reader.next(), Event::Error) << "nothing follows a refusal";
    }
}

}  // namespace
