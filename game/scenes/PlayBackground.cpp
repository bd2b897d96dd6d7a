// PlayBackground: the background picture drawn around the board's part of
// the screen when the board covers it.
#include "game/scenes/PlayBackground.h"

#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/GuiDisplay.h"
#include "game/board/BoardView.h"
#include "game/play/Game.h"
#include "game/views/GameView.h"

PlayBackground::PlayBackground(Graphic* picture, Game* game, GameView* view)
    : Image(picture, 0, 0, 0, 0, 1, 0), game_(game), view_(view) {
  if (game_ != nullptr) game_->AddRef();
  if (view_ != nullptr) view_->AddRef();
}

PlayBackground::~PlayBackground() {
  if (view_ != nullptr) view_->Release();
  if (game_ != nullptr) game_->Release();
}

bool PlayBackground::BoardCovers(Graphic* target, Rect& covered) const {
  if (game_ == nullptr || view_ == nullptr || g_debugFrames != 0) return false;
  // Drawn right after this picture: the next child of the same parent.
  Component* parent = GetParent();
  if (parent == nullptr || game_->GetParent() != parent) return false;
  const int32_t at = parent->IndexOfChild(const_cast<PlayBackground*>(this));
  if (at < 0 || parent->IndexOfChild(game_) != at + 1) return false;
  // The game draws its view, and the view its board, first of all.
  if (!game_->IsEnabled() || !game_->IsVisible() || game_->GetView() != view_) return false;
  if (!view_->IsEnabled() || !view_->IsVisible()) return false;
  BoardView* board = view_->GetBoardView();
  return board != nullptr && board->WouldOnlyCopyOnto(target, covered);
}

void PlayBackground::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  Rect covered;
  Graphic* picture = GetImage();
  Bitmap* surface = target != nullptr ? target->GetSurface() : nullptr;
  if (picture == nullptr || surface == nullptr || picture->GetBlitOptions()->flags != 0 ||
      picture->GetSurface() == nullptr || picture->GetSurface()->GetDescription().HasColorKey() ||
      !BoardCovers(target, covered)) {
    Image::DrawSelf(target, frameInfo);
    return;
  }
  // Only where the picture covers the whole target: the bands and the
  // board's copy then write every pixel, so the target's old pixels need not
  // be kept. A back buffer the window still shows from the last present
  // hands that picture to the window's surface instead of copying it (a
  // picture drawn in part would make that copy first).
  const int32_t x = GetScreenX(), y = GetScreenY();
  const SurfaceDescription& td = surface->GetDescription();
  const Rect whole(x, y, GetWidth(), GetHeight());
  const bool coversTarget = x <= 0 && y <= 0 && int64_t{x} + whole.width >= int64_t{td.width} &&
                            int64_t{y} + whole.height >= int64_t{td.height};
  bool clipOpen = true;
  if (IsClipRectActive()) {
    const Rect& c = GetClipRect();
    clipOpen = c.x <= 0 && c.y <= 0 && int64_t{c.x} + c.width >= int64_t{td.width} &&
               int64_t{c.y} + c.height >= int64_t{td.height};
  }
  platform::IDirectDrawSurface7* pixels = surface->GetDirectDrawSurface();
  if (!coversTarget || !clipOpen || pixels == nullptr || pixels->Discard() != platform::DD_OK) {
    Image::DrawSelf(target, frameInfo);
    return;
  }
  // The picture is copied as it is: the bands above, below, left and right
  // of the covered part give the pixels of the whole copy there.
  const int32_t width = static_cast<int32_t>(td.width), height = static_cast<int32_t>(td.height);
  const int32_t coveredRight = covered.x + covered.width;
  const int32_t coveredBottom = covered.y + covered.height;
  const Rect bands[4] = {
      Rect(0, 0, width, covered.y),
      Rect(0, coveredBottom, width, height - coveredBottom),
      Rect(0, covered.y, covered.x, covered.height),
      Rect(coveredRight, covered.y, width - coveredRight, covered.height),
  };
  const Point& offset = GetCurrentFrameOffset();
  for (const Rect& band : bands) {
    if (band.width <= 0 || band.height <= 0) continue;
    gui_display::DrawFrame(picture, offset.x, offset.y, GetWidth(), GetHeight(), target, x, y, &band);
  }
}
