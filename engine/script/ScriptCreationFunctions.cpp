// The script functions that create a page's components: each builds one
// component (a slider two), names it and places it on the page with the
// layout cursor, paying for the pixels it covers (they are drawn every
// frame), counting toward the page's bound on components and charging the
// texts it keeps to the page's memory cap. Images and fonts are found by
// resource name; an image name that names no image creates nothing and is
// logged.
#include <string>

#include "engine/app/Logger.h"
#include "engine/display/Graphic.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Slider.h"
#include "engine/gui/TextLayout.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptNative.h"
#include "platform/MessageText.h"

namespace {

// What making components costs the page, paid before they are made: the
// pixels they cover, their count toward the page's bound and the texts they
// keep. False, making nothing, when any of it does not fit.
bool Admit(ScriptCall& call, int64_t width, int64_t height, int32_t components, size_t keptBytes) {
  return call.ChargeArea(width, height) && call.AddComponents(components) && call.Keep(0, keptBytes);
}

// Holds a new component until the page has taken it (or the call failed).
template <class T>
class Holder {
 public:
  explicit Holder(T* object) : object_(object) { object_->AddRef(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder() { object_->Release(); }
  T* operator->() const { return object_; }
  T* get() const { return object_; }

 private:
  T* object_;
};

Graphic* FindImage(const std::string& function, const std::string& name) {
  Graphic* image = GetImage(name);
  if (image == nullptr)
    GetLogger()->Log("ERROR: " + function + ": image not found: " + platform::QuoteInput(name) +
                     "\n");
  return image;
}

// The frame rectangle of the short and long forms: after the name and the
// image, exactly one argument left is the short form's placement.
struct StripRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Reads the strip rectangle, or with the short form takes the whole width
// and one of `rows` equal rows of the image's height.
StripRect ReadStripRect(ScriptCall& call, const Graphic* image, int32_t rows) {
  StripRect r;
  if (call.Remaining() == 1) {
    r.width = image->GetWidth();
    r.height = image->GetHeight() / rows;
  } else {
    r.x = call.NextInt();
    r.y = call.NextInt();
    r.width = call.NextInt();
    r.height = call.NextInt();
  }
  return r;
}

void CreateButtonImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  Graphic* image = FindImage("CreateButton", call.NextText());
  if (image == nullptr) return;
  const StripRect r = ReadStripRect(call, image, 4);
  const int32_t placement = call.NextInt();
  if (!Admit(call, r.width, r.height, 1, name.size())) return;
  Holder<Button> button(new Button(image, r.x, r.y, r.width, r.height, 0));
  button->SetName(name);
  call.Page()->AddAt(button.get(), placement);
}

void CreateToggleButtonImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  Graphic* image = FindImage("CreateToggleButton", call.NextText());
  if (image == nullptr) return;
  const StripRect r = ReadStripRect(call, image, 6);
  const int32_t placement = call.NextInt();
  if (!Admit(call, r.width, r.height, 1, name.size())) return;
  Holder<ToggleButton> toggle(new ToggleButton(image, r.x, r.y, r.width, r.height, 0));
  toggle->SetName(name);
  call.Page()->AddAt(toggle.get(), placement);
  if (ToggleButtonGroup* group = call.Page()->GetOpenToggleGroup()) toggle->JoinGroup(group);
}

void CreateImageImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  Graphic* graphic = FindImage("CreateImage", call.NextText());
  if (graphic == nullptr) return;
  StripRect r;
  int32_t frames = 1;
  if (call.Remaining() == 1) {
    r.width = graphic->GetWidth();
    r.height = graphic->GetHeight();
  } else {
    r.x = call.NextInt();
    r.y = call.NextInt();
    r.width = call.NextInt();
    r.height = call.NextInt();
    frames = call.NextInt();
  }
  const int32_t placement = call.NextInt();
  if (!Admit(call, r.width, r.height, 1, name.size())) return;
  Holder<Image> image(
      new Image(graphic, r.x, r.y, r.width, r.height, frames, IMAGESTRIP_DIRECTION_VERT));
  image->SetName(name);
  call.Page()->AddAt(image.get(), placement);
}

void CreateSimpleLabelImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  BitmapFont* font = GetFont(call.NextText());
  const std::string text = call.NextText();
  const int32_t width = call.NextWidth();
  const int32_t height = call.NextHeight();
  const int32_t placement = call.NextInt();
  if (!Admit(call, width, height, 1, name.size() + 2 * text.size())) return;
  Holder<SimpleLabel> label(new SimpleLabel(font, WRAPSTYLE_WORDWRAP, nullptr));
  label->SetSize(width, height);
  label->SetName(name);
  label->SetText(text);
  call.Page()->AddAt(label.get(), placement);
}

void CreateIntegerLabelImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  BitmapFont* font = GetFont(call.NextText());
  const int32_t width = call.NextWidth();
  const int32_t height = call.NextHeight();
  const int32_t placement = call.NextInt();
  if (!Admit(call, width, height, 1, name.size())) return;
  Holder<IntegerLabel> label(new IntegerLabel(font, 0, 25, 1, nullptr));
  label->SetSize(width, height);
  label->SetName(name);
  call.Page()->AddAt(label.get(), placement);
}

void CreateInputLabelImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  BitmapFont* font = GetFont(call.NextText());
  const int32_t width = call.NextWidth();
  const int32_t height = call.NextHeight();
  const int32_t placement = call.NextInt();
  if (!Admit(call, width, height, 1, name.size())) return;
  Holder<InputLabel> label(new InputLabel(nullptr, 0, nullptr));
  label->SetFont(font);
  label->SetSize(width, height);
  label->SetName(name);
  call.Page()->AddAt(label.get(), placement);
}

void CreateSliderImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  Graphic* knobImage = FindImage("CreateSlider", call.NextText());
  if (knobImage == nullptr) return;
  const int32_t width = call.NextWidth();
  const int32_t height = call.NextHeight();
  const int32_t direction = call.NextInt();
  const int32_t placement = call.NextInt();
  if (!Admit(call, width, height, 2, 2 * name.size() + 1)) return;
  Holder<Button> knob(
      new Button(knobImage, 0, 0, knobImage->GetWidth(), knobImage->GetHeight() / 4, 0));
  Holder<Slider> slider(new Slider(knob.get(), 0.0f, 0.0f, width, height, direction));
  // The knob first, under the slider's name with "!" appended.
  knob->SetName(name + "!");
  slider->SetName(name);
  call.Page()->AddAt(slider.get(), placement);
}

void CreateListBoxImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  const int32_t placement = call.NextInt();
  if (!Admit(call, 0, 0, 1, name.size())) return;
  Holder<ListBox> list(new ListBox());
  list->SetName(name);
  call.Page()->AddAt(list.get(), placement);
}

// The page's own factory; placed without input registration.
void CreateCustomComponentImpl(ScriptCall& call) {
  const std::string name = call.NextText();
  const int32_t kind = call.NextInt();
  const int32_t placement = call.NextInt();
  Container* made = call.Page()->CreateCustomComponent(kind, placement);
  if (made == nullptr) return;
  Holder<Container> component(made);
  if (!Admit(call, component->GetWidth(), component->GetHeight(), 1, name.size())) return;
  component->SetName(name);
  call.Page()->LayoutContainer::AddAt(component.get(), placement);
}

template <ScriptImplementation implementation>
int CreationEntry(lua_State* state) {
  return RunScriptNative(state, ScriptUpvaluePage(state, false), 0, implementation);
}

struct CreationFunction {
  const char* name;
  lua_CFunction entry;
};

const CreationFunction kCreationFunctions[] = {
    {"CreateCustomComponent", CreationEntry<CreateCustomComponentImpl>},
    {"CreateButton", CreationEntry<CreateButtonImpl>},
    {"CreateToggleButton", CreationEntry<CreateToggleButtonImpl>},
    {"CreateSimpleLabel", CreationEntry<CreateSimpleLabelImpl>},
    {"CreateIntegerLabel", CreationEntry<CreateIntegerLabelImpl>},
    {"CreateInputLabel", CreationEntry<CreateInputLabelImpl>},
    {"CreateImage", CreationEntry<CreateImageImpl>},
    {"CreateSlider", CreationEntry<CreateSliderImpl>},
    {"CreateListBox", CreationEntry<CreateListBoxImpl>},
};

}  // namespace

void RegisterScriptCreationFunctions(lua_State* state, ScriptContainer* page) {
  for (const CreationFunction& f : kCreationFunctions)
    RegisterScriptClosure(state, f.name, f.entry, page, -1);
}
