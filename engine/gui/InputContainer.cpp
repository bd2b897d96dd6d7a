// InputContainer: input lists, forwarding, registration and event bubbling.
#include "engine/gui/InputContainer.h"

#include <typeinfo>

InputContainer::InputContainer() = default;

InputContainer::~InputContainer() {
  InputListener::UnregisterInput();
  // The children may outlive the container (someone else may hold them):
  // none may keep calling it as a listener.
  for (uint32_t i = 0; i < listened_.Size(); ++i) listened_.ElementAt(i)->RemoveListener(this);
}

bool InputContainer::GetAppearance(Appearance&) const { return typeid(*this) == typeid(InputContainer); }

void InputContainer::Add(Widget* w) {
  LayoutContainer::Add(w);
  RegisterChildInput(w);
}

void InputContainer::AddAt(Widget* w, int32_t placement) {
  LayoutContainer::AddAt(w, placement);
  RegisterChildInput(w);
}

void InputContainer::AddRelativeTo(Widget* w, Container* anchor, int32_t placement) {
  LayoutContainer::AddRelativeTo(w, anchor, placement);
  RegisterChildInput(w);
}

void InputContainer::Remove(Widget* w) {
  UnregisterChildInput(w);
  LayoutContainer::Remove(w);
}

void InputContainer::RegisterChildInput(Widget* w) {
  if (w == nullptr) return;
  w->AddListener(this);
  if (!listened_.Contains(w)) listened_.AddElement(w);
  if (w->HasFlag(INPUTFLAG_MOUSE_BUTTONS)) mouseButtonList_.AddElement(w);
  if (w->HasFlag(INPUTFLAG_MOUSE_MOVES)) mouseMoveList_.AddElement(w);
  if (w->HasFlag(INPUTFLAG_KEYS)) keyList_.AddElement(w);
}

void InputContainer::UnregisterChildInput(Widget* w) {
  if (w == nullptr) return;
  // Held: the lists may hold the last references.
  w->AddRef();
  w->RemoveListener(this);
  listened_.RemoveElement(w);
  if (w->HasFlag(INPUTFLAG_MOUSE_BUTTONS)) mouseButtonList_.RemoveElement(w);
  if (w->HasFlag(INPUTFLAG_MOUSE_MOVES)) mouseMoveList_.RemoveElement(w);
  if (w->HasFlag(INPUTFLAG_KEYS)) keyList_.RemoveElement(w);
  w->Release();
}

void InputContainer::ForgetWidget(Widget* w) {
  w->AddRef();
  w->RemoveListener(this);
  while (listened_.RemoveElement(w)) {
  }
  while (mouseButtonList_.RemoveElement(w)) {
  }
  while (mouseMoveList_.RemoveElement(w)) {
  }
  while (keyList_.RemoveElement(w)) {
  }
  w->Release();
}

void InputContainer::OnChildRemoved(Component* child) {
  LayoutContainer::OnChildRemoved(child);
  if (Widget* w = dynamic_cast<Widget*>(child)) ForgetWidget(w);
}

template <class Call>
void InputContainer::Forward(CountedDynamicArray<Widget*>& list, Call call) {
  if (!IsVisible()) return;
  for (uint32_t i = 0; i < list.Size(); ++i) {
    Widget* w = list.ElementAt(i);
    // Held during the call: the widget may remove itself from the page.
    w->AddRef();
    try {
      call(w);
    } catch (...) {
      w->Release();
      throw;
    }
    w->Release();
  }
}

void InputContainer::OnKeyDown(int32_t key) {
  Forward(keyList_, [&](Widget* w) { w->OnKeyDown(key); });
}

void InputContainer::OnKeyUp(int32_t key) {
  Forward(keyList_, [&](Widget* w) { w->OnKeyUp(key); });
}

void InputContainer::OnChar(int32_t character) {
  Forward(keyList_, [&](Widget* w) { w->OnChar(character); });
}

void InputContainer::OnMouseMove(int32_t x, int32_t y, int32_t flags) {
  Forward(mouseMoveList_, [&](Widget* w) { w->OnMouseMove(x, y, flags); });
}

void InputContainer::OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
  Forward(mouseButtonList_, [&](Widget* w) { w->OnLeftButtonDown(x, y, flags, doubleClick); });
}

void InputContainer::OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) {
  Forward(mouseButtonList_, [&](Widget* w) { w->OnLeftButtonUp(x, y, flags); });
}

void InputContainer::RegisterInput() {
  for (uint32_t i = 0; i < keyList_.Size(); ++i) keyList_.ElementAt(i)->SetActive(1);
  for (uint32_t i = 0; i < mouseMoveList_.Size(); ++i) mouseMoveList_.ElementAt(i)->SetActive(1);
  for (uint32_t i = 0; i < mouseButtonList_.Size(); ++i)
    mouseButtonList_.ElementAt(i)->SetActive(1);
  InputListener::RegisterInput();
}

void InputContainer::UnregisterInput() {
  InputListener::UnregisterInput();
  for (uint32_t i = 0; i < keyList_.Size(); ++i) keyList_.ElementAt(i)->SetActive(0);
  for (uint32_t i = 0; i < mouseMoveList_.Size(); ++i) mouseMoveList_.ElementAt(i)->SetActive(0);
  for (uint32_t i = 0; i < mouseButtonList_.Size(); ++i)
    mouseButtonList_.ElementAt(i)->SetActive(0);
}

int32_t InputContainer::HandleComponentEvent(ComponentEvent* event) {
  PostEvent(event);
  return 0;
}

bool IsOnShownControl(Component* root, int32_t x, int32_t y) {
  if (root == nullptr || root->IsVisible() == 0) return false;
  ComponentIterator it(root);
  while (it.HasNext()) {
    Component* c = it.Next();
    auto* control = dynamic_cast<Container*>(c);
    if (control == nullptr || control->Contains(x, y) == 0) continue;
    const auto* listener = dynamic_cast<InputListener*>(c);
    const bool takesClicks =
        c->HasFlag(INPUTFLAG_MOUSE_BUTTONS) != 0 || (listener != nullptr && listener->IsInputRegistered() != 0);
    if (takesClicks && IsShownWithin(c, root)) return true;
  }
  return false;
}
