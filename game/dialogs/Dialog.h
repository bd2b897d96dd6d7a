// Dialog: a Window built by a dialog script that slides onto the screen,
// takes input while shown, closes itself on the standard closing buttons,
// slides away and then tells its owner that it is done and which button
// ended it. Also the custom components a dialog script can ask for
// (decorations and previews, baked into the frame image) and AttachDialog.
//
// Life of a dialog: construct (the subclass runs its script with
// RunDialogScript and calls Show or ShowNow); the owner attaches it
// (AttachDialog) and listens; the dialog posts DIALOG_SHOWN and registers its
// input; a click on "BUTTON_START", "BUTTON_CANCEL", "BUTTON_OK",
// "BUTTON_YES" or "BUTTON_NO" hides it; when the hide has ended it
// unregisters its input, posts DIALOG_CLOSED (the owner reads GetAnswer and
// any results then) and flags itself obsolete, so its parent removes it in
// its next update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"
#include "game/dialogs/Window.h"

class Component;
class Graphic;

// Component type of a dialog's show and hide effects.
constexpr uint32_t DIALOG_ANIMATION_TYPE = 0x400000C8u;
// Source type of the events a dialog posts to its owner.
constexpr uint32_t DIALOG_EVENT_TYPE = 0x400000C9u;
// Event codes: the dialog has appeared and takes input; the dialog has gone
// and its answer is final.
constexpr uint32_t DIALOG_SHOWN = 0x400000C8u;
constexpr uint32_t DIALOG_CLOSED = 0x400000C9u;

// Speed of the show and hide slides, pixels per second.
constexpr float kDialogSlideSpeed = 1500.0f;

// Whether a button of that name closes a dialog.
bool IsClosingButtonName(const std::string& name);

class Dialog : public Window {
 public:
  // The game's frame set, "IMAGE_WINDOW_SMALL_TL" to "IMAGE_WINDOW_SMALL_BR"
  // (a missing image is a missing piece).
  Dialog();
  Dialog(Graphic* topLeft, Graphic* topMiddle, Graphic* topRight, Graphic* middleLeft,
         Graphic* centre, Graphic* middleRight, Graphic* bottomLeft, Graphic* bottomMiddle,
         Graphic* bottomRight);
  ~Dialog() override;

  void RestoreChildren() override;
  // Kinds 0-11 (see Dialog.cpp); anything else, or a kind whose picture is
  // missing, gives null.
  Container* CreateCustomComponent(int32_t kind, int32_t placement) override;
  // The window frame, then every custom component drawn into it.
  void RenderFrame() override;
  // The answer, the ends of the show and hide effects and the closing
  // buttons. Children's events are not passed on to the dialog's listeners.
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  // Mode 0 slides in from the right edge of the screen, mode 1 down from
  // above it, to where the dialog stands now; other modes end at once.
  virtual void Show(int32_t mode);
  // Mode 0 slides out to the right, mode 1 up; other modes end at once.
  virtual void Hide(int32_t mode);
  virtual void ShowNow();
  virtual void HideNow();
  // Show ended: input registered, DIALOG_SHOWN posted.
  virtual void OnShown();
  // Hide ended: input unregistered, DIALOG_CLOSED posted. Overrides do their
  // own work first and then call this.
  virtual void OnHidden();
  // Runs the script and takes the custom components out of the layout.
  virtual void RunDialogScript(const std::string& scriptKey);
  virtual int32_t GetShowMode() const { return showMode_; }
  // The first component of the list with exactly that name, or null.
  virtual Component* FindCustomComponent(const CountedDynamicArray<Component*>& list,
                                         const std::string& name);
  // The first descendant of that name, when it is a label: its text, then
  // its horizontal alignment; its font colour (0xRRGGBB).
  virtual void SetLabelText(const std::string& name, const std::string& text, int32_t alignH);
  virtual void SetLabelColor(const std::string& name, uint32_t color);

  // Closing as a closing button does it: HideNow after ShowNow, else Hide
  // with the show mode.
  void Close();
  // Places a dialog whose show has begun at (x, y): the running show starts
  // again from there (at once or animated, as it began), so the dialog ends
  // where it is placed and not where its script put it.
  void PlaceWhileShowing(float x, float y);
  Component* FindCustomComponent(const std::string& name) {
    return FindCustomComponent(customComponents_, name);
  }
  const CountedDynamicArray<Component*>& GetCustomComponents() const { return customComponents_; }
  // Whether the custom component is a line that only divides the page.
  bool IsSeparator(const Component* part) const;
  // The custom components but the separators: previews, their frames,
  // slider tracks and list frames, where they stand on the screen.
  void CollectDrawnPictures(std::vector<Rect>& rects) const override;
  int32_t IsShownAtOnce() const { return shownAtOnce_; }
  int32_t GetClosing() const { return closing_; }

 protected:
  void SetShownAtOnce(int32_t on) { shownAtOnce_ = on; }

 private:
  // A show or hide effect to (x, y).
  void StartMove(float x, float y, int32_t easing, int32_t id);

  int32_t closing_ = 0;
  CountedDynamicArray<Component*> customComponents_{10, 0};
  // The custom components that are separator lines (held by the list above).
  std::vector<const Component*> separators_;
  int32_t shownAtOnce_ = 0;
  int32_t showMode_ = 0;
};

// The screen adopts a dialog it made: the dialog notifies, the owner listens
// to it, and the dialog becomes the owner's child.
void AttachDialog(Component* owner, Dialog* dialog);
