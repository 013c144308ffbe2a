#include "jigsaw/screen/PJUIImage.h"

#include "platform/core/Bundle.h"
#include "platform/ui/ImageLoader.h"

QImage getUIImageByName(const QString& name) {
    const platform::Bundle& bundle = platform::Bundle::main();
    for (const QString& type : {QStringLiteral("png"), QStringLiteral("jpg")}) {
        const QString path = bundle.pathForResource(name, type, QStringLiteral("UI"));
        if (!path.isEmpty()) {
            return platform::loadImage(path);
        }
    }
    return QImage();
}
