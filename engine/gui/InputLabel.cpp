// InputLabel and TextCursor: focus, caret, selection, editing keys, typing
// and the mouse.
#include "engine/gui/InputLabel.h"

#include <algorithm>
#include <typeinfo>

#include "engine/gui/GuiDisplay.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/gui/WidgetHost.h"

namespace {

// Caret sizes come from floats that scripts and the game may set.
int32_t PixelsOf(float value) {
  if (!(value > 0.0f)) return 0;
  return value >= 4096.0f ? 4096 : static_cast<int32_t>(value);
}

// Modifier state bits.
constexpr int32_t kCtrlHeld = 1;
constexpr int32_t kShiftHeld = 2;
constexpr int32_t kButtonHeldInside = 8;

bool InSet(const std::string& set, unsigned char c) {
  return set.find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------- TextCursor

TextCursor::TextCursor() : Container(0.0f, 0.0f, 0, 0), blink_(0.0f, 1.0f, 1.0f) {
  blink_.period = 2.0f / 3.0f;
  blink_.frequency = 1.5f;
}

void TextCursor::SetFont(BitmapFont* font) {
  if (font == nullptr) return;
  SetSize(PixelsOf(width_),
          PixelsOf(static_cast<float>(gui_display::CharHeight(font)) * heightFactor_));
  SetAnchor(ALIGNH_LEFT, ALIGNV_BOTTOM);
  ResetBlink();
}

void TextCursor::SetCursorWidth(float width) {
  SetSize(PixelsOf(width), GetHeight());
  SetAnchor(ALIGNH_LEFT, ALIGNV_BOTTOM);
  ResetBlink();
}

void TextCursor::Show() {
  SetVisible(1);
  ResetBlink();
}

void TextCursor::Hide() { SetVisible(0); }

void TextCursor::ResetBlink() {
  blink_.phase = 0.0f;
  blink_.cycles = 0.0f;
  blink_.value = blink_.minimum;
}

void TextCursor::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  const bool on = IsBlinkOn();
  blink_.Update(frameInfo.timeStep);
  if (IsBlinkOn() != on) ScreenChanges::NoteChange();
}

bool TextCursor::GetAppearance(Appearance& out) const {
  if (typeid(*this) != typeid(TextCursor)) return false;
  if (IsVisible() && IsBlinkOn()) out.area = Rect(GetScreenX(), GetScreenY(), GetWidth(), GetHeight());
  out.Add(out.area);
  return true;
}

void TextCursor::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  if (IsVisible() && IsBlinkOn()) {
    gui_display::InvertRect(target, GetScreenX(), GetScreenY(), GetWidth(), GetHeight());
  }
}

// ---------------------------------------------------------------- InputLabel

const char* const InputLabel::kAllCharacters =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^*()/:;'+,-.=?"
    "\xA1\xA2\xA3\xA5\xA7\xA9\xAE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD"
    "\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD\xDF\xE0\xE1\xE2\xE3\xE4\xE5"
    "\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC"
    "\xFD\xFF";

const char* const InputLabel::kTypeableCharacters =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?"
    "\xA1\xA2\xA3\xA5\xA7\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8"
    "\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC";

InputLabel::InputLabel(BitmapFont* font, int32_t autoInput, const LabelBufferOptions* options)
    : SimpleLabel(font, WRAPSTYLE_NONE, options),
      autoInput_(autoInput),
      allCharacters_(kAllCharacters),
      filter_(kAllCharacters) {
  SetFlag(0, 1);
  SetFlag(2, 1);
  SetFlag(3, 1);
  SetFlag(1, 1);
  SetType(COMPONENT_TYPE_INPUTLABEL);
  SetCursor(new TextCursor());
}

InputLabel::~InputLabel() {
  UnregisterInput();
  if (cursor_ != nullptr) cursor_->Release();
}

void InputLabel::Post(uint32_t code) {
  ComponentEvent event(this, code, GetType(), GetID(), 0, 0, 0, nullptr);
  PostEvent(&event);
}

int32_t InputLabel::SubstringWidth(int32_t from, int32_t to) const {
  if (font_ == nullptr) return 0;
  return gui_display::SubstringWidth(font_, text_, from, to);
}

