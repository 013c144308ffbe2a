// The operations the crash harness kills: each one a name the crash child understands. The child
// runs one step of an operation ("prepare", "run" or "check") in a fresh process on the data
// folder that $PELMORA_HOME names; the harness kills the "run" step with SIGKILL and asks a new
// "check" step whether the folder still holds everything it must.
//
// Child protocol: "run" prints "begin" just before the operation and "end <microseconds>" after
// it; "check" prints one "violation: ..." line per broken rule and exits 1 when there was any.
#pragma once

#include <array>
#include <string_view>

namespace crashtest {

inline constexpr std::array<std::string_view, 13> kOperations{
    "ImportPhoto",         "ApplyEdit",       "FileEdit",      "MovePhoto",     "ClonePhoto",
    "DeletePhoto",         "DeleteAlbum",     "ReorderAlbums", "WriteSettings", "WriteLocation",
    "ExportToSavedPhotos", "ExportIntoAlbum", "ExportByMail",
};

// What the checking launch logs when it made a photo's preview or icon again.
inline constexpr std::string_view kRemadeText = "made again";

inline constexpr std::string_view kBeginLine = "begin";
inline constexpr std::string_view kEndLine = "end";
inline constexpr std::string_view kViolationPrefix = "violation: ";

}  // namespace crashtest
