// InputLabel: the single-line text field, with its blinking TextCursor.
#pragma once

#include <cstdint>
#include <string>

#include "engine/gui/Container.h"
#include "engine/gui/Oscillator.h"
#include "engine/gui/SimpleLabel.h"

// The caret: a small Container that blinks by inverting the pixels under it.
// Its position is its bottom-left corner. Drawn for the first half second
// after every ResetBlink, hidden for the next half.
class TextCursor : public Container {
 public:
  TextCursor();

  // Sizes the caret to the font: 3 pixels wide, one char height high.
  virtual void SetFont(BitmapFont* font);
  virtual void SetCursorWidth(float width);
  virtual Oscillator& GetBlinkOscillator() { return blink_; }
  virtual void Show();
  virtual void Hide();
  virtual void ResetBlink();

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  bool GetAppearance(Appearance& out) const override;

  // Whether the blink is in its shown half.
  bool IsBlinkOn() const { return blink_.phase <= blinkThreshold_; }

 private:
  Oscillator blink_;
  float blinkThreshold_ = 0.75f;
  float heightFactor_ = 1.0f;
  float width_ = 3.0f;
};

// Windows virtual-key codes of the keys a text field handles.
enum EditKey : int32_t {
  EDITKEY_BACKSPACE = 0x08,
  EDITKEY_TAB = 0x09,
  EDITKEY_ENTER = 0x0D,
  EDITKEY_SHIFT = 0x10,
  EDITKEY_CONTROL = 0x11,
  EDITKEY_ESCAPE = 0x1B,
  EDITKEY_END = 0x23,
  EDITKEY_HOME = 0x24,
  EDITKEY_LEFT = 0x25,
  EDITKEY_RIGHT = 0x27,
  EDITKEY_INSERT = 0x2D,
  EDITKEY_DELETE = 0x2E,
};

// A text field: typed characters pass a filter, a case mode and a maximum
// length; a caret and a selection are moved with the usual keys and the
// mouse. Posts GUI_EVENT_TEXT_CHANGED (at most once per key), GUI_EVENT_TAB
// and GUI_EVENT_ENTER to its listeners. The caret and the selection assume
// left and top alignment.
class InputLabel : public SimpleLabel {
 public:
  // The characters a field accepts by default (its filter after ResetFilter).
  static const char* const kAllCharacters;
  // The characters that a field refuses with a beep when its filter does
  // not allow them; other characters outside the filter are ignored
  // silently. Every printable character of the filter types.
  static const char* const kTypeableCharacters;

  InputLabel(BitmapFont* font, int32_t autoInput, const LabelBufferOptions* options);
  ~InputLabel() override;

  virtual void SetCursor(TextCursor* cursor);
  virtual TextCursor* GetCursor() const { return cursor_; }
  virtual void SetCaretPosition(int32_t position);
  virtual void SetCaseMode(int32_t mode) { caseMode_ = mode; }
  virtual int32_t GetCaseMode() const { return caseMode_; }
  virtual void ResetFilter() { filter_ = allCharacters_; }
  virtual void SetFilter(const std::string& filter) { filter_ = filter; }
  virtual std::string GetFilter() const { return filter_; }
  virtual void SetMaxLength(int32_t length) { maxLength_ = length; }
  virtual int32_t GetMaxLength() const { return maxLength_; }
  virtual void SelectAll();
  virtual void SetSelection(int32_t start, int32_t end);
  virtual void SetSelectionStart(int32_t start);
  virtual void SetSelectionEnd(int32_t end);
  virtual void ClearSelection();
  virtual int32_t HasSelection() const;
  // Drops a selection unless it is being extended: 0 when it did so, 1 when
  // the caller may move the caret.
  virtual int32_t CancelSelection();
  virtual void SetOverwrite(int32_t flag) { overwrite_ = flag; }
  virtual int32_t IsOverwrite() const { return overwrite_; }
  virtual int32_t IsLocked() const { return locked_; }
  virtual void SetLocked(int32_t flag);
  virtual void UpdateCursorSize();
  // Erases the selected characters; 1 when there were any. Posts nothing.
  virtual int32_t DeleteSelection();
  virtual int32_t CaretIndexAt(int32_t x) const;

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  bool GetAppearance(Appearance& out) const override;
  void HandleEvent(ComponentEvent* event) override;
  void OnAttached() override;
  void OnDetached() override;
  void OnDisposed() override;
  void SetFocus(int32_t flag) override;
  void SetText(const std::string& text) override;
  void SetFont(BitmapFont* font) override;
  void RegisterInput() override;
  void OnKeyDown(int32_t key) override;
  void OnKeyUp(int32_t key) override;
  void OnChar(int32_t character) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) override;
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetCaret() const { return caret_; }
  int32_t GetSelectionStart() const { return selectionStart_; }
  int32_t GetSelectionEnd() const { return selectionEnd_; }
  int32_t IsExtending() const { return extending_; }

  // Only '0' to '9' are accepted; the application writes it directly.
  int32_t digitsOnly = 0;

 private:
  void Post(uint32_t code);
  int32_t SubstringWidth(int32_t from, int32_t to) const;

  int32_t autoInput_;
  int32_t caret_ = 0;
  int32_t maxLength_ = -1;
  TextCursor* cursor_ = nullptr;
  std::string allCharacters_;
  std::string filter_;
  int32_t caseMode_ = 0;
  int32_t selectionStart_ = -1;
  int32_t selectionEnd_ = -1;
  int32_t extending_ = 0;
  int32_t modifiers_ = 0;
  int32_t overwrite_ = 0;
  int32_t locked_ = 0;
};
