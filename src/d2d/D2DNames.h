// The device-link room's notice names and the class-registry names of its screens.
#pragma once

#include <QLatin1String>

namespace d2dnames {

// The server listens; the notice's object is the server.
inline constexpr QLatin1String kServerStartSuccessfully{"ServerStartSuccessfully"};
// The server's addresses are known; the user info holds them.
inline constexpr QLatin1String kLocalhostAdressesResolved{"LocalhostAdressesResolved"};
// A web-album upload was written to disk.
inline constexpr QLatin1String kNewFileUploaded{"NewFileUploaded"};
// A received picture's icon was made; the user info holds its "PicID".
inline constexpr QLatin1String kFinishCreatingIconNotice{"FinishCreatingIconNotice"};
// A received picture was saved into an album.
inline constexpr QLatin1String kD2DImageSaved{"D2DImageSaved"};
// The server started or stopped.
inline constexpr QLatin1String kHTTPServerStatusDidChange{"HTTPServerStatusDidChange"};

inline constexpr QLatin1String kIPhoneCommunicationTabController{
    "iPhoneCommunicationTabController"};
inline constexpr QLatin1String kBonjourListViewController{"BonjourListViewController"};

}  // namespace d2dnames