void InputLabel::SetCursor(TextCursor* cursor) {
  if (cursor == cursor_) return;
  if (cursor != nullptr) cursor->AddRef();
  if (cursor_ != nullptr) {
    TextCursor* old = cursor_;
    cursor_ = nullptr;
    RemoveChild(old);
    old->Release();
  }
  cursor_ = cursor;
  if (cursor_ != nullptr) {
    cursor_->SetRelative(1);
    AddChild(cursor_);
    cursor_->SetEnabled(0);
    cursor_->SetVisible(HasFocus());
  }
  UpdateCursorSize();
  SetChanged(1);
  SetDirty(1);
}

void InputLabel::SetCaretPosition(int32_t position) {
  const auto length = static_cast<int32_t>(text_.size());
  caret_ = std::clamp(position, 0, length);
  const int32_t x = SubstringWidth(0, caret_);
  if (cursor_ != nullptr) {
    cursor_->SetPosition(static_cast<float>(x),
                         static_cast<float>(gui_display::CharHeight(font_)));
    cursor_->ResetBlink();
  }
  if (extending_) SetSelectionEnd(caret_);
  SetDirty(1);
}

void InputLabel::SelectAll() { SetSelection(0, static_cast<int32_t>(text_.size())); }

void InputLabel::SetSelection(int32_t start, int32_t end) {
  selectionStart_ = start;
  selectionEnd_ = start == end ? -1 : end;
  SetDirty(1);
}

void InputLabel::SetSelectionStart(int32_t start) {
  selectionStart_ = start;
  if (selectionEnd_ == start) selectionEnd_ = -1;
  SetDirty(1);
}

void InputLabel::SetSelectionEnd(int32_t end) {
  selectionEnd_ = end == selectionStart_ ? -1 : end;
  SetDirty(1);
}

void InputLabel::ClearSelection() {
  selectionStart_ = -1;
  selectionEnd_ = -1;
}

int32_t InputLabel::HasSelection() const {
  return selectionStart_ != -1 && selectionEnd_ != -1 ? 1 : 0;
}

int32_t InputLabel::CancelSelection() {
  if (!extending_ && HasSelection()) {
    ClearSelection();
    return 0;
  }
  return 1;
}

void InputLabel::SetLocked(int32_t flag) {
  locked_ = flag;
  if (flag == 0) SetFocus(0);
  SetDirty(1);
}

void InputLabel::UpdateCursorSize() {
  if (font_ != nullptr && cursor_ != nullptr) cursor_->SetFont(font_);
}

int32_t InputLabel::DeleteSelection() {
  if (!HasSelection()) return 0;
  const auto length = static_cast<int32_t>(text_.size());
  const int32_t from = std::clamp(std::min(selectionStart_, selectionEnd_), 0, length);
  const int32_t to = std::clamp(std::max(selectionStart_, selectionEnd_), 0, length);
  text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  SetChanged(1);
  ClearSelection();
  SetCaretPosition(from);
  return 1;
}

int32_t InputLabel::CaretIndexAt(int32_t x) const {
  if (font_ == nullptr || text_.empty()) return 0;
  const int32_t d = x - GetScreenX();
  const auto length = static_cast<int32_t>(text_.size());
  if (d >= gui_display::TextWidth(font_, text_)) return length;
  for (int32_t i = 0; i < length; ++i) {
    if (d < SubstringWidth(0, i + 1)) return i;
  }
  return length;
}

void InputLabel::UpdateSelf(Graphic* target, const FrameInfo& frameInfo) {
  if (cursor_ != nullptr) cursor_->UpdateSelf(target, frameInfo);
}

bool InputLabel::GetAppearance(Appearance& out) const {
  if (typeid(*this) != typeid(InputLabel) || !AddLabelAppearance(out)) return false;
  if (font_ != nullptr && HasSelection() && HasFocus() && !locked_) {
    const auto length = static_cast<int32_t>(text_.size());
    const int32_t from = std::clamp(std::min(selectionStart_, selectionEnd_), 0, length);
    const int32_t to = std::clamp(std::max(selectionStart_, selectionEnd_), 0, length);
    const int32_t left = SubstringWidth(0, from);
    const Rect selection(GetScreenX() + left, GetScreenY(), SubstringWidth(0, to) - left,
                         gui_display::CharHeight(font_));
    out.area = RectUnion(out.area, selection);
    out.Add(selection);
  }
  if (cursor_ != nullptr) {
    Appearance caret;
    if (!cursor_->GetAppearance(caret)) return false;
    out.area = RectUnion(out.area, caret.area);
    out.Add(caret.key);
  }
  return true;
}

