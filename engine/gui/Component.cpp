// Component: the tree, the frame walk, events, listeners and the tree dump.
#include "engine/gui/Component.h"

#include <typeinfo>

#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/ScreenChanges.h"

void ListenerList::AddIfAbsent(ComponentListener* listener) {
  if (!listeners_.Contains(listener)) listeners_.AddElement(listener);
}

void ListenerList::Remove(ComponentListener* listener) { listeners_.RemoveElement(listener); }

bool ListenerList::Contains(ComponentListener* listener) const {
  return listeners_.Contains(listener);
}

void ListenerList::Post(ComponentEvent* event) {
  for (uint32_t i = 0; i < listeners_.Size(); ++i) {
    ComponentListener* listener = listeners_.ElementAt(i);
    if (listener->HandleComponentEvent(event) != 0) {
      // The listener may have changed the list; drop it wherever it is now.
      if (i < listeners_.Size() && listeners_.ElementAt(i) == listener) {
        listeners_.RemoveElementAt(i);
      } else {
        listeners_.RemoveElement(listener);
      }
      --i;
    }
  }
}

Component::Component() = default;

Component::~Component() {
  ScreenChanges::NoteRemoval();
  RemoveAllChildren();
  if (children_) children_->Release();
  children_ = nullptr;
  delete listeners_;
  listeners_ = nullptr;
}

void Component::Update(Graphic* target, const FrameInfo& frameInfo) {
  if (!enabled_ || !active_) return;
  UpdateSelf(target, frameInfo);
  UpdateChildren(target, frameInfo);
}

void Component::UpdateSelf(Graphic*, const FrameInfo&) {}

void Component::UpdateChildren(Graphic* target, const FrameInfo& frameInfo) {
  if (!children_) return;
  for (uint32_t i = 0; children_ && i < children_->Size(); ++i) {
    Component* child = children_->ElementAt(i);
    if (child->IsObsolete()) {
      SetDirty(1);
      RemoveChild(child);
      --i;
    } else {
      child->Update(target, frameInfo);
    }
  }
}

void Component::Draw(Graphic* target, const FrameInfo& frameInfo) {
  if (!enabled_ || !visible_) return;
  const Surface* surface = hasDrawArea_ && target != nullptr ? target->GetSurface() : nullptr;
  const Rect* clip = surface != nullptr ? surface->GetClip() : nullptr;
  if (clip == nullptr || RectsOverlap(drawArea_, *clip)) DrawSelf(target, frameInfo);
  DrawChildren(target, frameInfo);
  dirty_ = 0;
}

void Component::DrawSelf(Graphic*, const FrameInfo&) {}

bool Component::GetAppearance(Appearance&) const { return typeid(*this) == typeid(Component); }

void Component::SetDrawArea(const Rect* area) {
  hasDrawArea_ = area != nullptr;
  if (area != nullptr) drawArea_ = *area;
}

void Component::DrawChildren(Graphic* target, const FrameInfo& frameInfo) {
  for (uint32_t i = 0; children_ && i < children_->Size(); ++i) {
    Component* child = children_->ElementAt(i);
    if (dirty_) child->dirty_ = 1;
    child->Draw(target, frameInfo);
  }
}

void Component::Restore() {
  SetDirty(1);
  CheckRestore();
  RestoreChildren();
}

void Component::RestoreChildren() {
  for (uint32_t i = 0; children_ && i < children_->Size(); ++i) children_->ElementAt(i)->Restore();
}

void Component::DispatchEvent(ComponentEvent* event) {
  HandleEvent(event);
  for (uint32_t i = 0; children_ && i < children_->Size(); ++i) {
    Component* child = children_->ElementAt(i);
    const uint32_t mask = child->GetEventMask();
    if ((event->GetMask() & mask) == mask) child->DispatchEvent(event);
  }
}

