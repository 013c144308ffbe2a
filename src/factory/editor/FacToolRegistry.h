// The editor's closed list of tool screens by class name. The menu and the group buttons name a
// tool by the class name, which is also its title; only names registered here can be made, so
// no text from outside ever picks what gets created. The built-in tools are listed in
// FacToolRegistry.cpp, one line each; a name missing there is a tool not built yet.
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>

#include "factory/editor/FactorySubViewController.h"

class FacToolRegistry {
public:
    using Factory = std::function<FactorySubViewController*()>;

    FacToolRegistry() = delete;

    // A later registration of a name replaces the earlier one.
    static void add(const QString& name, Factory factory);
    template <class T>
    requires std::derived_from<T, FactorySubViewController> && std::default_initializable<T>
    static void add(const QString& name) {
        add(name, [] { return new T; });
    }
    // Forgets a name.
    static void remove(const QString& name);
    // The factory registered under a name; empty when there is none.
    static Factory factory(const QString& name);

    static bool contains(const QString& name);
    // Every registered name, sorted.
    static QStringList names();
    // A new tool screen the caller owns, or nullptr when no tool of that name exists.
    [[nodiscard]] static FactorySubViewController* create(const QString& name);
};
