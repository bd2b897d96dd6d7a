// Window: the nine-piece frame behind a scripted page, and its answer.
#include "game/dialogs/Window.h"

#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/ViewSupport.h"

namespace {

int32_t WidthOf(const Graphic* g) { return g != nullptr ? g->GetWidth() : 0; }
int32_t HeightOf(const Graphic* g) { return g != nullptr ? g->GetHeight() : 0; }

}  // namespace

Window::Window(Graphic* topLeft, Graphic* topMiddle, Graphic* topRight, Graphic* middleLeft,
               Graphic* centre, Graphic* middleRight, Graphic* bottomLeft, Graphic* bottomMiddle,
               Graphic* bottomRight)
    : pieces_{topLeft, topMiddle, topRight, middleLeft, centre, middleRight, bottomLeft,
              bottomMiddle, bottomRight} {
  for (Graphic* piece : pieces_) {
    if (piece != nullptr) piece->AddRef();
  }
  rowHeights_[0] = HeightOf(pieces_[0]);
  rowHeights_[1] = HeightOf(pieces_[3]);
  rowHeights_[2] = HeightOf(pieces_[6]);
  columnWidths_[0] = WidthOf(pieces_[0]);
  columnWidths_[1] = WidthOf(pieces_[1]);
  columnWidths_[2] = WidthOf(pieces_[2]);
  SetChanged(1);
  SetRelative(0);
}

Window::~Window() {
  for (Graphic*& piece : pieces_) {
    if (piece != nullptr) piece->Release();
    piece = nullptr;
  }
  if (frameImage_ != nullptr) frameImage_->Release();
  frameImage_ = nullptr;
}

Graphic* Window::GetPiece(int32_t index) const {
  return index >= 0 && index < 9 ? pieces_[index] : nullptr;
}

PropertyManager* Window::GetScriptProperties() {
  try {
    return &GetViewProperties();
  } catch (const GameTextException&) {
    return ScriptContainer::GetScriptProperties();
  }
}

void Window::SetSize(int32_t width, int32_t height) {
  if (width != GetWidth() || height != GetHeight()) SetChanged(1);
  ScriptContainer::SetSize(width, height);
}

void Window::NotifyListeners(uint32_t code, uint32_t sourceType) {
  ComponentEvent event(this, code, sourceType, GetID());
  PostEvent(&event);
}

int32_t Window::HandleComponentEvent(ComponentEvent* event) {
  if (event == nullptr) return 0;
  const uint32_t type = event->GetSourceType();
  if ((type == COMPONENT_TYPE_BUTTON || type == COMPONENT_TYPE_TOGGLEBUTTON) &&
      event->GetCode() == GUI_EVENT_CLICK && event->GetSource() != nullptr) {
    answer_ = event->GetSource()->GetName();
  }
  return 0;
}

void Window::RestoreSelf() {
  for (Graphic* piece : pieces_) {
    if (piece != nullptr) piece->CheckRestore();
  }
  if (frameImage_ != nullptr) frameImage_->CheckRestore();
  SetChanged(1);
}

void Window::RenderFrame() {
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  if (frameImage_ != nullptr &&
      (frameImage_->GetWidth() != width || frameImage_->GetHeight() != height)) {
    frameImage_->Release();
    frameImage_ = nullptr;
  }
  if (width <= 0 || height <= 0) return;
  if (frameImage_ == nullptr) {
    // The frame is composed again from the pieces after every loss, so it
    // keeps no source copy of its own.
    auto* image = new Graphic();
    image->AddRef();
    try {
      SurfaceDescription description(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                     PixelFormat(), kPlacementSystem);
      image->CreateSurface(GetActiveDirectDraw(), description);
      auto* mask = new Mask(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
      mask->Fill(0);
      image->SetMask(mask);
    } catch (const GameTextException& error) {
      GetLogger()->Log(std::string("ERROR: no dialog frame: ") + error.GetMessage());
    }
    if (image->GetSurface() == nullptr || image->GetMask() == nullptr) {
      image->Release();
      return;
    }
    image->GetSurface()->SetName("Image Dialog");
    image->GetBlitOptions()->flags = kBlitMaskAlpha;
    frameImage_ = image;
  }

  Bitmap& surface = *frameImage_->GetSurface();
  Mask& frameMask = *frameImage_->GetMask();
  surface.Fill(0);
  frameMask.Fill(0);

  auto draw = [&](Graphic* piece, int32_t x, int32_t y, bool opaqueWithoutMask) {
    if (piece == nullptr || piece->GetSurface() == nullptr) return;
    BlitImageAt(*piece, surface, x, y);
    if (piece->GetMask() != nullptr) {
      CombineMaskWhole(kMaskOpCopy, *piece->GetMask(), frameMask, x, y);
    } else if (opaqueWithoutMask) {
      FillMaskRect(frameMask, x, y, piece->GetWidth(), piece->GetHeight(), 255);
    }
  };

  const int32_t lw = columnWidths_[0], mw = columnWidths_[1], rw = columnWidths_[2];
  const int32_t th = rowHeights_[0], mh = rowHeights_[1], bh = rowHeights_[2];
  const int32_t innerWidth = width - lw - rw;
  const int32_t innerHeight = height - th - bh;

  // One row: the left piece, whole copies of the middle piece (so that the
  // right piece ends up past the inner width when it is not a multiple),
  // the right piece.
  auto drawRow = [&](Graphic* left, Graphic* middle, Graphic* right, int32_t y, bool centre) {
    draw(left, 0, y, false);
    int32_t x = lw;
    if (innerWidth > 0 && mw > 0) {
      do {
        draw(middle, x, y, centre);
        x += mw;
      } while (x - lw < innerWidth);
    }
    draw(right, x, y, false);
  };

  drawRow(pieces_[0], pieces_[1], pieces_[2], 0, false);
  int32_t y = th;
  if (innerHeight > 0 && mh > 0) {
    do {
      drawRow(pieces_[3], pieces_[4], pieces_[5], y, true);
      y += mh;
    } while (y - th < innerHeight);
  }
  drawRow(pieces_[6], pieces_[7], pieces_[8], y, false);
}

bool Window::GetAppearance(Appearance& out) const {
  if (frameImage_ != nullptr)
    out.area = Rect(GetScreenX(), GetScreenY(), frameImage_->GetWidth(), frameImage_->GetHeight());
  if (IsChanged()) return false;
  out.Add(frameImage_);
  out.Add(out.area);
  return true;
}

void Window::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  if (IsChanged()) {
    if (pieces_[1] != nullptr) RenderFrame();
    SetChanged(0);
  }
  if (frameImage_ != nullptr && target != nullptr && target->GetSurface() != nullptr) {
    BlitImageAt(*frameImage_, *target->GetSurface(), GetScreenX(), GetScreenY());
  }
}
