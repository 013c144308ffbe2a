// Made-up collage background packs for the fake resource server and the tests: a thumbnail and a
// background under the names the collage screen reads from an unpacked pack, "icon.png" and
// "background.png" for the template collage ("JIGTEMP"), "icon.jpg" and "background.jpg" for the
// free collage ("JIGFREE"), zipped as the server sends them. Needs a QGuiApplication.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace rpkfixtures {

// The pack of `type` ("JIGTEMP" or "JIGFREE"); an empty array for any other type.
[[nodiscard]] QByteArray collagePack(const QString& type, const QString& caption,
                                     const QColor& colour);

}  // namespace rpkfixtures
