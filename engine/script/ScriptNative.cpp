// The native side of the script functions: argument conversion, results,
// the exception-safe entry and closure registration.
#include "engine/script/ScriptNative.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Truncate.h"
#include "engine/gui/Component.h"

std::string ScriptToText(lua_State* state, int index) {
  switch (lua_type(state, index)) {
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(state, index, &length);
      return std::string(text, length);
    }
    case LUA_TNUMBER: {
      // Formatted here rather than by lua_tostring, which would write
      // "12.0" for a float and may raise a Lua error while converting.
      const double value = lua_isinteger(state, index)
                               ? static_cast<double>(lua_tointeger(state, index))
                               : lua_tonumber(state, index);
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.16g", value);
      return buffer;
    }
    default:
      return std::string();
  }
}

double ScriptToNumber(lua_State* state, int index) {
  // Lua 5.4's booleans count as the TRUE and FALSE constants do.
  if (lua_type(state, index) == LUA_TBOOLEAN) return lua_toboolean(state, index) ? 1.0 : 0.0;
  int isNumber = 0;
  const lua_Number value = lua_tonumberx(state, index, &isNumber);
  return isNumber ? static_cast<double>(value) : 0.0;
}

int32_t ScriptToInt(lua_State* state, int index) {
  return TruncateToInt(ScriptToNumber(state, index));
}

ScriptCall::ScriptCall(lua_State* state, ScriptContainer* page, int32_t index)
    : state_(state), page_(page), index_(index), top_(lua_gettop(state)) {}

std::string ScriptCall::NextText() {
  if (next_ > top_) return std::string();
  std::string text = ScriptToText(state_, next_++);
  Charge(static_cast<int64_t>(text.size()) / ScriptContainer::kTextBytesPerStep);
  return text;
}

int32_t ScriptCall::NextInt() {
  if (next_ > top_) return 0;
  return ScriptToInt(state_, next_++);
}

int32_t ScriptCall::NextWidth() { return std::min(NextInt(), kMaxScriptWidth); }

int32_t ScriptCall::NextHeight() { return std::min(NextInt(), kMaxScriptHeight); }

float ScriptCall::NextFloat() {
  if (next_ > top_) return 0.0f;
  return static_cast<float>(ScriptToNumber(state_, next_++));
}

std::string ScriptCall::LastText() {
  if (top_ < 1) return std::string();
  std::string text = ScriptToText(state_, top_);
  Charge(static_cast<int64_t>(text.size()) / ScriptContainer::kTextBytesPerStep);
  return text;
}

bool ScriptCall::Keep(size_t oldBytes, size_t newBytes) {
  if (failed_ || page_->IsOverBudget()) return false;
  if (page_->HoldText(oldBytes, newBytes)) return true;
  failed_ = true;
  return false;
}

bool ScriptCall::AddComponents(int32_t count) {
  if (failed_ || page_->IsOverBudget()) return false;
  if (page_->CountComponents(count)) return true;
  failed_ = true;
  return false;
}

bool ScriptCall::Charge(int64_t steps) {
  if (steps > 0 && !page_->ChargeSteps(steps)) failed_ = true;
  return !page_->IsOverBudget();
}

bool ScriptCall::ChargeArea(int64_t width, int64_t height) {
  const int64_t w = std::clamp<int64_t>(width, 0, kMaxScriptWidth);
  const int64_t h = std::clamp<int64_t>(height, 0, kMaxScriptHeight);
  return Charge(w * h * ScriptContainer::kPixelSteps);
}

Component* ScriptCall::Find(const std::string& name) {
  int64_t looked = 0;
  Component* found = nullptr;
  ComponentIterator it(page_);
  while (found == nullptr && it.HasNext()) {
    Component* c = it.Next();
    ++looked;
    if (c->GetName() == name) found = c;
  }
  return Charge(looked) ? found : nullptr;
}

void ScriptCall::PushNumber(double value) {
  ScriptValue v;
  v.kind = ScriptValue::kNumber;
  v.number = value;
  page_->ScriptResults().push_back(std::move(v));
}

