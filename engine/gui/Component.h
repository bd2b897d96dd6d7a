// Component: the base of everything the engine updates and draws each frame,
// with the component event record, the event codes and type ids, listener
// lists and the pre-order tree walk.
//
// Components form a tree: a parent's children list holds one reference on
// each child; parent and sibling pointers hold none. Update and Draw run the
// component itself, then its children in list order, so later children lie
// on top. Walks over children and listeners go by index and re-read the count
// at every step, so callees may add or remove elements: an element appended
// during a walk is visited in the same walk; removing an element at or before
// the current index makes the walk skip the element that moves into its place.
// Nothing here allocates per frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/FrameInfo.h"
#include "engine/base/DynamicArray.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefCounted.h"
#include "engine/display/Restorable.h"

class Graphic;
class Component;
struct Appearance;
class Container;

// Component event codes (engine codes have the high bit set).
constexpr uint32_t GUI_EVENT_REGISTER_INPUT = 0x80000014u;
constexpr uint32_t GUI_EVENT_UNREGISTER_INPUT = 0x80000015u;
constexpr uint32_t GUI_EVENT_ADD_LISTENER = 0x80000016u;
constexpr uint32_t GUI_EVENT_REMOVE_LISTENER = 0x80000017u;
constexpr uint32_t GUI_EVENT_RESET_STATE = 0x80000018u;
constexpr uint32_t GUI_EVENT_SET_VISIBLE = 0x8000001Au;
constexpr uint32_t GUI_EVENT_SET_ACTIVE = 0x8000001Bu;
constexpr uint32_t GUI_EVENT_SET_ENABLED = 0x8000001Cu;
constexpr uint32_t GUI_EVENT_SET_CHANGED = 0x8000001Du;
constexpr uint32_t GUI_EVENT_SET_DIRTY = 0x8000001Eu;
constexpr uint32_t GUI_EVENT_SET_OBSOLETE = 0x8000001Fu;
constexpr uint32_t GUI_EVENT_ITEM_SELECTED = 0x80000020u;
constexpr uint32_t GUI_EVENT_CHILD_ADDED = 0x80000033u;
constexpr uint32_t GUI_EVENT_CHILD_REMOVED = 0x80000034u;
constexpr uint32_t GUI_EVENT_CLICK = 0x8000004Cu;
constexpr uint32_t GUI_EVENT_PRESSED = 0x8000004Du;
constexpr uint32_t GUI_EVENT_RELEASED = 0x8000004Eu;
constexpr uint32_t GUI_EVENT_MOUSE_ENTER = 0x8000004Fu;
constexpr uint32_t GUI_EVENT_MOUSE_LEAVE = 0x80000050u;
constexpr uint32_t GUI_EVENT_SLIDER_CHANGED = 0x80000065u;
constexpr uint32_t GUI_EVENT_TEXT_CHANGED = 0x80000099u;
constexpr uint32_t GUI_EVENT_TAB = 0x8000009Au;
constexpr uint32_t GUI_EVENT_ENTER = 0x8000009Bu;

// Component type ids (each constructor stores its class's id over its base's).
constexpr uint32_t COMPONENT_TYPE_COMPONENT = 0x80000001u;
constexpr uint32_t COMPONENT_TYPE_CONTAINER = 0x80000002u;
constexpr uint32_t COMPONENT_TYPE_BUTTON = 0x80000003u;
constexpr uint32_t COMPONENT_TYPE_TOGGLEBUTTON = 0x80000004u;
constexpr uint32_t COMPONENT_TYPE_IMAGE = 0x80000005u;
constexpr uint32_t COMPONENT_TYPE_SIMPLELABEL = 0x80000006u;
constexpr uint32_t COMPONENT_TYPE_INPUTLABEL = 0x80000007u;
constexpr uint32_t COMPONENT_TYPE_SLIDER = 0x80000008u;

// Bits of a component's flag set.
constexpr uint32_t INPUTFLAG_POSITIONED = 0;
constexpr uint32_t INPUTFLAG_KEYS = 1;
constexpr uint32_t INPUTFLAG_MOUSE_BUTTONS = 2;
constexpr uint32_t INPUTFLAG_MOUSE_MOVES = 3;

// The GUI event. Events the engine posts live on the stack during the call.
class ComponentEvent {
 public:
  ComponentEvent(Component* source, uint32_t code, uint32_t sourceType, int32_t sourceID,
                 uint32_t mask = 0, int32_t value = 0, int32_t extra = 0,
                 Component* otherComponent = nullptr)
      : source_(source),
        code_(code),
        sourceType_(sourceType),
        sourceID_(sourceID),
        mask_(mask),
        value_(value),
        extra_(extra),
        otherComponent_(otherComponent) {}
  virtual ~ComponentEvent() = default;

