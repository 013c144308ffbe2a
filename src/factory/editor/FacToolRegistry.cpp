/*
 * Keeps one table that maps a tool screen's name to a factory producing a new screen, and puts
 * static add, remove, lookup, list and create calls over it. The table is a function-local static
 * filled with the built-in tools the first time any call reaches it, so registrations and removals
 * always edit a table that already holds the built-ins. create looks the name up and calls the
 * factory, so every call returns a newly allocated screen, or nullptr for an unknown name. names
 * sorts the keys because QHash gives them in no set order.
 */
#include "factory/editor/FacToolRegistry.h"

#include <QHash>

#include "factory/beauty/FacAcneViewController.h"
#include "factory/beauty/FacFaceLiftViewController.h"
#include "factory/beauty/FacHairDyeViewController.h"
#include "factory/beauty/FacLipGlossViewController.h"
#include "factory/beauty/FacWhiteningViewController.h"
#include "factory/beauty/FacZoomEyeViewController.h"
#include "factory/overlay/FacBlushViewController.h"
#include "factory/overlay/FacEyeBrowViewController.h"
#include "factory/overlay/FacEyeLashViewController.h"
#include "factory/overlay/FacEyePupilViewController.h"
#include "factory/overlay/FacEyeShadowViewController.h"
#include "factory/overlay/FacWigViewController.h"
#include "factory/overlay/FacWordViewController.h"
#include "factory/scene/FacFrameViewController.h"
#include "factory/scene/FacSceneViewController.h"
#include "factory/tools/FacBrightnessViewController.h"
#include "factory/tools/FacColorTemplateViewController.h"
#include "factory/tools/FacCutViewController.h"
#include "factory/tools/FacDistortViewController.h"
#include "factory/tools/FacDoodleViewController.h"
#include "factory/tools/FacMassaicViewController.h"
#include "factory/tools/FacRotateViewController.h"
#include "factory/tools/FacSizeViewController.h"
#include "factory/tools/FacSplashViewController.h"
#include "platform/core/Log.h"

namespace {

// Wraps a captureless lambda that default-constructs a T on every call, so the table holds a
// recipe rather than an instance; T* must convert implicitly to FactorySubViewController* or the
// Factory conversion does not compile.
template <class T>
FacToolRegistry::Factory make() {
    return [] { return new T; };
}

// The tool screens built so far, one line per tool:
//     {QStringLiteral("FacRotateViewController"), make<FacRotateViewController>()},
QHash<QString, FacToolRegistry::Factory> builtInTools() {
    // Each key is the class name as a string, and each value is made by make<T> for that same
    // class.
    return {
        // Rotate, size, brightness and colour templates.
        {QStringLiteral("FacRotateViewController"), make<FacRotateViewController>()},
        {QStringLiteral("FacSizeViewController"), make<FacSizeViewController>()},
        {QStringLiteral("FacBrightnessViewController"), make<FacBrightnessViewController>()},
        {QStringLiteral("FacColorTemplateViewController"), make<FacColorTemplateViewController>()},
        {QStringLiteral("FacDistortViewController"), make<FacDistortViewController>()},
        // Crop and brushes.
        {QStringLiteral("FacCutViewController"), make<FacCutViewController>()},
        {QStringLiteral("FacDoodleViewController"), make<FacDoodleViewController>()},
        {QStringLiteral("FacSplashViewController"), make<FacSplashViewController>()},
        {QStringLiteral("FacMassaicViewController"), make<FacMassaicViewController>()},
        // Beauty: warps and brushes.
        {QStringLiteral("FacFaceLiftViewController"), make<FacFaceLiftViewController>()},
        {QStringLiteral("FacZoomEyeViewController"), make<FacZoomEyeViewController>()},
        {QStringLiteral("FacAcneViewController"), make<FacAcneViewController>()},
        {QStringLiteral("FacWhiteningViewController"), make<FacWhiteningViewController>()},
        {QStringLiteral("FacHairDyeViewController"), make<FacHairDyeViewController>()},
        {QStringLiteral("FacLipGlossViewController"), make<FacLipGlossViewController>()},
        // Picture overlays: blush, wig and eye make-up.
        {QStringLiteral("FacBlushViewController"), make<FacBlushViewController>()},
        {QStringLiteral("FacWigViewController"), make<FacWigViewController>()},
        {QStringLiteral("FacEyePupilViewController"), make<FacEyePupilViewController>()},
        {QStringLiteral("FacEyeLashViewController"), make<FacEyeLashViewController>()},
        {QStringLiteral("FacEyeBrowViewController"), make<FacEyeBrowViewController>()},
        {QStringLiteral("FacEyeShadowViewController"), make<FacEyeShadowViewController>()},
        // Text.
        {QStringLiteral("FacWordViewController"), make<FacWordViewController>()},
        // Frames.
        {QStringLiteral("FacFrameViewController"), make<FacFrameViewController>()},
        // Scenes.
        {QStringLiteral("FacSceneViewController"), make<FacSceneViewController>()},
    };
}

// Built on the first call only; every later call returns this same table, so an add or remove
// lasts for the rest of the process.
QHash<QString, FacToolRegistry::Factory>& registry() {
    static QHash<QString, FacToolRegistry::Factory> table = builtInTools();
    return table;
}

}  // namespace

void FacToolRegistry::add(const QString& name, Factory factory) {
    // An empty name or an empty std::function is logged and ignored, leaving the table unchanged;
    // with an empty name the %1 in the message is blank.
    if (name.isEmpty() || !factory) {
        platform::log(
            QStringLiteral("Error: a tool screen needs a name and a factory (%1)").arg(name));
        return;
    }
    registry().insert(name, std::move(factory));
}

// Removing an unknown name does nothing; removing a built-in drops it for good, since
// builtInTools() runs only once.
void FacToolRegistry::remove(const QString& name) {
    registry().remove(name);
}

FacToolRegistry::Factory FacToolRegistry::factory(const QString& name) {
    // QHash::value gives a default-constructed, empty std::function for a missing name, so callers
    // must test it before calling.
    return registry().value(name);
}

bool FacToolRegistry::contains(const QString& name) {
    return registry().contains(name);
}

QStringList FacToolRegistry::names() {
    // QHash keys come in no fixed order; the case-sensitive sort puts "FacBlushViewController"
    // before "FacBrightnessViewController" because 'l' sorts before 'r'.
    QStringList names = registry().keys();
    names.sort();
    return names;
}

FactorySubViewController* FacToolRegistry::create(const QString& name) {
    // The factory is copied out of the table before it runs, so a factory that itself adds or
    // removes names does not run from a slot that changes under it.
    const Factory factory = registry().value(name);
    // The new screen has no parent; the caller owns it and must delete it.
    return factory ? factory() : nullptr;
}