void ScriptCall::PushText(const std::string& text) {
  Charge(static_cast<int64_t>(text.size()) / ScriptContainer::kTextBytesPerStep);
  ScriptValue v;
  v.kind = ScriptValue::kText;
  v.text = text;
  page_->ScriptResults().push_back(std::move(v));
}

void ScriptCall::PushNil() { page_->ScriptResults().push_back(ScriptValue()); }

void ScriptCall::PushYesNo(int32_t yes) {
  if (yes) PushNumber(1.0);
  else PushNil();
}

namespace {

// Runs the implementation inside a C++ frame of its own; true when the call
// failed (an exception was stored, or the implementation asked to fail).
bool InvokeNative(lua_State* state, ScriptContainer* page, int32_t index,
                  ScriptImplementation implementation) {
  try {
    ScriptCall call(state, page, index);
    implementation(call);
    return call.Failed();
  } catch (...) {
    page->SetPendingException(std::current_exception());
    return true;
  }
}

void PushValue(lua_State* state, const ScriptValue& value) {
  switch (value.kind) {
    case ScriptValue::kNumber: {
      const double n = value.number;
      if (std::floor(n) == n && n >= -9.2e18 && n <= 9.2e18) {
        lua_pushinteger(state, static_cast<lua_Integer>(n));
      } else {
        lua_pushnumber(state, static_cast<lua_Number>(n));
      }
      break;
    }
    case ScriptValue::kText:
      lua_pushlstring(state, value.text.data(), value.text.size());
      break;
    default:
      lua_pushnil(state);
      break;
  }
}

}  // namespace

// No object with a destructor lives in this frame while Lua may raise an
// error (lua_error, or a failed allocation in a push): the results live on
// the page.
int RunScriptNative(lua_State* state, ScriptContainer* page, int32_t index,
                    ScriptImplementation implementation) {
  if (page == nullptr) return 0;
  if (!page->ChargeSteps(ScriptContainer::kNativeCallSteps) || !page->CheckTime()) {
    lua_pushstring(state, page->BudgetText());
    return lua_error(state);
  }
  std::vector<ScriptValue>& results = page->ScriptResults();
  const size_t base = results.size();
  if (InvokeNative(state, page, index, implementation)) {
    results.resize(base);
    const char* refusal = page->TakeRefusal();
    const char* message = "script function failed";
    if (!page->HasPendingException() && page->IsOverBudget())
      message = page->BudgetText();
    else if (!page->HasPendingException() && refusal != nullptr)
      message = refusal;
    lua_pushstring(state, message);
    return lua_error(state);
  }
  const size_t count = results.size() - base;
  if (!lua_checkstack(state, static_cast<int>(count))) {
    results.resize(base);
    return 0;
  }
  for (size_t i = base; i < results.size(); ++i) PushValue(state, results[i]);
  results.resize(base);
  return static_cast<int>(count);
}

ScriptContainer* ScriptPageOf(lua_State* state) {
  return *static_cast<ScriptContainer**>(lua_getextraspace(state));
}

void RegisterScriptClosure(lua_State* state, const char* name, lua_CFunction native,
                           ScriptContainer* page, int32_t family) {
  if (family >= 0) {
    lua_pushinteger(state, family);
    lua_pushlightuserdata(state, page);
    lua_pushcclosure(state, native, 2);
  } else {
    lua_pushlightuserdata(state, page);
    lua_pushcclosure(state, native, 1);
  }
  lua_setglobal(state, name);
}

ScriptContainer* ScriptUpvaluePage(lua_State* state, bool hasIndex) {
  return static_cast<ScriptContainer*>(lua_touserdata(state, lua_upvalueindex(hasIndex ? 2 : 1)));
}

int32_t ScriptUpvalueIndex(lua_State* state) {
  return static_cast<int32_t>(lua_tointeger(state, lua_upvalueindex(1)));
}
