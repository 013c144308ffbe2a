// The EXIF functions of the photo position, in a module of their own (libpelmora_exif.so) so that
// exiv2 is loaded when a photo's position is first read or written, not with every start of the
// process. A plain C interface: the module and the application share no C++ types.
//
// Each call parses the JPEG anew. A position value of kExifNoPosition means "none". Messages are
// written into `error` (at most errorSize bytes, ended by a zero) when a call fails.
#pragma once

#include <cstddef>

inline constexpr double kExifNoPosition = 9999999.0;

extern "C" {

// 1 when `data` is a JPEG whose metadata can be read; its position (south and west negative) goes
// to latitude and longitude, each kExifNoPosition when its tags are missing or malformed.
__attribute__((visibility("default"))) int pelmora_exif_read_position(
    const char* data, std::size_t size, double* latitude, double* longitude, char* error,
    std::size_t errorSize);

// The JPEG `data` with its metadata written again, with the position tags (GPSLatitude and
// GPSLongitude with their references) set first when setPosition is 1; every other tag kept.
// 1 on success, the new bytes in *out (freed with pelmora_exif_free) and their size in *outSize.
__attribute__((visibility("default"))) int pelmora_exif_rewrite(const char* data, std::size_t size,
                                                                int setPosition, double latitude,
                                                                double longitude, char** out,
                                                                std::size_t* outSize, char* error,
                                                                std::size_t errorSize);

__attribute__((visibility("default"))) void pelmora_exif_free(char* bytes);
}
