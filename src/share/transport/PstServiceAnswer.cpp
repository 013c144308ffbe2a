/*
 * Parses the service's XML answer with libxml2 into the four child texts, then reads the success
 * text either as an integer or as a loose boolean.
 */
#include "share/transport/PstServiceAnswer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

// Lets the unique_ptr free the document on every return path, including the early refusals.
struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// Returns the first direct element child with exactly this name; xmlNodeGetContent also joins the
// text of its descendants. Later duplicates are ignored, and a missing child gives an empty
// string.
QString childText(xmlNode* root, const char* name) {
    for (xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0) {
            xmlChar* content = xmlNodeGetContent(child);
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
            xmlFree(content);
            return text;
        }
    }
    return {};
}

}  // namespace

std::optional<PstServiceAnswer> PstServiceAnswer::fromXml(const QByteArray& bytes) {
    // Refusing empty or oversized input before parsing also keeps the size within the int that
    // xmlReadMemory takes.
    if (bytes.isEmpty() || bytes.size() > kMaxAnswerBytes) {
        return std::nullopt;
    }
    // The flags keep the parser off the network and stop it from printing errors or warnings.
    const std::unique_ptr<xmlDoc, DocumentFree> document(
        xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A document type declaration is refused whatever it declares: reading the text expands
    // internal entities outside the parser's own limits, so a small answer could unpack to
    // hundreds of millions of characters. The service's answers never carry one.
    if (!document || xmlGetIntSubset(document.get()) != nullptr || document->extSubset != nullptr) {
        return std::nullopt;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr) {
        return std::nullopt;
    }
    PstServiceAnswer answer;
    answer.success = childText(root, "success");
    answer.reason = childText(root, "reason");
    answer.userID = childText(root, "userID");
    answer.userName = childText(root, "userName");
    return answer;
}

// The text is trimmed and must parse as an integer equal to 1: " 1 " and "01" give true, "1.0" and
// "true" give false.
bool PstServiceAnswer::successAsInteger() const {
    bool ok = false;
    return success.trimmed().toInt(&ok) == 1 && ok;
}

// Skips leading white space, one sign and leading zeros, then checks the first remaining
// character. "  -007" stops at '7' and gives true, "000" runs out and gives false, "yes" gives
// true and "no" gives false.
bool PstServiceAnswer::successAsBool() const {
    qsizetype i = 0;
    while (i < success.size() && success.at(i).isSpace()) {
        ++i;
    }
    if (i < success.size() && (success.at(i) == u'+' || success.at(i) == u'-')) {
        ++i;
    }
    while (i < success.size() && success.at(i) == u'0') {
        ++i;
    }
    if (i == success.size()) {
        return false;
    }
    const QChar first = success.at(i);
    return first == u'Y' || first == u'y' || first == u'T' || first == u't' ||
           (first >= u'1' && first <= u'9');
}
