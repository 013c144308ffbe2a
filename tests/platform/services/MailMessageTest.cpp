/*
 * Tests how a mail message is written out as an RFC 5322 message with MIME parts, how single
 * addresses are accepted or refused, and how the outbox stores finished messages. Messages built
 * by sample() are rendered with a fixed time and message id, then read back with the EML reader,
 * so each test compares headers and parts instead of raw text. The tests check that recipients,
 * subjects, MIME types and file names cannot add headers or parameters, and that non-ASCII text is
 * encoded and decodes back. They also check that outbox files and their folder grant nothing
 * beyond the owner.
 */
#include "platform/services/MailMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/services/MailAddress.h"
#include "support/EmlReader.h"
#include "support/PlatformTest.h"

using platform::MailAddress;
using platform::MailAttachment;
using platform::MailMessage;
using platform::MailOutbox;
using testsupport::readEml;

namespace {

// A fixed UTC time, so the Date header has one known value.
const QDateTime kDate(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);

// Two recipients, a two-line plain body and one JPEG attachment given by a full path, so tests can
// check that only the base name is sent.
MailMessage sample() {
    MailMessage mail;
    mail.from = QStringLiteral("Pelmora <pelmora@localhost>");
    mail.toRecipients = {QStringLiteral("ann@example.org"), QStringLiteral("bo@example.org")};
    mail.subject = QStringLiteral("Holiday pictures");
    mail.body = QStringLiteral("Two lines\nof text.");
    QByteArray jpeg(3000, '\0');
    // Byte i is i*7 truncated to a char, which gives non-text bytes; the attachment must come back
    // byte for byte.
    for (int i = 0; i < jpeg.size(); ++i) {
        jpeg[i] = static_cast<char>(i * 7);
    }
    mail.attachments.append({jpeg, QStringLiteral("image/jpg"),
                             QStringLiteral("/home/someone/Documents/P00000012/modify.jpg")});
    return mail;
}

class MailMessageTest : public testsupport::PlatformTest {};

TEST_F(MailMessageTest, RoundTripsHeadersBodyAndAttachments) {
    const MailMessage mail = sample();
    // The id is passed without brackets; the Message-ID header wraps it as <1@h>.
    const testsupport::EmlMessage read = readEml(mail.toRfc5322(kDate, QStringLiteral("1@h")));
    ASSERT_TRUE(read.valid);
    // Every line of the rendered message ends in CRLF.
    EXPECT_TRUE(read.crlfOnly);
    EXPECT_EQ(read.header(QStringLiteral("From")), mail.from);
    EXPECT_EQ(read.header(QStringLiteral("To")), QStringLiteral("ann@example.org, bo@example.org"));
    EXPECT_EQ(read.header(QStringLiteral("Subject")), mail.subject);
    EXPECT_EQ(read.header(QStringLiteral("Date")), QStringLiteral("14 Mar 2026 09:26:53 +0000"));
    EXPECT_EQ(read.header(QStringLiteral("Message-ID")), QStringLiteral("<1@h>"));
    EXPECT_EQ(read.header(QStringLiteral("MIME-Version")), QStringLiteral("1.0"));
    ASSERT_EQ(read.parts.size(), 2);
    EXPECT_EQ(read.parts[0].headers.value(QStringLiteral("content-type")),
              QStringLiteral("text/plain; charset=UTF-8"));
    EXPECT_EQ(QString::fromUtf8(read.parts[0].content), mail.body);
    const testsupport::EmlPart& file = read.parts[1];
    EXPECT_EQ(file.content, mail.attachments[0].data);
    // Only the base name reaches the recipient.
    EXPECT_EQ(file.headers.value(QStringLiteral("content-disposition")),
              QStringLiteral("attachment; filename=\"modify.jpg\""));
    EXPECT_EQ(file.headers.value(QStringLiteral("content-type")),
              QStringLiteral("image/jpg; name=\"modify.jpg\""));
}

TEST_F(MailMessageTest, OutsideTextsNeverShapeTheMessage) {
    MailMessage mail = sample();
    // Each CR and LF in the subject becomes a space, so "Hi\r\nBcc:" reads "Hi  Bcc:" on one line
    // and adds no header.
    mail.subject = QStringLiteral("Hi\r\nBcc: victim@example.org");
    mail.toRecipients = {QStringLiteral("ann@example.org\r\nX-Injected: 1")};
    mail.isHtml = true;
    mail.body = QStringLiteral("<p>Grüße</p>");
    // Traced: the base name after "../" is x"; evil="1.jpg. Quotes and the semicolon become
    // underscores, giving x__ evil=_1.jpg, so the name stays a single quoted parameter.
    mail.attachments[0].fileName = QStringLiteral("../x\"; evil=\"1.jpg");
    // A MIME type with a line break is replaced by application/octet-stream, as asserted below.
    mail.attachments[0].mimeType = QStringLiteral("image/jpg\r\nX-Evil: 1");
    const testsupport::EmlMessage read = readEml(mail.toRfc5322(kDate, QStringLiteral("2@h")));
    ASSERT_TRUE(read.valid);
    EXPECT_FALSE(read.headers.contains(QStringLiteral("bcc")));
    EXPECT_FALSE(read.headers.contains(QStringLiteral("x-injected")));
    EXPECT_EQ(read.header(QStringLiteral("Subject")),
              QStringLiteral("Hi  Bcc: victim@example.org"));
    EXPECT_EQ(read.parts[0].headers.value(QStringLiteral("content-type")),
              QStringLiteral("text/html; charset=UTF-8"));
    EXPECT_EQ(QString::fromUtf8(read.parts[0].content), mail.body);
    EXPECT_EQ(read.parts[1].headers.value(QStringLiteral("content-type")),
              QStringLiteral("application/octet-stream; name=\"x__ evil=_1.jpg\""));
    EXPECT_FALSE(read.parts[1].headers.contains(QStringLiteral("x-evil")));
}

TEST_F(MailMessageTest, NonAsciiTextsAreEncodedAndDecodeBack) {
    MailMessage mail = sample();
    // A long non-ASCII subject must be encoded and folded so that no line exceeds 78 characters,
    // and must still decode to the same text.
    mail.subject = QStringLiteral("Ferien & Grüße #1 ") + QString(60, QChar(0x00e9));
    mail.attachments[0].fileName = QStringLiteral("Fotó.jpg");
    const QByteArray text = mail.toRfc5322(kDate, QStringLiteral("3@h"));
    for (const QByteArray& line : text.split('\n')) {
        EXPECT_LE(line.size(), 78) << line.toStdString();
    }
    const testsupport::EmlMessage read = readEml(text);
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.header(QStringLiteral("Subject")), mail.subject);
    // A non-ASCII file name uses the RFC 2231 form, where ó is the UTF-8 bytes C3 B3,
    // percent-encoded.
    EXPECT_EQ(read.parts[1].headers.value(QStringLiteral("content-disposition")),
              QStringLiteral("attachment; filename*=UTF-8''Fot%C3%B3.jpg"));
}

