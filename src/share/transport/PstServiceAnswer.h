// PstServiceAnswer: the photo service's XML answer, the texts of the root element's children
// "success", "reason", "userID" and "userName". Answers are bounded before they are parsed, a
// document with a document type declaration is refused, and the parser never loads external
// entities or the network.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct PstServiceAnswer {
    static constexpr qsizetype kMaxAnswerBytes = 64 * 1024;

    QString success;
    QString reason;
    QString userID;
    QString userName;

    // None when the bytes are not a well-formed document, declare a document type or exceed
    // kMaxAnswerBytes; a missing child gives an empty text.
    static std::optional<PstServiceAnswer> fromXml(const QByteArray& bytes);

    // "success" read as an integer (binding answers): true when it is 1.
    bool successAsInteger() const;
    // "success" read as a boolean (upload answers): after leading white space, a sign and zeros,
    // true when it begins with Y, y, T, t or a digit 1 to 9.
    bool successAsBool() const;
};
