// Internals shared by the files of the board view (BoardView.cpp,
// BoardViewPaint.cpp): the truncation of tile-set numbers to pixels and the
// masks kept from paint to paint. Private to game/board/.
#pragma once

#include <cstdint>

#include "engine/base/Truncate.h"
#include "engine/display/Surface.h"

namespace board_view_detail {

// Offsets and sizes come from the property files: far out of range they saturate.
inline int32_t Trunc(float v) { return TruncateToInt(v); }

// A mask of the size, or the same one when it already has it.
inline Mask* KeepOrMakeMask(Mask*& slot, int32_t width, int32_t height, const char* name) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (slot != nullptr && static_cast<int32_t>(slot->GetWidth()) == width &&
      static_cast<int32_t>(slot->GetHeight()) == height) {
    return slot;
  }
  if (slot != nullptr) slot->Release();
  slot = new Mask(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  slot->AddRef();
  if (name != nullptr) slot->SetName(name);
  return slot;
}

}  // namespace board_view_detail
