// InputContainer: a LayoutContainer that is itself an input listener. It
// forwards the key, mouse-move and left-button calls it receives to the
// input-capable children listed for them, and posts every event of those
// children again to its own listeners (so the owner of a dialog hears the
// clicks of the dialog's buttons).
#pragma once

#include <cstdint>

#include "engine/base/DynamicArray.h"
#include "engine/gui/LayoutContainer.h"
#include "engine/gui/Widget.h"
#include "engine/input/InputListener.h"

// A child's list membership follows its input flags at the moment it is
// registered: INPUTFLAG_KEYS key list, INPUTFLAG_MOUSE_BUTTONS button list,
// INPUTFLAG_MOUSE_MOVES move list.
//
// The lists hold a reference on each entry, and a child that leaves the
// container by any path (Remove, RemoveChild, becoming obsolete,
// RemoveAllChildren, ...) leaves all three lists and stops being listened
// to at once, so a detached child never receives input through the
// container and a destroyed one is never called.
class InputContainer : public LayoutContainer, public InputListener {
 public:
  InputContainer();
  ~InputContainer() override;
  // Draws nothing itself.
  bool GetAppearance(Appearance& out) const override;

  using LayoutContainer::Add;
  using LayoutContainer::AddAt;
  using LayoutContainer::AddRelativeTo;
  using LayoutContainer::Remove;
  // The widget forms: the LayoutContainer form, then RegisterChildInput
  // (Remove: UnregisterChildInput first).
  virtual void Add(Widget* w);
  virtual void AddAt(Widget* w, int32_t placement);
  virtual void AddRelativeTo(Widget* w, Container* anchor, int32_t placement);
  virtual void Remove(Widget* w);
  // Listens to w and appends it to the lists its flags name (no duplicate
  // check, as a widget registered twice is called twice).
  virtual void RegisterChildInput(Widget* w);
  // Stops listening to w and removes one entry per list its flags name.
  virtual void UnregisterChildInput(Widget* w);

  // Forwarded to the listed children while the container is visible. No
  // hit test: every listed child gets every call.
  void OnKeyDown(int32_t key) override;
  void OnKeyUp(int32_t key) override;
  void OnChar(int32_t character) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) override;
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override;
  // Activates the listed children, then registers the container with the
  // input manager; UnregisterInput does the reverse.
  void RegisterInput() override;
  void UnregisterInput() override;

  // A child's event goes on, unchanged, to the container's own listeners.
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  const DynamicArray<Widget*>& GetKeyList() const { return keyList_; }
  const DynamicArray<Widget*>& GetMouseMoveList() const { return mouseMoveList_; }
  const DynamicArray<Widget*>& GetMouseButtonList() const { return mouseButtonList_; }

 protected:
  void OnChildRemoved(Component* child) override;

 private:
  template <class Call>
  void Forward(CountedDynamicArray<Widget*>& list, Call call);
  // Drops every entry of w from the lists and stops listening to it.
  void ForgetWidget(Widget* w);

  CountedDynamicArray<Widget*> keyList_{10, 0};
  CountedDynamicArray<Widget*> mouseMoveList_{10, 0};
  CountedDynamicArray<Widget*> mouseButtonList_{10, 0};
  // The widgets this container listens to (one reference each).
  CountedDynamicArray<Widget*> listened_{10, 0};
};

// Whether the screen point lies on a control shown below root (root itself
// not counted): a widget that takes the mouse buttons (button, toggle,
// slider, list, text field) or a container whose input is registered with
// the input manager (a page, a panel, a dialog), shown with every parent up
// to root. Nothing is consumed by it: a listener that acts on what lies
// under the controls (the play screen's board) asks it and leaves such a
// point alone.
bool IsOnShownControl(Component* root, int32_t x, int32_t y);
