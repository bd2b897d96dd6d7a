// The script functions that act on the page itself and on any container:
// the page family (name, layout cursor, spaces, custom values), the geometry
// family and the toggle-group family.
#include <algorithm>
#include <string>

#include "engine/script/ScriptNative.h"

namespace {

// The page family acts on the page; no name argument.
void PageFamily(ScriptCall& call) {
  ScriptContainer* page = call.Page();
  switch (call.Index()) {
    case 0: {
      const std::string name = call.NextText();
      if (call.Keep(page->GetName().size(), name.size())) page->SetName(name);
      break;
    }
    case 1: {
      const float x = call.NextFloat();
      const float y = call.NextFloat();
      const int32_t width = call.NextWidth();
      const int32_t height = call.NextHeight();
      page->SetCursor(x, y, static_cast<float>(width), static_cast<float>(height));
      break;
    }
    case 2: {
      Container* c = dynamic_cast<Container*>(call.Find(call.NextText()));
      if (c != nullptr) page->SetCursorComponent(c);
      break;
    }
    case 4: {
      const float x = call.NextFloat();
      const float y = call.NextFloat();
      page->SetCursorPosition(x, y);
      break;
    }
    case 5: {
      const float width = std::min(call.NextFloat(), static_cast<float>(kMaxScriptWidth));
      const float height = std::min(call.NextFloat(), static_cast<float>(kMaxScriptHeight));
      page->SetCursorDimension(width, height);
      break;
    }
    case 6: page->SetHorizontalSpace(call.NextInt()); break;
    case 7: page->SetVerticalSpace(call.NextInt()); break;
    case 8: call.PushText(page->GetName()); break;
    case 9: call.PushNumber(page->GetHorizontalSpace()); break;
    case 10: call.PushNumber(page->GetVerticalSpace()); break;
    case 11:
      call.PushNumber(page->GetCursorX());
      call.PushNumber(page->GetCursorY());
      call.PushNumber(page->GetCursorWidth());
      call.PushNumber(page->GetCursorHeight());
      break;
    case 12: call.PushText(page->GetCustomString(call.NextText())); break;
    case 13: call.PushNumber(page->GetCustomInteger(call.NextText())); break;
    case 14:
      if (call.Charge(page->GetChildCount())) page->FitComponents();
      break;
    default: break;
  }
}

// The geometry family acts on any container, or on the page by its own name.
void GeometryFamily(ScriptCall& call) {
  ScriptContainer* page = call.Page();
  const std::string name = call.NextText();
  Container* c = name == page->GetName()
                     ? page
                     : dynamic_cast<Container*>(call.Find(name));
  if (c == nullptr) return;
  switch (call.Index()) {
    case 0: c->SetX(call.NextFloat()); break;
    case 1: c->SetY(call.NextFloat()); break;
    // A new size costs the pixels drawn every frame, as at creation.
    case 2: {
      const int32_t width = call.NextWidth();
      if (call.ChargeArea(width, c->GetHeight())) c->SetWidth(width);
      break;
    }
    case 3: {
      const int32_t height = call.NextHeight();
      if (call.ChargeArea(c->GetWidth(), height)) c->SetHeight(height);
      break;
    }
    case 4: {
      // Whole units: unlike SetX and SetY, fractions are dropped.
      const int32_t x = call.NextInt();
      const int32_t y = call.NextInt();
      c->SetPosition(static_cast<float>(x), static_cast<float>(y));
      break;
    }
    case 5: {
      const int32_t width = call.NextWidth();
      const int32_t height = call.NextHeight();
      if (call.ChargeArea(width, height)) c->SetSize(width, height);
      break;
    }
    case 6: call.PushNumber(c->GetX()); break;
    case 7: call.PushNumber(c->GetY()); break;
    case 8: call.PushNumber(c->GetWidth()); break;
    case 9: call.PushNumber(c->GetHeight()); break;
    case 10:
      call.PushNumber(c->GetX());
      call.PushNumber(c->GetY());
      break;
    case 11:
      call.PushNumber(c->GetWidth());
      call.PushNumber(c->GetHeight());
      break;
    case 12: call.PushNumber(c->GetScreenX()); break;
    case 13: call.PushNumber(c->GetScreenY()); break;
    default: break;
  }
}

void ToggleGroupFamily(ScriptCall& call) {
  switch (call.Index()) {
    case 0: call.Page()->StartToggleButtonGroup(); break;
    case 1: call.Page()->EndToggleButtonGroup(); break;
    default: break;
  }
}

int PageEntry(lua_State* state) {
  return RunScriptNative(state, ScriptUpvaluePage(state, true), ScriptUpvalueIndex(state),
                         PageFamily);
}
int GeometryEntry(lua_State* state) {
  return RunScriptNative(state, ScriptUpvaluePage(state, true), ScriptUpvalueIndex(state),
                         GeometryFamily);
}
int ToggleGroupEntry(lua_State* state) {
  return RunScriptNative(state, ScriptUpvaluePage(state, true), ScriptUpvalueIndex(state),
                         ToggleGroupFamily);
}

struct FamilyFunction {
  const char* name;
  int32_t index;
};

const FamilyFunction kPageFunctions[] = {
    {"SetName", 0},           {"SetCursor", 1},          {"SetCursorComponent", 2},
    {"SetCursorPosition", 4}, {"SetCursorDimension", 5}, {"SetHorizontalSpace", 6},
    {"SetVerticalSpace", 7},  {"GetName", 8},            {"GetHorizontalSpace", 9},
    {"GetVerticalSpace", 10}, {"GetCursor", 11},         {"GetCustomString", 12},
    {"GetCustomInteger", 13}, {"FitComponents", 14},
};

const FamilyFunction kGeometryFunctions[] = {
    {"SetX", 0},         {"SetY", 1},          {"SetWidth", 2},      {"SetHeight", 3},
    {"SetPosition", 4},  {"SetSize", 5},       {"GetX", 6},          {"GetY", 7},
    {"GetWidth", 8},     {"GetHeight", 9},     {"GetPosition", 10},  {"GetSize", 11},
    {"GetScreenX", 12},  {"GetScreenY", 13},
};

const FamilyFunction kToggleGroupFunctions[] = {
    {"StartToggleButtonGroup", 0},
    {"EndToggleButtonGroup", 1},
};

}  // namespace

void RegisterScriptPageFunctions(lua_State* state, ScriptContainer* page) {
  for (const FamilyFunction& f : kPageFunctions)
    RegisterScriptClosure(state, f.name, PageEntry, page, f.index);
  for (const FamilyFunction& f : kGeometryFunctions)
    RegisterScriptClosure(state, f.name, GeometryEntry, page, f.index);
}

void RegisterScriptToggleGroupFunctions(lua_State* state, ScriptContainer* page) {
  for (const FamilyFunction& f : kToggleGroupFunctions)
    RegisterScriptClosure(state, f.name, ToggleGroupEntry, page, f.index);
}
