// The descriptors that build display objects: Surface (a Graphic with an
// optional Mask), Mask and Font.
#include "engine/app/GameException.h"
#include "engine/resources/Resource.h"

bool SurfaceResource::Load(Archive*) {
  throw GameTextException(0, "ERROR - Could not load image: %s.\n", imageFile_.c_str());
}

bool MaskResource::Load(Archive*) {
  throw GameTextException(0, "ERROR - Could not load image: %s.\n", fileName_.c_str());
}

bool FontResource::Load(Archive*) { throw GameTextException(0, "NO SURFACE AVAILABLE\n"); }
