// PlayBackground: the background picture drawn around the board's part of
// the screen when the board covers it.
#include "game/scenes/PlayBackground.h"

#include <algorithm>
#include <utility>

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
  // The picture is copied as it is, around the board and the parts of the
  // controls drawn whole through their plates: the rectangles left give the
  // pixels of the whole copy there.
  const Point& offset = GetCurrentFrameOffset();
  const int32_t width = static_cast<int32_t>(td.width), height = static_cast<int32_t>(td.height);
  holes_.clear();
  holes_.push_back(covered);
  view_->PromisePlates(target, PlateBackground{picture, offset.x, offset.y, GetWidth(), GetHeight(), x, y},
                       covered, holes_);
  cut_.Cut(Rect(0, 0, width, height), holes_);
  for (const Rect& piece : cut_.Pieces()) {
    gui_display::DrawFrame(picture, offset.x, offset.y, GetWidth(), GetHeight(), target, x, y, &piece);
  }
}

void RectangleCut::Cut(const Rect& whole, const std::vector<Rect>& holes) {
  std::vector<Rect>& pieces = pieces_;
  std::vector<int64_t>& edges = edges_;
  std::vector<std::pair<int64_t, int64_t>>& spans = spans_;
  pieces.clear();
  const int64_t right = int64_t{whole.x} + whole.width, bottom = int64_t{whole.y} + whole.height;
  // Rows are cut where a hole begins or ends; in each run of rows the
  // spans between the holes crossing it are pieces, a piece joined to the
  // one above it when they have the same span.
  edges.clear();
  edges.push_back(whole.y);
  edges.push_back(bottom);
  for (const Rect& h : holes) {
    if (h.width <= 0 || h.height <= 0) continue;
    edges.push_back(std::clamp<int64_t>(h.y, whole.y, bottom));
    edges.push_back(std::clamp<int64_t>(int64_t{h.y} + h.height, whole.y, bottom));
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    const int64_t top = edges[e], end = edges[e + 1];
    spans.clear();
    for (const Rect& h : holes) {
      if (h.width <= 0 || h.height <= 0 || h.y > top || int64_t{h.y} + h.height < end) continue;
      spans.emplace_back(std::clamp<int64_t>(h.x, whole.x, right),
                         std::clamp<int64_t>(int64_t{h.x} + h.width, whole.x, right));
    }
    std::sort(spans.begin(), spans.end());
    const size_t first = pieces.size();
    int64_t from = whole.x;
    auto piece = [&](int64_t a, int64_t b) {
      if (b <= a) return;
      for (size_t i = 0; i < first; ++i) {
        Rect& p = pieces[i];
        if (p.x == a && int64_t{p.x} + p.width == b && int64_t{p.y} + p.height == top) {
          p.height = static_cast<int32_t>(end - p.y);
          return;
        }
      }
      pieces.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(top), static_cast<int32_t>(b - a),
                          static_cast<int32_t>(end - top));
    };
    for (const auto& [a, b] : spans) {
      piece(from, a);
      from = std::max(from, b);
    }
    piece(from, right);
  }
}
