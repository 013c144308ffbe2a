// The signed-in user file of a sharer: an XML property-list dictionary of "userID", "userName"
// and "attributes", built in that order and ending at the first missing value. Written
// atomically and readable by its owner only, so a crash never leaves half a file.
#pragma once

#include <QString>

#include <optional>

#include "share/services/PstUser.h"

class PstUserFile {
public:
    PstUserFile() = delete;

    // The file's values; nullopt when it is missing or is not a dictionary.
    [[nodiscard]] static std::optional<PstUser> read(const QString& path);
    // Whether "attributes" is written when the user has none: the sharer base leaves it out, the
    // photo service's binding keeps it as an empty dictionary.
    enum class EmptyAttributes { Omit, Write };

    // False (logged) when the file cannot be written; the previous file then stays.
    [[nodiscard]] static bool write(const QString& path, const PstUser& user,
                                    EmptyAttributes empty = EmptyAttributes::Omit);
};
