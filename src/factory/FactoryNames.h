// The editor room's notice names and the class-registry name of the editor screen.
#pragma once

#include <QLatin1String>

namespace factorynames {

// A tool applied (or tried to apply) a change: the editor enables Save.
inline constexpr QLatin1String NOTIFICATION_ENABLE_FACHOME_SAVEBTN{
    "NOTIFICATION_ENABLE_FACHOME_SAVEBTN"};

inline constexpr QLatin1String kFactoryViewController{"FactoryViewController"};

}  // namespace factorynames
