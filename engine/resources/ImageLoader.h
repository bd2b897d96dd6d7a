// ImageLoader: picture and mask files (BMP, PNG, JPEG) into Bitmaps and
// Masks. The archive is asked first: an entry with the file's name hides a
// file of that name on disk. A picture that does not decode leaves one log
// line (the decoder's message, unchanged) and gives null; archive errors and
// the out-of-memory error of a Bitmap pass through.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ImageDecoder.h"

namespace platform {
class IDirectDraw7;
}

class Archive;
class ArchiveBuffer;
class Bitmap;
class Mask;
class SurfaceDescription;

// A new Bitmap (count 0) holding the picture in the description's format and
// memory placement, with its colour key; the description's width and height
// become the picture's. Null when the picture does not decode.
Bitmap* LoadBitmap(Archive* archive, platform::IDirectDraw7* directDraw,
                   const std::string& fileName, SurfaceDescription& description);
Bitmap* LoadBitmapFile(platform::IDirectDraw7* directDraw, const std::string& fileName,
                       SurfaceDescription& description);
Bitmap* LoadBitmapFromMemory(platform::IDirectDraw7* directDraw, const ArchiveBuffer& buffer,
                             SurfaceDescription& description);
// A new Mask whose bytes are the pictures' lowest (blue) channel.
Mask* LoadMask(Archive* archive, platform::IDirectDraw7* directDraw, const std::string& fileName);
Mask* LoadMaskFile(platform::IDirectDraw7* directDraw, const std::string& fileName);
Mask* LoadMaskFromMemory(platform::IDirectDraw7* directDraw, const ArchiveBuffer& buffer);
// The logo picture for the game services; throws GameTextException with the
// decoder's message when it does not decode.
void LoadLogo(Archive* archive, const std::string& fileName, platform::DecodedImage& logo);

// Makes Graphic::LoadFromArchive and LoadFromFile decode through LoadBitmap.
// The resource manager installs it when it is created.
void InstallImageLoader();

// A picture that several pending descriptors name is decoded once: the
// resource manager counts here the descriptors that will still load each
// picture file (uses +1 when one is added, -1 when it has loaded or was
// replaced), and while more than one will, the decoded 32-bit picture is
// kept for the next. Graphics get display surfaces and masks bytes of their
// own; only the picture they are made from is shared (a Graphic read from
// disk keeps it as its source). ForgetExpectedPictures ends a loading run.
void ExpectPicture(const std::string& fileName, int32_t uses);
void ForgetExpectedPictures();
// Whether the named picture is kept decoded for the next descriptor, as it
// comes from the archive (or from disk when the archive does not hold it)
// now: decoding it ahead would be work for nothing.
bool IsPictureKept(Archive* archive, const std::string& fileName);
