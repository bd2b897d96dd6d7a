// ScriptContainer: the page whose contents a Lua script builds. Each page owns
// one Lua 5.4 state, created by its first script run and closed with the
// page; the state holds the script interface (the global functions and
// constants of the host, the creation functions and the component functions),
// every function of which acts on the page that owns the state.
//
// Page scripts are Lua 5.4 source, loaded as text only (precompiled chunks
// are refused), with no standard library opened: scripts have the core
// language and the page's interface. A script that does not compile or stops
// with a Lua error, or runs past its budget of instructions or memory, ends
// there (the error text goes to the log); the components it created stay on
// the page. A C++ exception raised inside a script function (for example the
// property store's "ID not found" from GetString) ends the script and is
// rethrown, as it was raised, from the ExecuteScript or ExecuteScriptFile
// call that ran it; the state stays usable.
#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"
#include "engine/gui/InputContainer.h"

struct lua_State;
class PropertyManager;
class ToggleButton;

// One value a script function answers with (pushed once the native code is
// done, so that no Lua error ever unwinds through C++ frames).
struct ScriptValue {
  enum Kind : int32_t { kNil, kNumber, kText } kind = kNil;
  double number = 0.0;
  std::string text;
};

class ScriptContainer : public InputContainer {
 public:
  // How deep RunScript may nest within one run; a deeper call raises a Lua
  // error in the script that made it.
  static const int32_t kMaxRunDepth = 16;
  // What one run (a script with the scripts it includes) may spend: Lua
  // instructions, counted in steps of kHookInterval, with every call of a
  // page function costing kNativeCallSteps and the work a function does in
  // proportion to what it is given costing in proportion too: a step for
  // every kTextBytesPerStep bytes of text it takes or gives back and every
  // component it looks at to find one by name, kLayoutStepsPerByte for
  // every byte of a label's text that it lays out, and kPixelSteps for every
  // pixel (within a page) of a component it creates or sizes, which is
  // drawn again every frame; and a step for every kAllocatedBytesPerStep
  // bytes the state allocates. A run past its budget ends as a Lua error
  // does. The shipped pages use far less (docs/DEVELOPING.md).
  static constexpr int64_t kStepBudget = 100000000;
  static constexpr int32_t kHookInterval = 100;
  // Some single instructions cost far more than others (a lookup among
  // table keys that hash alike walks all of them, comparing two long
  // strings reads both), so a run may also take no more than this much of
  // the processor's time, counting the page functions it calls; the clock
  // is looked at with every kHookInterval instructions and every page
  // function called. A run past it ends as a run past its budget does.
  static constexpr uint64_t kTimeBudgetNanoseconds = 2000000000;
  static constexpr int64_t kNativeCallSteps = 2000;
  static constexpr int64_t kTextBytesPerStep = 16;
  static constexpr int64_t kLayoutStepsPerByte = 8;
  static constexpr int64_t kPixelSteps = 4;
  static constexpr size_t kAllocatedBytesPerStep = 16;
  // The most memory a page's state may hold; an allocation past it fails
  // as Lua's "not enough memory" error.
  static constexpr size_t kMemoryCap = 64u << 20;
  // The texts the page's components keep from the script functions (names,
  // label texts, sound names) count against that cap too, for as long as
  // the page lives; a text past it ends the run as "not enough memory".
  //
  // The most components the script functions make on one page; each is
  // updated and drawn every frame, however small. One more ends the run
  // ("the page has too many components").
  static constexpr int32_t kMaxComponents = 1000;
  // The largest script file that ExecuteScriptFile and RunScriptFile read;
  // only regular files are read, a larger file or any other kind of file
  // ends the run as a Lua error does.
  static constexpr uint64_t kMaxScriptFileBytes = 16u << 20;

  ScriptContainer();
  // Closes the state (when there is one).
  ~ScriptContainer() override;
  // A page draws nothing itself.
  bool GetAppearance(Appearance& out) const override;

