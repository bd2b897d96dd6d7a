// PlayBackground: the background picture drawn around the board's part of
// the screen when the board covers it.
#include "game/scenes/PlayBackground.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/display/DisplayWindow.h"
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
  // In a window, presenting hands the back buffer's picture to the window
  // and copies it only when the back buffer is next written, unless that
  // write replaces all of it, as the whole picture does: there, drawing
  // around the board would bring the copy back.
  const Application* app = ::GetApplication();
  if (app == nullptr || app->GetDisplay() == nullptr || app->GetDisplay()->IsWindowed() != 0) {
    return false;
  }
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
  if (picture == nullptr || picture->GetBlitOptions()->flags != 0 ||
      picture->GetSurface() == nullptr || picture->GetSurface()->GetDescription().HasColorKey() ||
      !BoardCovers(target, covered)) {
    Image::DrawSelf(target, frameInfo);
    return;
  }
  // The picture is copied as it is: the bands above, below, left and right
  // of the covered part give the pixels of the whole copy there.
  const int32_t x = GetScreenX(), y = GetScreenY();
  Rect whole(x, y, GetWidth(), GetHeight());
  if (IsClipRectActive()) {
    const Rect& c = GetClipRect();
    const int32_t left = std::max(whole.x, c.x), top = std::max(whole.y, c.y);
    const int32_t right = std::min(whole.x + whole.width, c.x + c.width);
    const int32_t bottom = std::min(whole.y + whole.height, c.y + c.height);
    whole = Rect(left, top, std::max(0, right - left), std::max(0, bottom - top));
  }
  const int32_t coveredRight = covered.x + covered.width;
  const int32_t coveredBottom = covered.y + covered.height;
  const int32_t wholeRight = whole.x + whole.width;
  const int32_t wholeBottom = whole.y + whole.height;
  const int32_t bandTop = std::max(whole.y, covered.y);
  const int32_t bandBottom = std::min(wholeBottom, coveredBottom);
  const Rect bands[4] = {
      Rect(whole.x, whole.y, whole.width, std::min(covered.y, wholeBottom) - whole.y),
      Rect(whole.x, std::max(coveredBottom, whole.y), whole.width,
           wholeBottom - std::max(coveredBottom, whole.y)),
      Rect(whole.x, bandTop, std::min(covered.x, wholeRight) - whole.x, bandBottom - bandTop),
      Rect(std::max(coveredRight, whole.x), bandTop, wholeRight - std::max(coveredRight, whole.x),
           bandBottom - bandTop),
  };
  const Point& offset = GetCurrentFrameOffset();
  for (const Rect& band : bands) {
    if (band.width <= 0 || band.height <= 0) continue;
    gui_display::DrawFrame(picture, offset.x, offset.y, GetWidth(), GetHeight(), target, x, y, &band);
  }
}
