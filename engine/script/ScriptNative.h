// The native side of the script functions: reading a call's arguments by the
// page interface's conversion rules, collecting its results, and the entry
// through which every function runs so that C++ exceptions and Lua errors
// never cross each other's frames.
//
// Conversion rules (those of the interface's first Lua, kept on 5.4):
// - text: a string as it is; a number as "%.16g" (12.0 gives "12"); any
//   other value (or a missing argument) as "".
// - int: the number (a numeric string converts) truncated toward zero, true
//   as 1, 0 for anything else; float: the same number as a single-precision
//   float; sizes (widths, heights) at most those of a page.
// - results: whole numbers are pushed as Lua integers (so scripts
//   concatenate "12", not "12.0"); a yes/no answer is 1 or nil.
#pragma once

#include <cstdint>
#include <string>

#include "engine/script/ScriptContainer.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// The largest sizes a script can give a component: a whole page.
constexpr int32_t kMaxScriptWidth = 640;
constexpr int32_t kMaxScriptHeight = 480;

// Text of the value at a stack index, by the rules above.
std::string ScriptToText(lua_State* state, int index);
double ScriptToNumber(lua_State* state, int index);
int32_t ScriptToInt(lua_State* state, int index);

// One call of a script function. Arguments are read from the first onward;
// each read moves past one argument.
class ScriptCall {
 public:
  ScriptCall(lua_State* state, ScriptContainer* page, int32_t index);

  lua_State* State() const { return state_; }
  ScriptContainer* Page() const { return page_; }
  int32_t Index() const { return index_; }
  // Arguments not read yet.
  int Remaining() const { return top_ >= next_ ? top_ - next_ + 1 : 0; }
  int Count() const { return top_; }
  std::string NextText();
  int32_t NextInt();
  // A width or height: an int of at most the page's width (kMaxScriptWidth)
  // or height (kMaxScriptHeight); a larger size would show nothing more.
  int32_t NextWidth();
  int32_t NextHeight();
  float NextFloat();
  // The last argument given, as text ("" when there is none).
  std::string LastText();
  // A text a component keeps (a name, a label's text, a sound's name) is
  // to take the place of one of oldBytes: the page's memory cap is charged
  // the difference. False, failing the call as "not enough memory" and
  // keeping nothing, when it does not fit (or once the call has failed).
  bool Keep(size_t oldBytes, size_t newBytes);
  // Counts components the call is about to make on the page; false, failing
  // the call, past the page's bound (or once the call has failed).
  bool AddComponents(int32_t count);

  // Charges steps for work in proportion to the call's input (the rates of
  // ScriptContainer); false once the run's budget is spent, and the call
  // then ends as a run past its budget does, so the work is not done.
  bool Charge(int64_t steps);
  // The pixels of a width x height component as the page can show them
  // (each side within a page), charged; false once the budget is spent.
  bool ChargeArea(int64_t width, int64_t height);
  // FindComponentByName on the page, charged by the components looked at.
  Component* Find(const std::string& name);

  void PushNumber(double value);
  void PushText(const std::string& text);
  void PushNil();
  void PushYesNo(int32_t yes);
  // Ends the call with a Lua error in the calling script (no C++ exception).
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }

 private:
  lua_State* state_;
  ScriptContainer* page_;
  int32_t index_;
  int next_ = 1;
  int top_;
  bool failed_ = false;
};

using ScriptImplementation = void (*)(ScriptCall& call);

// Runs implementation for a call on page with the family index, then pushes
// its results and returns their count. A C++ exception is stored on the page
// and, like Fail, turns into a Lua error raised after every C++ frame of the
// call has ended. A null page answers nothing.
int RunScriptNative(lua_State* state, ScriptContainer* page, int32_t index,
                    ScriptImplementation implementation);

// The page of a state (set when the state is created).
ScriptContainer* ScriptPageOf(lua_State* state);

// Registration of the function sets into a state (run in protected mode).
void RegisterScriptCreationFunctions(lua_State* state, ScriptContainer* page);
void RegisterScriptComponentFunctions(lua_State* state, ScriptContainer* page);
// Parts of the component functions: the page and geometry families, and the
// toggle-group family.
void RegisterScriptPageFunctions(lua_State* state, ScriptContainer* page);
void RegisterScriptToggleGroupFunctions(lua_State* state, ScriptContainer* page);

// Registers name as a closure of native with the given upvalues: the page
// alone (family < 0), or the family index and then the page.
void RegisterScriptClosure(lua_State* state, const char* name, lua_CFunction native,
                           ScriptContainer* page, int32_t family);
// The page (and index) upvalues of the running closure.
ScriptContainer* ScriptUpvaluePage(lua_State* state, bool hasIndex);
int32_t ScriptUpvalueIndex(lua_State* state);
