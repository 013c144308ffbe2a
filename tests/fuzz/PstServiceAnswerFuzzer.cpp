// Feeds arbitrary bytes to the photo service's XML answer reader (binding, check and upload
// answers). Nothing may crash, no answer beyond the size limit is read, and no text read from an
// answer is longer than the answer itself: entities are never expanded into more than was sent.
#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Log.h"
#include "share/transport/PstServiceAnswer.h"

namespace {

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "PstServiceAnswerFuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static const bool quiet = [] {
        platform::setLogSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto answer = PstServiceAnswer::fromXml(bytes);
    if (!answer) {
        return 0;
    }
    check(!bytes.isEmpty() && bytes.size() <= PstServiceAnswer::kMaxAnswerBytes);
    for (const QString* text :
         {&answer->success, &answer->reason, &answer->userID, &answer->userName}) {
        check(text->size() <= bytes.size());
    }
    // Both readings of "success" agree where both apply.
    if (answer->successAsInteger()) {
        check(answer->successAsBool());
    }
    return 0;
}