void Component::HandleEvent(ComponentEvent* event) {
  const int32_t on = event->GetValue() != 0 ? 1 : 0;
  switch (event->GetCode()) {
    case GUI_EVENT_ADD_LISTENER:
      if (event->GetOtherComponent()) event->GetOtherComponent()->AddListener(this);
      break;
    case GUI_EVENT_REMOVE_LISTENER:
      if (event->GetOtherComponent()) event->GetOtherComponent()->RemoveListener(this);
      break;
    case GUI_EVENT_SET_VISIBLE: SetVisible(on); break;
    case GUI_EVENT_SET_ACTIVE: SetActive(on); break;
    case GUI_EVENT_SET_ENABLED: SetEnabled(on); break;
    case GUI_EVENT_SET_CHANGED: SetChanged(on); break;
    case GUI_EVENT_SET_DIRTY: SetDirty(on); break;
    case GUI_EVENT_SET_OBSOLETE:
      if (on) SetObsolete(1);
      break;
    default: break;
  }
}

void Component::AddChild(Component* child) {
  if (!child) return;
  // Hold the child while it moves, so that leaving its old parent cannot
  // delete it.
  child->AddRef();
  if (Component* old = child->GetParent()) old->RemoveChild(child);
  if (!children_) {
    children_ = new CountedDynamicArray<Component*>(10, 0);
    children_->AddRef();
  }
  child->nextSibling_ = nullptr;
  if (children_->Size() != 0) children_->ElementAt(children_->Size() - 1)->nextSibling_ = child;
  children_->AddElement(child);
  child->parent_ = this;
  child->Release();
  child->OnAttached();
  if (child->IsNotifying()) {
    ComponentEvent event(child, GUI_EVENT_CHILD_ADDED, child->GetType(), child->GetID());
    child->PostEvent(&event);
  }
  child->SetDirty(1);
}

void Component::Detach(uint32_t index, bool hooks) {
  Component* child = children_->ElementAt(index);
  ScreenChanges::NoteRemoval();
  if (hooks) {
    child->OnDetached();
    if (child->IsNotifying()) {
      ComponentEvent event(child, GUI_EVENT_CHILD_REMOVED, child->GetType(), child->GetID());
      child->PostEvent(&event);
    }
    // The hooks may have changed the list.
    const int32_t now = children_ ? children_->IndexOf(child) : -1;
    if (now < 0) return;
    index = static_cast<uint32_t>(now);
  }
  child->parent_ = nullptr;
  if (index > 0) children_->ElementAt(index - 1)->nextSibling_ = child->nextSibling_;
  child->nextSibling_ = nullptr;
  children_->RemoveElementAt(index);
}

void Component::RemoveChild(Component* child) {
  if (!children_) return;
  const int32_t index = children_->IndexOf(child);
  if (index >= 0) RemoveChildAt(static_cast<uint32_t>(index));
}

void Component::RemoveChildAt(uint32_t index) {
  if (!children_) throw DynamicArrayException("ArrayIndexOutOfBoundsException\n");
  children_->ElementAt(index);  // throws for a bad index before anything changes
  Detach(index, true);
}

void Component::RemoveAllChildren() {
  while (children_ && children_->Size() != 0) Detach(children_->Size() - 1, true);
}

void Component::DisposeChildren() {
  while (children_ && children_->Size() != 0) {
    const uint32_t last = children_->Size() - 1;
    Component* child = children_->ElementAt(last);
    child->Dispose();
    const int32_t now = children_->IndexOf(child);
    if (now >= 0) Detach(static_cast<uint32_t>(now), false);
  }
}

uint32_t Component::GetChildCount() const { return children_ ? children_->Size() : 0; }

int32_t Component::IndexOfChild(Component* child) const {
  return children_ ? children_->IndexOf(child) : -1;
}

Component* Component::GetChildByID(int32_t id) const {
  for (uint32_t i = 0; children_ && i < children_->Size(); ++i)
    if (children_->ElementAt(i)->GetID() == id) return children_->ElementAt(i);
  return nullptr;
}

Component* Component::GetChildByName(const std::string& name) const {
  for (uint32_t i = 0; children_ && i < children_->Size(); ++i)
    if (children_->ElementAt(i)->GetName() == name) return children_->ElementAt(i);
  return nullptr;
}

Component* Component::GetChildAt(uint32_t index) const {
  if (!children_) return nullptr;
  return children_->ElementAt(index);
}

void Component::Dispose() {
  DisposeChildren();
  OnDisposed();
}

Component* Component::GetRoot() { return parent_ ? parent_->GetRoot() : this; }

