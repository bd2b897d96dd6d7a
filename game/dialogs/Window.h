// Window: a scripted page drawn on a nine-piece frame. The nine pictures are
// composed once into an off-screen image of the window's size (again only
// after a size change or a lost display), which is drawn behind the window's
// children every frame. The window also remembers the name of the last
// button or toggle button clicked in it: its answer.
#pragma once

#include <cstdint>
#include <string>

#include "engine/script/ScriptContainer.h"

class Graphic;

class Window : public ScriptContainer {
 public:
  // Pieces in row order: top-left, top-middle, top-right, middle-left,
  // centre, middle-right, bottom-left, bottom-middle, bottom-right. Each
  // non-null piece gains a reference. The window is absolutely positioned.
  Window(Graphic* topLeft, Graphic* topMiddle, Graphic* topRight, Graphic* middleLeft,
         Graphic* centre, Graphic* middleRight, Graphic* bottomLeft, Graphic* bottomMiddle,
         Graphic* bottomRight);
  ~Window() override;
  // Its picture at its place; not known while it is drawn anew. The
  // dialogs draw through it.
  bool GetAppearance(Appearance& out) const override;

  // Renders the frame when the changed flag is set (and a top-middle piece
  // exists), then blits the frame image at the screen position.
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Remembers the name of a clicked Button or ToggleButton.
  int32_t HandleComponentEvent(ComponentEvent* event) override;
  // The restorable role: pieces and frame image check themselves and the
  // frame is composed again at the next draw.
  void RestoreSelf() override;
  // A new size needs a new frame.
  void SetSize(int32_t width, int32_t height) override;
  // Texts for the page's GetString: the play screen's property store
  // (game/views/ViewSupport.h), which is the application's unless a test
  // installed its own.
  PropertyManager* GetScriptProperties() override;

  virtual std::string GetAnswer() const { return answer_; }
  // Posts an event from the window (its ID, the code and source type, all
  // other words 0) to the window's listeners.
  virtual void NotifyListeners(uint32_t code, uint32_t sourceType);
  // Composes the frame image from the pieces.
  virtual void RenderFrame();

  Graphic* GetFrameImage() const { return frameImage_; }
  Graphic* GetPiece(int32_t index) const;
  int32_t GetRowHeight(int32_t row) const { return rowHeights_[row]; }
  int32_t GetColumnWidth(int32_t column) const { return columnWidths_[column]; }

 protected:
  void SetAnswer(const std::string& answer) { answer_ = answer; }

 private:
  Graphic* pieces_[9];
  Graphic* frameImage_ = nullptr;
  std::string answer_;
  int32_t rowHeights_[3];
  int32_t columnWidths_[3];
};
