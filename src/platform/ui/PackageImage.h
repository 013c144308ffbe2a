// Pictures of the application package by name, and the report of pictures that cannot be had.
//
// A picture that cannot be had is reported once per lookup: logged ("Cannot load image PATH:
// REASON") and handed to the missing-picture observer, if one is set (tests set one that fails
// the test when the picture belongs to the package). The loader (`loadImage`) reports the files it
// cannot read; `loadPackageImage` also reports a name the package has no file for, while
// `optionalPackageImage` takes a missing file as the absence it may be.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace platform {

// A picture of the package, found as Bundle::pathForResource finds it; null, and reported
// missing (with the path it would have), when the package has no such file.
QImage loadPackageImage(const QString& name, const QString& type,
                        const QString& directory = QString());
// A picture the package may have or not (a hint's picture): null, and nothing reported, when the
// package has no such file; a file it has but that cannot be read is reported as any other.
QImage optionalPackageImage(const QString& name, const QString& type,
                            const QString& directory = QString());

// Called with the full path of every picture reported missing, on the thread that looked.
using MissingPictureObserver = std::function<void(const QString& path)>;
// Installs an observer and answers the previous one; an empty one stops observing.
MissingPictureObserver setMissingPictureObserver(MissingPictureObserver observer);
void reportMissingPicture(const QString& path, const QString& reason);

}  // namespace platform