void InputLabel::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  SimpleLabel::DrawSelf(target, frameInfo);
  if (font_ != nullptr && HasSelection() && HasFocus() && !locked_) {
    // A selection set before a shorter text was given is shown up to its end.
    const auto length = static_cast<int32_t>(text_.size());
    const int32_t from =
        SubstringWidth(0, std::clamp(std::min(selectionStart_, selectionEnd_), 0, length));
    const int32_t to =
        SubstringWidth(0, std::clamp(std::max(selectionStart_, selectionEnd_), 0, length));
    gui_display::InvertRect(target, GetScreenX() + from, GetScreenY(), to - from,
                              gui_display::CharHeight(font_));
  }
  if (cursor_ != nullptr) cursor_->DrawSelf(target, frameInfo);
}

void InputLabel::HandleEvent(ComponentEvent* event) {
  SimpleLabel::HandleEvent(event);
  if (event->GetCode() == GUI_EVENT_REGISTER_INPUT) RegisterInput();
  if (event->GetCode() == GUI_EVENT_UNREGISTER_INPUT) UnregisterInput();
}

void InputLabel::OnAttached() {
  if (autoInput_) RegisterInput();
}

void InputLabel::OnDetached() {
  if (autoInput_) UnregisterInput();
}

void InputLabel::OnDisposed() {
  if (autoInput_) UnregisterInput();
}

void InputLabel::SetFocus(int32_t flag) {
  const int32_t old = HasFocus();
  if (cursor_ != nullptr) {
    if (!old && flag) cursor_->Show();
    if (old && !flag) cursor_->Hide();
  }
  SimpleLabel::SetFocus(flag);
  if (cursor_ != nullptr) {
    cursor_->SetVisible(flag);
    SetCaretPosition(caret_);
  }
}

void InputLabel::SetText(const std::string& text) {
  SimpleLabel::SetText(text);
  SetCaretPosition(static_cast<int32_t>(text_.size()));
}

void InputLabel::SetFont(BitmapFont* font) {
  SimpleLabel::SetFont(font);
  UpdateCursorSize();
}

void InputLabel::RegisterInput() {
  SimpleLabel::RegisterInput();
  OnMouseMove(widget_host::MouseX(), widget_host::MouseY(), 0);
}