  // Runs a file's Lua source on this page (the second argument is not used;
  // a stack size of 0 keeps Lua's default).
  virtual void ExecuteScriptFile(std::string path, int32_t unused, int32_t stackSize);
  // Runs the Script resource of that name on this page; a name that is not
  // a Script resource runs nothing.
  virtual void ExecuteScript(std::string name, int32_t unused, int32_t stackSize);
  // The factory behind the script's CreateCustomComponent: the component of
  // that kind (the script names and places it), or null. Default: null.
  virtual Container* CreateCustomComponent(int32_t kind, int32_t placement);
  // Answers the script's GetCustomString and GetCustomInteger. Defaults: ""
  // and 0.
  virtual std::string GetCustomString(std::string key);
  virtual int32_t GetCustomInteger(std::string key);

  // Where GetString looks texts up: the application's property store.
  virtual PropertyManager* GetScriptProperties();

  lua_State* GetLuaState() const { return state_; }
  // The group that CreateToggleButton puts new toggle buttons into, or null.
  DynamicArray<ToggleButton*>* GetOpenToggleGroup() const { return openGroup_; }
  // StartToggleButtonGroup / EndToggleButtonGroup. While open, the page
  // holds one reference on the group, so a group that no button joins is
  // still freed.
  void StartToggleButtonGroup();
  void EndToggleButtonGroup();

  // The native side of the script functions (engine/script only).
  std::vector<ScriptValue>& ScriptResults() { return results_; }
  void SetPendingException(std::exception_ptr error) { pending_ = error; }
  bool HasPendingException() const { return static_cast<bool>(pending_); }
  int32_t GetRunDepth() const { return runDepth_; }
  // Charges steps to the current run; false once its budget is spent.
  bool ChargeSteps(int64_t steps);
  // False once the current run has spent its time (the processor time its
  // thread took since the run began, at most kTimeBudgetNanoseconds).
  bool CheckTime();
  bool IsOverBudget() const { return stepsLeft_ <= 0 || outOfTime_; }
  // Why a run over its budget ends: its instructions or its time.
  const char* BudgetText() const;
  // The last (or current) run's account: the steps it was charged, the
  // processor time it had spent when the clock was last read, and whether
  // its time ran out.
  int64_t GetRunSteps() const { return kStepBudget - stepsLeft_; }
  uint64_t GetRunNanoseconds() const { return runNanoseconds_; }
  bool RanOutOfTime() const { return outOfTime_; }
  // The bytes the state holds now, with the texts its components keep.
  size_t GetScriptMemory() const { return memoryInUse_; }
  // A kept text of newBytes takes the place of one of oldBytes; false (with
  // the run's error set), changing nothing, when it does not fit the cap.
  bool HoldText(size_t oldBytes, size_t newBytes);
  // Counts components about to be made; false (with the run's error set)
  // past kMaxComponents.
  bool CountComponents(int32_t count);
  // The error that ended the last page function short of its budget, once
  // (null when none).
  const char* TakeRefusal();
  // Runs Lua source (or, when isFile, the file of that name) in the state,
  // in protected mode. A Lua error ends the run (its message goes to the
  // log); a stored C++ exception stays pending for the caller.
  void RunChunk(const char* data, size_t size, const std::string& name, bool isFile);
  // Runs the Script resource of that name, if there is one.
  void RunScriptResource(const std::string& name);

 private:
  // Creates the state and registers the interface, once.
  void RegisterScriptApi(int32_t stackSize);
  // Throws the exception stored by a script function, if any.
  void RethrowPending();
  // The state's allocator (userData: the page).
  static void* Allocate(void* userData, void* block, size_t oldSize, size_t newSize);

  lua_State* state_ = nullptr;
  DynamicArray<ToggleButton*>* openGroup_ = nullptr;
  std::vector<ScriptValue> results_;
  std::exception_ptr pending_;
  int32_t runDepth_ = 0;
  int64_t stepsLeft_ = kStepBudget;
  // The run's start on the thread's processor clock, the monotonic time
  // before which its time cannot have run out (the processor clock, a
  // system call, is read only then), and the time spent at the last read.
  uint64_t runStartCpu_ = 0;
  int64_t nextCpuCheck_ = std::numeric_limits<int64_t>::max();
  uint64_t runNanoseconds_ = 0;
  bool outOfTime_ = false;
  size_t memoryInUse_ = 0;
  size_t textHeld_ = 0;  // the kept texts' share of memoryInUse_
  int32_t componentsMade_ = 0;
  const char* refusal_ = nullptr;
};
