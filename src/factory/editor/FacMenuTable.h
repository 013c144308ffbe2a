// The editor's eight groups and the tools each group opens: its label key and icon art, then
// either the row of tool buttons of its menu (art, label key, tool class) or, for the word,
// frame and scene groups, the one tool it opens directly. Tool art names the normal picture;
// the highlighted picture is the same name with "1" appended.
#pragma once

#include <QList>
#include <QString>

enum class FacMenuGroup { QuickEdit, Color, Face, Eyes, Hair, Word, Frame, Scene };

struct FacMenuTool {
    QString art;
    QString labelKey;
    QString className;  // also the tool screen's interface file and title
};

struct FacMenuGroupEntry {
    FacMenuGroup group;
    QString labelKey;
    QString iconArt;
    QList<FacMenuTool> tools;  // the menu; empty for a group that opens a tool directly
    QString directTool;        // the tool a group without a menu opens
};

class FacMenuTable {
public:
    static constexpr int kGroupCount = 8;

    FacMenuTable() = delete;
    // In the order of the group buttons: quick edit, colour, face, eyes (first row), hair,
    // word, frame, scene (second row).
    static const QList<FacMenuGroupEntry>& groups();
    static const FacMenuGroupEntry& entry(FacMenuGroup group);
};