  virtual Component* GetSource() const { return source_; }
  virtual uint32_t GetCode() const { return code_; }
  virtual uint32_t GetSourceType() const { return sourceType_; }
  virtual int32_t GetSourceID() const { return sourceID_; }
  virtual uint32_t GetMask() const { return mask_; }
  virtual int32_t GetValue() const { return value_; }
  virtual int32_t GetExtra() const { return extra_; }
  virtual Component* GetOtherComponent() const { return otherComponent_; }

 private:
  Component* source_;
  uint32_t code_;
  uint32_t sourceType_;
  int32_t sourceID_;
  uint32_t mask_;
  int32_t value_;
  int32_t extra_;
  Component* otherComponent_;
};

// A listener of component events. A non-zero answer asks to be dropped from
// the list that delivered the event (the listener is never deleted by it).
class ComponentListener {
 public:
  virtual ~ComponentListener() = default;
  virtual int32_t HandleComponentEvent(ComponentEvent* event) {
    (void)event;
    return 0;
  }
};

// The listeners of one component, in the order they were added, each once.
class ListenerList {
 public:
  ListenerList() : listeners_(10, 0) {}
  virtual ~ListenerList() = default;

  void AddIfAbsent(ComponentListener* listener);
  void Remove(ComponentListener* listener);
  bool Contains(ComponentListener* listener) const;
  uint32_t Size() const { return listeners_.Size(); }
  // Calls every listener in order; drops those that answer non-zero.
  void Post(ComponentEvent* event);

 private:
  DynamicArray<ComponentListener*> listeners_;
};

class Component : public RefCounted, public ComponentListener {
 public:
  Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  ~Component() override;

  // Frame work: Update runs UpdateSelf then UpdateChildren when enabled and
  // active; Draw runs DrawSelf then DrawChildren when enabled and visible.
  virtual void Update(Graphic* target, const FrameInfo& frameInfo);
  virtual void UpdateSelf(Graphic* target, const FrameInfo& frameInfo);
  virtual void UpdateChildren(Graphic* target, const FrameInfo& frameInfo);
  virtual void Draw(Graphic* target, const FrameInfo& frameInfo);
  virtual void DrawSelf(Graphic* target, const FrameInfo& frameInfo);
  virtual void DrawChildren(Graphic* target, const FrameInfo& frameInfo);
  // SetDirty(1), the component's own restore at most once per frame
  // (CheckRestore -> RestoreSelf), then every child's Restore.
  virtual void Restore();
  virtual void RestoreChildren();
  // HandleEvent on this component, then DispatchEvent on every child whose
  // event mask is contained in the event's mask.
  virtual void DispatchEvent(ComponentEvent* event);
  virtual void HandleEvent(ComponentEvent* event);

  virtual CountedDynamicArray<Component*>* GetChildren() const { return children_; }
  // Appends the child (taking a reference). A child that has a parent is
  // detached from it first.
  virtual void AddChild(Component* child);
  virtual void RemoveChild(Component* child);
  virtual void RemoveChildAt(uint32_t index);
  virtual void RemoveAllChildren();
  virtual void DisposeChildren();
  virtual uint32_t GetChildCount() const;
  virtual int32_t IndexOfChild(Component* child) const;
  virtual Component* GetChildByID(int32_t id) const;
  virtual Component* GetChildByName(const std::string& name) const;
  // Throws DynamicArrayException for an index at or past the count.
  virtual Component* GetChildAt(uint32_t index) const;
  virtual void Dispose();
  virtual void SetParent(Component* parent) { parent_ = parent; }
  virtual Component* GetParent() const { return parent_; }
  virtual Component* GetNextSibling() const { return nextSibling_; }
  virtual Component* GetRoot();
  virtual Component* NextInTree(Component* from, Component* stop);
  virtual void OnAttached() {}
  virtual void OnDetached() {}
  virtual void OnDisposed() {}
  // What its own drawing (DrawSelf) covers and depends on, for the screen's
  // changed parts (engine/gui/ScreenChanges.h): fills in the area and adds
  // to the key everything that drawing takes. False when it cannot tell its
  // key: its area is then redrawn every frame (where it set none, its
  // rectangle, or the whole screen for a component without one). A class
  // that does not say for itself, a subclass of one that does included,
  // cannot tell. A plain component draws nothing.
  virtual bool GetAppearance(Appearance& out) const;
  // The components its DrawSelf draws that are not its children, in the
  // order drawn, one by one from index 0 until null (a game's view). None
  // by default.
  virtual Component* GetDrawnComponent(uint32_t index) const {
    (void)index;
    return nullptr;
  }
  // Set while the screen's changed parts are drawn: where DrawSelf draws.
  // DrawSelf is left out while the target's clip (Surface::SetClip) misses
  // it. Null: it is drawn wherever asked.
  void SetDrawArea(const Rect* area);
  // The component as a Container, or null (cheaper than a dynamic_cast).
  virtual Container* AsContainer() { return nullptr; }
  virtual const Container* AsContainer() const { return nullptr; }