TEST_F(MailMessageTest, TheOutboxKeepsEveryMessageOwnerOnly) {
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        // Written twice from the same message; each write must get its own path.
        const MailOutbox::WriteResult result = MailOutbox::writeToOutbox(sample());
        ASSERT_TRUE(result.written) << result.error.toStdString();
        paths << result.path;
        // Masking with 0x0077 keeps only Qt's group and other permission bits, so zero means only
        // the owner may read or write.
        EXPECT_EQ(QFileInfo(result.path).permissions().toInt() & 0x0077, 0);
        EXPECT_TRUE(testsupport::readEmlFile(result.path).valid);
    }
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_EQ(testsupport::outboxFiles().size(), 2);
    EXPECT_EQ(QFileInfo(MailOutbox::folderPath()).permissions().toInt() & 0x0077, 0);
}

TEST_F(MailMessageTest, AnOutboxThatCannotBeMadeFailsWithItsReason) {
    QFile blocker(MailOutbox::folderPath());
    // Creates the parent folder, then a plain file where the outbox folder should be, so creating
    // the folder fails.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const MailOutbox::WriteResult result = MailOutbox::writeToOutbox(sample());
    EXPECT_FALSE(result.written);
    // A failed write gives an empty path and a non-empty error.
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_FALSE(result.error.isEmpty());
}

struct AddressCase {
    const char* name;
    QString text;
    bool accepted;
};

// Each AddressCase becomes one named test, so a failure names the entry that was wrongly accepted
// or refused.
class MailAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(MailAddressTest, AnEntryIsOneAddressOrNone) {
    EXPECT_EQ(MailAddress::parse(GetParam().text).has_value(), GetParam().accepted)
        << GetParam().text.toStdString();
}

