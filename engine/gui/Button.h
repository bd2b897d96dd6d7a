// Button and ToggleButton: Images whose frames are their states, driven by
// the mouse through their input listener.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/DynamicArray.h"
#include "engine/gui/Image.h"

// The frames of a Button.
enum ButtonState : int32_t {
  BUTTON_STATE_NORMAL = 0,
  BUTTON_STATE_HOVER = 1,
  BUTTON_STATE_PRESSED = 2,
  BUTTON_STATE_DISABLED = 3,
};

// A push button: four vertical frames (normal, hover, pressed, disabled).
// A click is a press inside followed by a release inside and posts
// GUI_EVENT_PRESSED, GUI_EVENT_RELEASED and GUI_EVENT_CLICK in that order;
// entering and leaving post GUI_EVENT_MOUSE_ENTER and GUI_EVENT_MOUSE_LEAVE.
// While hovered the button holds the mouse capture.
class Button : public Image {
 public:
  Button(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
         int32_t frameHeight, int32_t autoInput);
  ~Button() override;

  virtual int32_t GetState() const { return state_; }
  virtual void SetButtonEnabled(int32_t enabled);
  virtual int32_t IsButtonEnabled() const { return state_ != BUTTON_STATE_DISABLED; }
  virtual int32_t IsHovering() const { return hovering_; }
  virtual int32_t IsUp() const { return up_; }
  virtual int32_t IsDown() const { return up_ == 0; }
  virtual void Click();
  virtual int32_t IsSoundEnabled() const { return soundOn_; }
  virtual void SetSoundEnabled(int32_t flag) { soundOn_ = flag; }
  virtual const std::string& GetSound() const { return sound_; }
  virtual void SetButtonSound(const std::string& name);
  virtual void SetState(int32_t state);

  void HandleEvent(ComponentEvent* event) override;
  void OnAttached() override;
  void OnDetached() override;
  void OnDisposed() override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) override;
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override;
  void RegisterInput() override;
  int32_t IsTooltipActive() override;
  // The page's input: inactive, the hover ends; active again, the hover is
  // taken from the mouse's position.
  void SetActive(int32_t flag) override;
  // Drawn as an Image: its state is the frame it shows.
  bool GetAppearance(Appearance& out) const override;

  int32_t IsPressed() const { return pressed_; }
  int32_t HasHandCursor() const { return handCursor_; }

 private:
  void Post(uint32_t code);
  // Leaves the hover as a move outside does.
  void EndHover();

  int32_t state_ = BUTTON_STATE_NORMAL;
  int32_t autoInput_;
  int32_t pressed_ = 0;
  int32_t hovering_ = 0;
  int32_t up_ = 1;
  int32_t soundOn_ = 0;
  std::string sound_;
  int32_t handCursor_ = 0;
};

// The frames of a ToggleButton.
enum ToggleButtonState : int32_t {
  TOGGLE_STATE_ON = 0,
  TOGGLE_STATE_ON_HOVER = 1,
  TOGGLE_STATE_ON_DISABLED = 2,
  TOGGLE_STATE_OFF = 3,
  TOGGLE_STATE_OFF_HOVER = 4,
  TOGGLE_STATE_OFF_DISABLED = 5,
};

class ToggleButton;

// The members of a toggle group; the array is shared by its members, each
// of which holds one reference on it. It holds none on the members.
using ToggleButtonGroup = DynamicArray<ToggleButton*>;

// A button with an on/off value: six vertical frames. In a group at most one
// member is on, and the member that is on cannot be switched off by a click
// (the click is still posted).
class ToggleButton : public Image {
 public:
  ToggleButton(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
               int32_t frameHeight, int32_t autoInput);
  ~ToggleButton() override;

  virtual int32_t GetState() const { return state_; }
  virtual void SetToggleButtonEnabled(int32_t enabled);
  virtual int32_t IsToggleButtonEnabled() const {
    return state_ != TOGGLE_STATE_ON_DISABLED && state_ != TOGGLE_STATE_OFF_DISABLED;
  }
  virtual int32_t IsHovering() const { return hovering_; }
  virtual int32_t IsToggleButtonOn() const { return on_; }
  virtual int32_t IsToggleButtonOff() const { return on_ == 0; }
  virtual void SetToggleButtonOn(int32_t on);
  virtual void JoinGroup(ToggleButtonGroup* group);
  virtual void LeaveGroup();
  virtual int32_t IsSoundEnabled() const { return soundOn_; }
  virtual void SetSoundEnabled(int32_t flag) { soundOn_ = flag; }
  virtual const std::string& GetSound() const { return sound_; }
  virtual void SetToggleButtonSound(const std::string& name);
  // Shows the state's frame; 0 sets the value, 3 clears it. No group rule.
  virtual void SetState(int32_t state);
  // SetState under the group rule.
  virtual void RequestState(int32_t state);

  bool GetAppearance(Appearance& out) const override;
  void HandleEvent(ComponentEvent* event) override;
  void OnAttached() override;
  void OnDetached() override;
  void OnDisposed() override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) override;
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override;
  void RegisterInput() override;
  // As for Button.
  void SetActive(int32_t flag) override;

  ToggleButtonGroup* GetGroup() const { return group_; }
  int32_t IsPressed() const { return pressed_; }

 private:
  void Post(uint32_t code);
  void EndHover();

  int32_t state_ = TOGGLE_STATE_OFF;
  int32_t autoInput_;
  int32_t pressed_ = 0;
  int32_t hovering_ = 0;
  int32_t on_ = 0;
  ToggleButtonGroup* group_ = nullptr;
  int32_t soundOn_ = 0;
  std::string sound_;
  int32_t handCursor_ = 0;
};