  virtual int32_t IsActive() const { return active_; }
  virtual int32_t IsEnabled() const { return enabled_; }
  virtual int32_t IsVisible() const { return visible_; }
  virtual int32_t IsChanged() const { return changed_; }
  virtual int32_t IsDirty() const { return dirty_; }
  virtual int32_t IsNotifying() const { return notifying_; }
  virtual int32_t IsObsolete() const { return obsolete_; }
  virtual void SetActive(int32_t flag);
  virtual void SetEnabled(int32_t flag);
  virtual void SetVisible(int32_t flag);
  virtual void SetChanged(int32_t flag);
  // Setting it tells the screen that what the component shows may have
  // changed (ScreenChanges::NoteChange).
  virtual void SetDirty(int32_t flag);
  virtual void SetObsolete(int32_t flag);
  virtual void SetNotifying(int32_t flag) { notifying_ = flag; }
  virtual void SetID(int32_t id) { id_ = id; }
  virtual void SetType(uint32_t type) { type_ = type; }
  virtual int32_t GetID() const { return id_; }
  virtual uint32_t GetType() const { return type_; }
  virtual void SetEventMask(uint32_t mask) { eventMask_ = mask; }
  virtual uint32_t GetEventMask() const { return eventMask_; }
  virtual int32_t HasID(int32_t id) const { return id_ == id ? 1 : 0; }
  virtual int32_t IsType(uint32_t type) const { return type_ == type ? 1 : 0; }
  virtual const std::string& GetName() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  virtual ListenerList* GetListenerList();
  virtual void AddListener(ComponentListener* listener);
  virtual void RemoveListener(ComponentListener* listener);
  virtual void PostEvent(ComponentEvent* event);
  virtual void SetFlag(uint32_t bit, int32_t on);
  virtual int32_t HasFlag(uint32_t bit) const;
  // Appends a text picture of the subtree to out.
  virtual void DumpTree(std::string& out, Component* expectedParent, int32_t depth);

  // The Restorable role: the component's own restoration, run by
  // CheckRestore at most once per frame. Nothing by default.
  virtual void RestoreSelf() {}
  void CheckRestore() { restorer_.CheckRestore(); }

 private:
  // Detaches the child at index (hooks and events when notify is set).
  void Detach(uint32_t index, bool hooks);

  struct SelfRestorer : Restorable {
    explicit SelfRestorer(Component* owner) : owner(owner) {}
    void Restore() override { owner->RestoreSelf(); }
    Component* owner;
  };

  SelfRestorer restorer_{this};
  Component* parent_ = nullptr;
  Component* nextSibling_ = nullptr;
  CountedDynamicArray<Component*>* children_ = nullptr;
  std::string name_;
  int32_t enabled_ = 1;
  int32_t active_ = 1;
  int32_t visible_ = 1;
  int32_t changed_ = 0;
  int32_t dirty_ = 1;
  int32_t obsolete_ = 0;
  int32_t notifying_ = 0;
  int32_t id_ = 0;
  uint32_t type_ = COMPONENT_TYPE_COMPONENT;
  ListenerList* listeners_ = nullptr;
  uint32_t eventMask_ = 0;
  uint32_t flags_[5] = {0, 0, 0, 0, 0};
  Rect drawArea_;
  bool hasDrawArea_ = false;
};

// A pre-order walk over the descendants of a root (the root excluded).
class ComponentIterator {
 public:
  explicit ComponentIterator(Component* root) : current_(root), stop_(root) {}
  virtual ~ComponentIterator() = default;
  bool HasNext();
  Component* Next();

 private:
  Component* current_;
  Component* cameFrom_ = nullptr;
  Component* stop_;
  bool peeked_ = false;
};

// The first descendant of root in pre-order (root excluded) with that name
// (exact) or ID; null when root is null or nothing matches.
Component* FindComponentByName(Component* root, const std::string& name);
Component* FindComponentByID(Component* root, int32_t id);
// Whether c is the ancestor or lies below it.
bool IsWithin(const Component* c, const Component* ancestor);
// Whether c and each of its parents below root are visible.
bool IsShownWithin(const Component* c, const Component* root);