Component* Component::NextInTree(Component* from, Component* stop) {
  if (!from) {
    if (GetChildCount() == 0) return nullptr;
    from = this;
  }
  if (from == parent_) return this;
  if (from == this) {
    if (GetChildCount() != 0) return children_->ElementAt(0);
  }
  // The walk never leaves stop's subtree.
  if (this == stop) return nullptr;
  if (nextSibling_) return nextSibling_;
  if (!parent_) return nullptr;
  return parent_->NextInTree(this, stop);
}

void Component::SetDirty(int32_t flag) {
  dirty_ = flag;
  if (flag) ScreenChanges::NoteChange(this);
}

void Component::SetActive(int32_t flag) {
  active_ = flag;
  SetDirty(1);
}

void Component::SetEnabled(int32_t flag) {
  enabled_ = flag;
  SetDirty(1);
}

void Component::SetVisible(int32_t flag) {
  visible_ = flag;
  SetDirty(1);
}

void Component::SetChanged(int32_t flag) {
  changed_ = flag;
  SetDirty(1);
}

void Component::SetObsolete(int32_t flag) {
  obsolete_ = flag;
  SetDirty(1);
}

ListenerList* Component::GetListenerList() {
  if (!listeners_) listeners_ = new ListenerList();
  return listeners_;
}

void Component::AddListener(ComponentListener* listener) {
  GetListenerList()->AddIfAbsent(listener);
}

void Component::RemoveListener(ComponentListener* listener) { GetListenerList()->Remove(listener); }

void Component::PostEvent(ComponentEvent* event) { GetListenerList()->Post(event); }

void Component::SetFlag(uint32_t bit, int32_t on) {
  const uint32_t word = bit / 32;
  if (word >= 5) return;
  const uint32_t mask = 1u << (bit % 32);
  if (on) flags_[word] |= mask;
  else flags_[word] &= ~mask;
}

int32_t Component::HasFlag(uint32_t bit) const {
  const uint32_t word = bit / 32;
  if (word >= 5) return 0;
  return (flags_[word] & (1u << (bit % 32))) != 0 ? 1 : 0;
}

void Component::DumpTree(std::string& out, Component* expectedParent, int32_t depth) {
  std::string indent;
  for (int32_t i = 0; i < depth; ++i) indent += "   |";
  auto flag = [](int32_t v) { return v ? "true" : "false"; };
  out += indent + "- " + name_ + ", ID: " + std::to_string(id_) + ", active: " + flag(active_) +
         ", enabled: " + flag(enabled_) + ", visible: " + flag(visible_) +
         ", obsolete: " + flag(obsolete_) + ", parent: " +
         (!parent_ ? "root" : parent_ == expectedParent ? "valid" : "invalid") + "\n";
  if (GetChildCount() != 0) {
    out += indent + "- Children: " + std::to_string(GetChildCount()) + "\n";
    for (uint32_t i = 0; children_ && i < children_->Size(); ++i)
      children_->ElementAt(i)->DumpTree(out, this, depth + 1);
  }
}

bool ComponentIterator::HasNext() {
  if (!peeked_) {
    Next();
    peeked_ = true;
  }
  return current_ != nullptr;
}

Component* ComponentIterator::Next() {
  if (peeked_) {
    peeked_ = false;
    return current_;
  }
  if (!current_) return nullptr;
  current_ = current_->NextInTree(cameFrom_, stop_);
  cameFrom_ = current_;
  return current_;
}

Component* FindComponentByName(Component* root, const std::string& name) {
  if (!root) return nullptr;
  ComponentIterator it(root);
  while (it.HasNext()) {
    Component* c = it.Next();
    if (c->GetName() == name) return c;
  }
  return nullptr;
}

Component* FindComponentByID(Component* root, int32_t id) {
  if (!root) return nullptr;
  ComponentIterator it(root);
  while (it.HasNext()) {
    Component* c = it.Next();
    if (c->GetID() == id) return c;
  }
  return nullptr;
}

bool IsWithin(const Component* c, const Component* ancestor) {
  for (; c != nullptr; c = c->GetParent())
    if (c == ancestor) return true;
  return false;
}

bool IsShownWithin(const Component* c, const Component* root) {
  for (; c != nullptr && c != root; c = c->GetParent())
    if (c->IsVisible() == 0) return false;
  return true;
}
