// PlistTree: owns a libplist tree and frees it when it goes; null stays null. Copying is
// deleted: one owner a tree.
#pragma once

#include <plist/plist.h>

struct PlistTree {
    plist_t node = nullptr;
    explicit PlistTree(plist_t n) : node(n) {}
    ~PlistTree() {
        if (node) {
            plist_free(node);
        }
    }
    PlistTree(const PlistTree&) = delete;
    PlistTree& operator=(const PlistTree&) = delete;
};
