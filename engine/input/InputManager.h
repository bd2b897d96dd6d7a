// InputManager: turns the main window's keyboard and mouse messages into calls
// on input listeners. The window procedure hands it every message as it
// arrives (OnMessage records the key and mouse state at once and queues the
// input messages); once per frame Dispatch turns each queued message into one
// call on the listeners, in arrival order.
//
// Listeners are called newest first. A listener removed during a walk (by
// itself or by another handler) is only marked and is swept when the walk
// ends, so a handler may remove any listener; one added during a walk lands at
// the head, behind the walk, and is not called for the message in progress.
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <list>

#include "engine/input/InputListener.h"
#include "platform/WinTypes.h"

class InputManager {
 public:
  InputManager() = default;
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;
  // Frees its list and queue; the listeners are left alone.
  virtual ~InputManager();

  // Inserts at the head when the listener is not in the list.
  virtual void AddListener(InputListener* listener);
  // Clears the capture listener (whoever holds it), then removes the listener.
  virtual void RemoveListener(InputListener* listener);
  virtual void Dispatch();
  virtual void OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // The key table entry for the low 8 bits of key.
  virtual int32_t IsKeyDown(int32_t key) const { return keys_[static_cast<uint32_t>(key) & 0xFF]; }
  // The tests return the masked bit itself.
  virtual int32_t IsLeftButton(int32_t flags) const { return flags & 0x0001; }
  virtual int32_t IsLeftButtonDown() const { return mouseFlags_ & 0x0001; }
  virtual int32_t IsRightButton(int32_t flags) const { return flags & 0x0002; }
  virtual int32_t IsMiddleButtonDown() const { return mouseFlags_ & 0x0010; }
  virtual int32_t IsMiddleButton(int32_t flags) const { return flags & 0x0010; }
  virtual int32_t IsRightButtonDown() const { return mouseFlags_ & 0x0002; }
  virtual int32_t IsShift(int32_t flags) const { return flags & 0x0004; }
  virtual int32_t IsShiftDown() const { return mouseFlags_ & 0x0004; }
  virtual int32_t IsControl(int32_t flags) const { return flags & 0x0008; }
  virtual int32_t IsControlDown() const { return mouseFlags_ & 0x0008; }
  virtual int32_t GetMouseX() const { return mouseX_; }
  virtual int32_t GetMouseY() const { return mouseY_; }
  virtual void Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual void OnKeyDown(int32_t key);
  virtual void OnKeyUp(int32_t key);
  virtual void OnChar(int32_t character);
  virtual void OnMouseMove(int32_t x, int32_t y, int32_t flags);
  virtual void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick);
  virtual void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags);
  virtual void OnMiddleButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick);
  virtual void OnMiddleButtonUp(int32_t x, int32_t y, int32_t flags);
  virtual void OnRightButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick);
  virtual void OnRightButtonUp(int32_t x, int32_t y, int32_t flags);

  // The window was made anew under the pointer (a switch between full
  // screen and a window): the next move, which tells where the still
  // pointer lies now, is handed on even at the last move's point, and past
  // a capture holder that it takes off its control to every listener, so
  // that the hover is found again without the pointer moving.
  virtual void TakePointerAnew();

  void SetCaptureListener(InputListener* listener) { capture_ = listener; }
  // Clears the capture when this listener holds it.
  void ReleaseCapture(InputListener* listener) {
    if (capture_ == listener) capture_ = nullptr;
  }
  InputListener* GetCaptureListener() const { return capture_; }
  bool HasListener(InputListener* listener) const;
  uint32_t GetListenerCount() const;
  size_t GetQueueLength() const { return queue_.size(); }

 private:
  struct Record {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  struct Node {
    InputListener* listener;
    bool removed;
  };

  // Calls f on every live listener, newest first.
  template <class F>
  void ForEach(F f);
  void Sweep();

  int32_t keys_[256] = {};
  int32_t mouseFlags_ = 0;
  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
  std::deque<Record> queue_;
  std::list<Node> listeners_;
  int32_t lastMoveX_ = 0;
  int32_t lastMoveY_ = 0;
  bool pointerAnew_ = false;
  InputListener* capture_ = nullptr;
  int walking_ = 0;
};