void InputLabel::OnChar(int32_t character) {
  if (character < 0 || character > 255) return;
  auto c = static_cast<unsigned char>(character);
  if (digitsOnly && (c < '0' || c > '9')) return;
  // What the filter allows types, punctuation such as - _ . ' included;
  // control characters never do.
  const bool allowed = c >= 0x20 && c != 0x7F && InSet(filter_, c);
  if (!HasFocus() || (!allowed && !InSet(kTypeableCharacters, c)) || locked_) return;
  if (caseMode_ == 1 && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (caseMode_ == 2 && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  bool changed = DeleteSelection() != 0;
  extending_ = 0;
  if (!InSet(filter_, c) ||
      (maxLength_ != -1 && static_cast<int32_t>(text_.size()) >= maxLength_)) {
    widget_host::RefusalBeep();
  } else {
    text_.insert(static_cast<std::size_t>(caret_), 1, static_cast<char>(c));
    SetCaretPosition(caret_ + 1);
    SetChanged(1);
    changed = true;
  }
  if (changed) Post(GUI_EVENT_TEXT_CHANGED);
  SetDirty(1);
}

void InputLabel::OnKeyDown(int32_t key) {
  if (GetTakeFocusOnTab() && key == EDITKEY_TAB) {
    SetFocus(1);
    SetTakeFocusOnTab(0);
    return;
  }
  if (!HasFocus() || locked_) return;
  const auto length = static_cast<int32_t>(text_.size());
  switch (key) {
    case EDITKEY_BACKSPACE:
      if (DeleteSelection()) {
        Post(GUI_EVENT_TEXT_CHANGED);
      } else if (caret_ > 0) {
        text_.erase(static_cast<std::size_t>(caret_ - 1), 1);
        SetCaretPosition(caret_ - 1);
        SetChanged(1);
        Post(GUI_EVENT_TEXT_CHANGED);
      }
      break;
    case EDITKEY_TAB: {
      Post(GUI_EVENT_TAB);
      SetFocus(0);
      Container* next = GetNextFocus();
      if (next != nullptr) next->SetTakeFocusOnTab(1);
      break;
    }
    case EDITKEY_ENTER:
      Post(GUI_EVENT_ENTER);
      SetFocus(0);
      break;
    case EDITKEY_SHIFT:
      modifiers_ |= kShiftHeld;
      if (!extending_) {
        ClearSelection();
        extending_ = 1;
        SetSelectionStart(caret_);
      }
      break;
    case EDITKEY_CONTROL:
      modifiers_ |= kCtrlHeld;
      break;
    case EDITKEY_ESCAPE:
      ClearSelection();
      break;
    case EDITKEY_END:
      SetCaretPosition(length);
      CancelSelection();
      break;
    case EDITKEY_HOME:
      SetCaretPosition(0);
      CancelSelection();
      break;
    case EDITKEY_LEFT:
      if (modifiers_ & kCtrlHeld) {
        while (caret_ > 0 && text_[static_cast<std::size_t>(caret_ - 1)] == ' ') {
          SetCaretPosition(caret_ - 1);
        }
        while (caret_ > 0 && text_[static_cast<std::size_t>(caret_ - 1)] != ' ') {
          SetCaretPosition(caret_ - 1);
        }
      } else if (CancelSelection()) {
        SetCaretPosition(caret_ - 1);
      }
      break;
    case EDITKEY_RIGHT:
      if (modifiers_ & kCtrlHeld) {
        while (caret_ < length && text_[static_cast<std::size_t>(caret_)] != ' ') {
          SetCaretPosition(caret_ + 1);
        }
        while (caret_ < length && text_[static_cast<std::size_t>(caret_)] == ' ') {
          SetCaretPosition(caret_ + 1);
        }
      } else if (CancelSelection()) {
        SetCaretPosition(caret_ + 1);
      }
      break;
    case EDITKEY_INSERT:
      SetOverwrite(!IsOverwrite());
      break;
    case EDITKEY_DELETE:
      if (DeleteSelection()) {
        Post(GUI_EVENT_TEXT_CHANGED);
      } else if (caret_ < length) {
        text_.erase(static_cast<std::size_t>(caret_), 1);
        SetChanged(1);
        Post(GUI_EVENT_TEXT_CHANGED);
      }
      break;
    default:
      break;
  }
  // Tab and Enter gave the focus away; the label still redraws.
  SetDirty(1);
}

void InputLabel::OnKeyUp(int32_t key) {
  if (!HasFocus()) return;
  if (key == EDITKEY_SHIFT) {
    modifiers_ &= ~kShiftHeld;
    extending_ = 0;
  } else if (key == EDITKEY_CONTROL) {
    modifiers_ &= ~kCtrlHeld;
  }
}

void InputLabel::OnMouseMove(int32_t x, int32_t y, int32_t /*flags*/) {
  if ((modifiers_ & kButtonHeldInside) && Contains(x, y) && !locked_) {
    SetCaretPosition(CaretIndexAt(x));
  }
}

void InputLabel::OnLeftButtonDown(int32_t x, int32_t y, int32_t /*flags*/, int32_t doubleClick) {
  if (!Contains(x, y) || locked_) {
    SetFocus(0);
    return;
  }
  modifiers_ |= kButtonHeldInside;
  SetFocus(1);
  if (doubleClick) {
    SelectAll();
    SetCaretPosition(static_cast<int32_t>(text_.size()));
  } else {
    SetCaretPosition(CaretIndexAt(x));
    if (!extending_) {
      ClearSelection();
      extending_ = 1;
      SetSelectionStart(caret_);
    }
  }
}

void InputLabel::OnLeftButtonUp(int32_t /*x*/, int32_t /*y*/, int32_t /*flags*/) {
  modifiers_ &= ~kButtonHeldInside;
  extending_ = 0;
}
