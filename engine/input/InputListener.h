// InputListener: the interface of everything that receives keyboard and mouse
// input from the input manager. No handler returns a result: a listener
// cannot consume a message, every listener sees it (mouse messages go to the
// capture listener alone while one is set).
//
// key is the virtual-key code, character the character code of WM_CHAR, x and
// y client coordinates, flags the MK_* bits of the mouse message, doubleClick
// 1 for a double-click message.
#pragma once

#include <cstdint>

class InputListener {
 public:
  InputListener() = default;
  InputListener(const InputListener&) = delete;
  InputListener& operator=(const InputListener&) = delete;
  // A listener still registered unregisters itself, so the manager never
  // calls a destroyed object.
  virtual ~InputListener();

  virtual void OnKeyDown(int32_t key) { (void)key; }
  virtual void OnKeyUp(int32_t key) { (void)key; }
  virtual void OnChar(int32_t character) { (void)character; }
  virtual void OnMouseMove(int32_t x, int32_t y, int32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
    (void)x, (void)y, (void)flags, (void)doubleClick;
  }
  virtual void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnMiddleButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
    (void)x, (void)y, (void)flags, (void)doubleClick;
  }
  virtual void OnMiddleButtonUp(int32_t x, int32_t y, int32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnRightButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
    (void)x, (void)y, (void)flags, (void)doubleClick;
  }
  virtual void OnRightButtonUp(int32_t x, int32_t y, int32_t flags) { (void)x, (void)y, (void)flags; }
  // Adds this listener to the application's input manager when it is not
  // registered; UnregisterInput removes it when it is.
  virtual void RegisterInput();
  virtual void UnregisterInput();
  virtual int32_t IsInputRegistered() const { return registered_; }

 private:
  int32_t registered_ = 0;
};
