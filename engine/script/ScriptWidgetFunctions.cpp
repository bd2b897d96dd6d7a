// The component functions of the widget families (button, toggle button,
// label, integer label, input label, image, slider, list box), and the
// registration of every component function. Each function finds its
// component by name on the page and acts only when it is of the family's
// kind (a label function on a button's name does nothing).
#include <algorithm>
#include <string>

#include "engine/app/Logger.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Slider.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptNative.h"
#include "platform/MessageText.h"

namespace {

// The component named by the call's first argument, when it is a T.
template <class T>
T* Named(ScriptCall& call) {
  return dynamic_cast<T*>(call.Find(call.NextText()));
}

// A layout of the label's text costs in proportion to the text; false (and
// nothing laid out) once the budget is spent.
bool ChargeLayout(ScriptCall& call, const SimpleLabel& label) {
  return call.Charge(static_cast<int64_t>(label.GetText().size()) *
                     ScriptContainer::kLayoutStepsPerByte);
}

// (red << 16) | (green << 8) | blue, the ints not masked to 8 bits.
uint32_t PackColor(ScriptCall& call) {
  const uint32_t red = static_cast<uint32_t>(call.NextInt());
  const uint32_t green = static_cast<uint32_t>(call.NextInt());
  const uint32_t blue = static_cast<uint32_t>(call.NextInt());
  return (red << 16) | (green << 8) | blue;
}

void PushRect(ScriptCall& call, const Rect& r) {
  call.PushNumber(r.x);
  call.PushNumber(r.y);
  call.PushNumber(static_cast<uint32_t>(r.width));
  call.PushNumber(static_cast<uint32_t>(r.height));
}

void ButtonFamily(ScriptCall& call) {
  Button* b = Named<Button>(call);
  if (b == nullptr) return;
  switch (call.Index()) {
    case 0: b->SetButtonEnabled(call.NextInt()); break;
    case 1: {
      const std::string sound = call.NextText();
      if (call.Keep(b->GetSound().size(), sound.size())) b->SetButtonSound(sound);
      break;
    }
    case 2: call.PushYesNo(b->IsButtonEnabled()); break;
    default: break;
  }
}

void ToggleButtonFamily(ScriptCall& call) {
  ToggleButton* t = Named<ToggleButton>(call);
  if (t == nullptr) return;
  switch (call.Index()) {
    case 0: t->SetToggleButtonEnabled(call.NextInt()); break;
    case 1: t->SetToggleButtonOn(call.NextInt()); break;
    case 2: {
      const std::string sound = call.NextText();
      if (call.Keep(t->GetSound().size(), sound.size())) t->SetToggleButtonSound(sound);
      break;
    }
    case 3: call.PushYesNo(t->IsToggleButtonEnabled()); break;
    case 4: call.PushYesNo(t->IsToggleButtonOn()); break;
    case 5: call.PushYesNo(t->IsToggleButtonOff()); break;
    default: break;
  }
}

void LabelFamily(ScriptCall& call) {
  SimpleLabel* l = Named<SimpleLabel>(call);
  if (l == nullptr) return;
  switch (call.Index()) {
    case 0: l->SetAlignV(call.NextInt()); break;
    case 1: l->SetAlignH(call.NextInt()); break;
    case 2: l->SetWrapStyle(call.NextInt()); break;
    case 3:
      if (BitmapFont* font = GetFont(call.NextText())) l->SetFont(font);
      break;
    case 4: {
      const std::string text = call.NextText();
      // A label keeps its text and the lines laid out from it.
      if (call.Keep(2 * l->GetText().size(), 2 * text.size())) l->SetText(text);
      break;
    }
    case 5: l->SetLineHeightModifier(call.NextFloat()); break;
    case 6: l->SetBufferTextImage(call.NextInt()); break;
    case 7: l->SetGrabDestination(call.NextInt()); break;
    case 8: l->SetFontBlitStyle(call.NextInt()); break;
    case 9: l->SetFontColor(PackColor(call)); break;
    case 10: l->SetShadowActive(call.NextInt()); break;
    // The shadow settings are written directly: no re-layout is requested.
    case 11: {
      const int32_t x = call.NextInt();
      const int32_t y = call.NextInt();
      l->GetShadow().offset = Point(x, y);
      break;
    }
    case 12: l->GetShadow().color = PackColor(call); break;
    case 13: l->GetShadow().alpha = static_cast<uint8_t>(call.NextInt() & 0xFF); break;
    case 14: call.PushNumber(l->GetAlignV()); break;
    case 15: call.PushNumber(l->GetAlignH()); break;
    case 16: call.PushNumber(l->GetWrapStyle()); break;
    case 17: call.PushText(l->GetText()); break;
    case 18:
      if (!ChargeLayout(call, *l)) break;
      l->UpdateLabel();
      PushRect(call, l->GetTextBounds());
      break;
    case 19: call.PushYesNo(l->IsBufferTextImage()); break;
    case 20: call.PushYesNo(l->IsGrabDestinationBuffer()); break;
    case 21: call.PushNumber(l->GetFontBlitStyle()); break;
    case 22: {
      const uint32_t color = l->GetFontColor();
      call.PushNumber((color >> 16) & 0xFF);
      call.PushNumber((color >> 8) & 0xFF);
      call.PushNumber(color & 0xFF);
      break;
    }
    case 27:
      if (ChargeLayout(call, *l)) l->UpdateLabel();
      break;
    case 28:
      if (!ChargeLayout(call, *l)) break;
      l->UpdateLabel();
      l->SetWidth(std::min(l->GetTextBounds().width + 1, kMaxScriptWidth));
      break;
    case 29:
      if (!ChargeLayout(call, *l)) break;
      l->UpdateLabel();
      l->SetHeight(std::min(l->GetTextBounds().height, kMaxScriptHeight));
      break;
    default: break;
  }
}

void IntegerLabelFamily(ScriptCall& call) {
  IntegerLabel* l = Named<IntegerLabel>(call);
  if (l == nullptr) return;
  switch (call.Index()) {
    case 0: l->SetValue(call.NextInt(), 1); break;
    case 1: l->SetAnimationSteps(call.NextInt()); break;
    case 2: l->SetAnimateValue(call.NextInt()); break;
    case 3: call.PushNumber(l->GetValue()); break;
    case 4: call.PushNumber(l->GetAnimationSteps()); break;
    case 5: call.PushYesNo(l->IsAnimateValue()); break;
    default: break;
  }
}

void InputLabelFamily(ScriptCall& call) {
  InputLabel* l = Named<InputLabel>(call);
  if (l == nullptr) return;
  switch (call.Index()) {
    case 0: {
      const std::string filter = call.NextText();
      if (call.Keep(l->GetFilter().size(), filter.size())) l->SetFilter(filter);
      break;
    }
    case 1: l->SetMaxLength(call.NextInt()); break;
    case 2: l->SetFocus(call.NextInt()); break;
    case 3: call.PushText(l->GetFilter()); break;
    case 4: call.PushNumber(l->GetMaxLength()); break;
    default: break;
  }
}

void ImageFamily(ScriptCall& call) {
  Image* image = Named<Image>(call);
  if (image == nullptr) return;
  switch (call.Index()) {
    case 0: image->SetAnimationSpeed(call.NextInt()); break;
    case 1: image->SetAnimationSpeedFPS(call.NextFloat()); break;
    case 2: image->SetCurrentFrame(call.NextInt()); break;
    case 3: image->SetFrameCount(call.NextInt()); break;
    case 4: image->SetClipRectActive(call.NextInt()); break;
    case 5: image->SetAnimationDirection(call.NextInt()); break;
    case 6: image->SetAnimationStyle(call.NextInt()); break;
    case 7: {
      const std::string name = call.NextText();
      const int32_t x = call.NextInt();
      const int32_t y = call.NextInt();
      const int32_t width = call.NextInt();
      const int32_t height = call.NextInt();
      const int32_t frames = call.NextInt();
      Graphic* graphic = GetImage(name);
      if (graphic == nullptr) {
        GetLogger()->Log("ERROR: SetImage: image not found: " + platform::QuoteInput(name) + "\n");
        break;
      }
      if (!call.ChargeArea(width, height)) break;
      image->SetImage(graphic, x, y, width, height, frames, IMAGESTRIP_DIRECTION_VERT);
      break;
    }
    case 8: call.PushNumber(image->GetAnimationSpeed()); break;
    case 9: call.PushNumber(image->GetCurrentFrame()); break;
    case 10: call.PushNumber(image->GetFrameCount()); break;
    case 11:
      call.PushNumber(image->GetCurrentFrameOffset().x);
      call.PushNumber(image->GetCurrentFrameOffset().y);
      break;
    case 12: call.PushYesNo(image->IsClipRectActive()); break;
    case 13: PushRect(call, image->GetClipRect()); break;
    case 14: call.PushNumber(image->GetAnimationDirection()); break;
    case 15: call.PushNumber(image->GetAnimationStyle()); break;
    default: break;
  }
}

void SliderFamily(ScriptCall& call) {
  Slider* s = Named<Slider>(call);
  if (s == nullptr) return;
  switch (call.Index()) {
    case 0: s->SetFraction(call.NextFloat()); break;
    case 1: call.PushNumber(s->GetFraction()); break;
    default: break;
  }
}

// The item settings mark the list box changed: its items are laid out again
// at its next draw.
void ListBoxFamily(ScriptCall& call) {
  ListBox* list = Named<ListBox>(call);
  if (list == nullptr) return;
  switch (call.Index()) {
    case 0:
      list->SetItemHeight(call.NextInt());
      list->SetChanged(1);
      break;
    case 1: call.PushNumber(list->GetItemHeight()); break;
    case 2:
      list->SetItemOffsetX(call.NextInt());
      list->SetChanged(1);
      break;
    case 3: call.PushNumber(list->GetItemOffsetX()); break;
    case 4:
      list->SetItemOffsetY(call.NextInt());
      list->SetChanged(1);
      break;
    case 5: call.PushNumber(list->GetItemOffsetY()); break;
    default: break;
  }
}

template <ScriptImplementation family>
int FamilyEntry(lua_State* state) {
  return RunScriptNative(state, ScriptUpvaluePage(state, true), ScriptUpvalueIndex(state), family);
}

struct FamilyFunction {
  const char* name;
  int32_t index;
};

const FamilyFunction kButtonFunctions[] = {
    {"SetButtonEnabled", 0}, {"SetButtonSound", 1}, {"IsButtonEnabled", 2}};

const FamilyFunction kToggleButtonFunctions[] = {
    {"SetToggleButtonEnabled", 0}, {"SetToggleButtonOn", 1}, {"SetToggleButtonSound", 2},
    {"IsToggleButtonEnabled", 3},  {"IsToggleButtonOn", 4},  {"IsToggleButtonOff", 5}};

const FamilyFunction kLabelFunctions[] = {
    {"SetAlignV", 0},          {"SetAlignH", 1},          {"SetWrapStyle", 2},
    {"SetFont", 3},            {"SetText", 4},            {"SetLineHeightModifier", 5},
    {"SetBufferTextImage", 6}, {"SetGrabDestination", 7}, {"SetFontBlitStyle", 8},
    {"SetFontColor", 9},       {"SetShadowActive", 10},   {"SetShadowOffset", 11},
    {"SetShadowColor", 12},    {"SetShadowAlpha", 13},    {"GetAlignV", 14},
    {"GetAlignH", 15},         {"GetWrapStyle", 16},      {"GetText", 17},
    {"GetTextBounds", 18},     {"IsBufferTextImage", 19}, {"IsGrabDestinationBuffer", 20},
    {"GetFontBlitStyle", 21},  {"GetFontColor", 22},      {"UpdateLabel", 27},
    {"OptimizeWidth", 28},     {"OptimizeHeight", 29}};

const FamilyFunction kIntegerLabelFunctions[] = {
    {"SetValue", 0}, {"SetAnimationSteps", 1}, {"SetAnimateValue", 2},
    {"GetValue", 3}, {"GetAnimationSteps", 4}, {"IsAnimateValue", 5}};

const FamilyFunction kInputLabelFunctions[] = {
    {"SetFilter", 0}, {"SetMaxLength", 1}, {"SetHasFocus", 2}, {"GetFilter", 3},
    {"GetMaxLength", 4}};

const FamilyFunction kImageFunctions[] = {
    {"SetAnimationSpeed", 0},      {"SetAnimationSpeedFPS", 1}, {"SetCurrentFrame", 2},
    {"SetFrameCount", 3},          {"SetClipRectActive", 4},    {"SetAnimationDirection", 5},
    {"SetAnimationStyle", 6},      {"SetImage", 7},             {"GetAnimationSpeed", 8},
    {"GetCurrentFrame", 9},        {"GetFrameCount", 10},       {"GetCurrentFrameOffset", 11},
    {"IsClipRectActive", 12},      {"GetClipRect", 13},         {"GetAnimationDirection", 14},
    {"GetAnimationStyle", 15}};

const FamilyFunction kSliderFunctions[] = {{"SetFraction", 0}, {"GetFraction", 1}};

const FamilyFunction kListBoxFunctions[] = {
    {"SetItemHeight", 0},  {"GetItemHeight", 1}, {"SetItemOffsetX", 2},
    {"GetItemOffsetX", 3}, {"SetItemOffsetY", 4}, {"GetItemOffsetY", 5}};

template <size_t N>
void RegisterFamily(lua_State* state, ScriptContainer* page, const FamilyFunction (&functions)[N],
                    lua_CFunction entry) {
  for (const FamilyFunction& f : functions) RegisterScriptClosure(state, f.name, entry, page, f.index);
}

}  // namespace

void RegisterScriptComponentFunctions(lua_State* state, ScriptContainer* page) {
  RegisterScriptPageFunctions(state, page);
  RegisterFamily(state, page, kButtonFunctions, FamilyEntry<ButtonFamily>);
  RegisterFamily(state, page, kToggleButtonFunctions, FamilyEntry<ToggleButtonFamily>);
  RegisterScriptToggleGroupFunctions(state, page);
  RegisterFamily(state, page, kLabelFunctions, FamilyEntry<LabelFamily>);
  RegisterFamily(state, page, kIntegerLabelFunctions, FamilyEntry<IntegerLabelFamily>);
  RegisterFamily(state, page, kInputLabelFunctions, FamilyEntry<InputLabelFamily>);
  RegisterFamily(state, page, kImageFunctions, FamilyEntry<ImageFamily>);
  RegisterFamily(state, page, kSliderFunctions, FamilyEntry<SliderFamily>);
  RegisterFamily(state, page, kListBoxFunctions, FamilyEntry<ListBoxFamily>);
}