// Accepted: a bare address, a name with an address in angle brackets, an address in brackets
// alone, and a single-label domain. Refused: anything that holds two addresses or a stray bracket,
// a broken local part or domain, a line break, a list separator, an unbalanced quote or a
// bidirectional control in the name, or an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, MailAddressTest,
    ::testing::Values(
        AddressCase{"Plain", QStringLiteral("ann@example.org"), true},
        AddressCase{"WithName", QStringLiteral("Ann Smith <ann@example.org>"), true},
        AddressCase{"AngleBracketsOnly", QStringLiteral("<ann@example.org>"), true},
        AddressCase{"NonAsciiName", QStringLiteral("J\u00f6rg <j@example.org>"), true},
        AddressCase{"SingleLabelDomain", QStringLiteral("pelmora@localhost"), true},
        AddressCase{"TwoSmuggledAsOne", QStringLiteral("bob@example.org>, <carol@evil.example"),
                    false},
        AddressCase{"TwoWithAComma", QStringLiteral("ann@example.org, bo@example.org"), false},
        AddressCase{"TwoAngleAddresses", QStringLiteral("Ann <a@example.org> <b@example.org>"),
                    false},
        AddressCase{"StrayClosingBracket", QStringLiteral("bob@example.org>"), false},
        AddressCase{"StrayOpeningBracket", QStringLiteral("<carol@evil.example"), false},
        AddressCase{"TwoAtSigns", QStringLiteral("a@b@example.org"), false},
        AddressCase{"NoDomain", QStringLiteral("ann@"), false},
        AddressCase{"NoLocalPart", QStringLiteral("@example.org"), false},
        AddressCase{"NoAtSign", QStringLiteral("ann"), false},
        AddressCase{"DoubleDot", QStringLiteral("a..b@example.org"), false},
        AddressCase{"HyphenLabel", QStringLiteral("a@-example.org"), false},
        AddressCase{"EmptyLabel", QStringLiteral("a@example..org"), false},
        AddressCase{"LineBreak", QStringLiteral("ann@example.org\r\nBcc: b@example.org"), false},
        AddressCase{"SemicolonList", QStringLiteral("a@example.org; b@example.org"), false},
        AddressCase{"QuoteInName", QStringLiteral("\"Ann <a@example.org>"), false},
        AddressCase{"BidiInName", QStringLiteral("Ann\u202e <a@example.org>"), false},
        AddressCase{"Empty", QString(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailMessageTest, ARecipientThatIsNotOneAddressIsNeverWritten) {
    MailMessage mail = sample();
    const QString smuggled = QStringLiteral("bob@example.org>, <carol@evil.example");
    mail.toRecipients = {QStringLiteral("ann@example.org"), smuggled};
    // The first recipient that does not parse is returned as written, which lets it be named in
    // the error.
    EXPECT_EQ(mail.invalidRecipient(), smuggled);

    // Writing checks recipients first and fails with the bad entry in its error, and no file is
    // created.
    const MailOutbox::WriteResult result = MailOutbox::writeToOutbox(mail);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.error.contains(smuggled)) << result.error.toStdString();
    EXPECT_TRUE(testsupport::outboxFiles().isEmpty());

    // Rendered anyway, the message names only the real address.
    const testsupport::EmlMessage read = readEml(mail.toRfc5322(kDate, QStringLiteral("4@h")));
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.header(QStringLiteral("To")), QStringLiteral("ann@example.org"));
}

TEST_F(MailMessageTest, NamesOfRecipientsAreKeptApartFromTheirAddresses) {
    MailMessage mail = sample();
    mail.toRecipients = {QStringLiteral("J\u00f6rg <j@example.org>"),
                         QStringLiteral("J. Smith <js@example.org>")};
    EXPECT_FALSE(mail.invalidRecipient().has_value());
    const QByteArray text = mail.toRfc5322(kDate, QStringLiteral("5@h"));
    // Even when the name is encoded in the raw text, the address in angle brackets is left
    // readable.
    EXPECT_TRUE(text.contains("<j@example.org>")) << "the address itself stays readable";
    const testsupport::EmlMessage read = readEml(text);
    ASSERT_TRUE(read.valid);
    // The period in "J. Smith" is a special character in a display name, so that name comes back
    // quoted; Jörg's name needs no quotes.
    EXPECT_EQ(read.header(QStringLiteral("To")),
              QStringLiteral("J\u00f6rg <j@example.org>, \"J. Smith\" <js@example.org>"));
}

TEST_F(MailMessageTest, AttachmentNamesLoseBidirectionalControls) {
    MailMessage mail = sample();
    QString name = QStringLiteral("photo");
    // Every embedding, override, isolate and mark control listed here is removed from the name.
    for (const char16_t control :
         {u'\u202a', u'\u202b', u'\u202c', u'\u202d', u'\u202e', u'\u2066', u'\u2067', u'\u2068',
          u'\u2069', u'\u200e', u'\u200f', u'\u061c'}) {
        name += QChar(control);
    }
    name += QStringLiteral("gpj.exe");
    mail.attachments[0].fileName = name;
    // sentFileName gives the name with the controls taken out, and the Content-Disposition header
    // uses the same name.
    EXPECT_EQ(mail.attachments[0].sentFileName(), QStringLiteral("photogpj.exe"));
    const testsupport::EmlMessage read = readEml(mail.toRfc5322(kDate, QStringLiteral("6@h")));
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.parts[1].headers.value(QStringLiteral("content-disposition")),
              QStringLiteral("attachment; filename=\"photogpj.exe\""));
}

}  // namespace
