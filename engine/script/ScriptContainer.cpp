// ScriptContainer: the page's Lua state, script runs, the host's global
// functions and constants, and the toggle-group state.
#include "engine/script/ScriptContainer.h"

#include <typeinfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptNative.h"
#include "platform/DiskPath.h"
#include "platform/MessageText.h"
#include "platform/RegularFile.h"
#include "platform/Timer.h"

namespace {

struct ScriptConstant {
  const char* name;
  int32_t value;
};

// Registered after the global functions, in this order.
const ScriptConstant kConstants[] = {
    {"POS_ABSOLUTE", 0},
    {"POS_CURSOR", 1},
    {"POS_RIGHT_TOP", 2},
    {"POS_RIGHT_CENTER", 3},
    {"POS_RIGHT_BOTTOM", 4},
    {"POS_LEFT_TOP", 5},
    {"POS_LEFT_CENTER", 6},
    {"POS_LEFT_BOTTOM", 7},
    {"POS_BELOW_LEFT", 8},
    {"POS_BELOW_CENTER", 9},
    {"POS_BELOW_RIGHT", 10},
    {"POS_ABOVE_LEFT", 11},
    {"POS_ABOVE_CENTER", 12},
    {"POS_ABOVE_RIGHT", 13},
    {"ALIGNV_TOP", 0},
    {"ALIGNV_CENTER", 1},
    {"ALIGNV_BOTTOM", 2},
    {"ALIGNH_LEFT", 0},
    {"ALIGNH_CENTER", 1},
    {"ALIGNH_RIGHT", 2},
    {"WRAPSTYLE_NONE", 0},
    {"WRAPSTYLE_TRUNCATE", 1},
    {"WRAPSTYLE_WORDWRAP", 2},
    {"FONTBLITSTYLE_BITMAP", 0},
    {"FONTBLITSTYLE_COLOR", 1},
    {"IMAGESTRIP_DIRECTION_VERT", 0},
    {"IMAGESTRIP_DIRECTION_HOR", 1},
    {"IMAGESTRIP_DIRECTION_CONTINUOUS", 2},
    {"ANIMATIONDIRECTION_STATIC", 0},
    {"ANIMATIONDIRECTION_UP", 1},
    {"ANIMATIONDIRECTION_DOWN", 2},
    {"ANIMATIONSTYLE_LOOP", 0},
    {"ANIMATIONSTYLE_SWITCH", 1},
    {"SLIDER_DIRECTION_LEFT_RIGHT", 0},
    {"SLIDER_DIRECTION_RIGHT_LEFT", 1},
    {"SLIDER_DIRECTION_TOP_BOTTOM", 2},
    {"SLIDER_DIRECTION_BOTTOM_TOP", 3},
};

void SetConstant(lua_State* state, const char* name, int32_t value) {
  lua_pushinteger(state, value);
  lua_setglobal(state, name);
}

// PrintStringList: does nothing.
int PrintStringList(lua_State*) { return 0; }

// GetString(id): the String property of that id; the id is the last
// argument given.
void GetStringImpl(ScriptCall& call) {
  const std::string id = call.LastText();
  PropertyManager* properties = call.Page()->GetScriptProperties();
  if (properties == nullptr) throw GameTextException(0, "ID not found: %s\n", id);
  call.PushText(properties->GetString(id));
}
int GetStringEntry(lua_State* state) {
  return RunScriptNative(state, ScriptPageOf(state), 0, GetStringImpl);
}

// RunScript(name): the Script resource of that name, in this state. A
// stored exception, or nesting past the limit, ends the calling script too.
void RunScriptImpl(ScriptCall& call) {
  ScriptContainer* page = call.Page();
  if (page->GetRunDepth() >= ScriptContainer::kMaxRunDepth) {
    call.Fail();
    return;
  }
  page->RunScriptResource(call.LastText());
  if (page->HasPendingException()) call.Fail();
}
int RunScriptEntry(lua_State* state) {
  return RunScriptNative(state, ScriptPageOf(state), 0, RunScriptImpl);
}

// RunScriptFile(path): the file's source, in this state. Only a string
// path runs anything (a missing path must never read standard input).
void RunScriptFileImpl(ScriptCall& call) {
  ScriptContainer* page = call.Page();
  if (page->GetRunDepth() >= ScriptContainer::kMaxRunDepth) {
    call.Fail();
    return;
  }
  const int top = call.Count();
  if (top < 1 || lua_type(call.State(), top) != LUA_TSTRING) return;
  page->RunChunk(nullptr, 0, call.LastText(), true);
  if (page->HasPendingException()) call.Fail();
}
int RunScriptFileEntry(lua_State* state) {
  return RunScriptNative(state, ScriptPageOf(state), 0, RunScriptFileImpl);
}

// The whole interface, registered in protected mode (argument 1: the page).
int RegisterAll(lua_State* state) {
  ScriptContainer* page = static_cast<ScriptContainer*>(lua_touserdata(state, 1));
  lua_settop(state, 0);
  lua_pushcfunction(state, PrintStringList);
  lua_setglobal(state, "PrintStringList");
  SetConstant(state, "FALSE", 0);
  SetConstant(state, "TRUE", 1);
  lua_pushcfunction(state, GetStringEntry);
  lua_setglobal(state, "GetString");
  lua_pushcfunction(state, RunScriptEntry);
  lua_setglobal(state, "RunScript");
  lua_pushcfunction(state, RunScriptFileEntry);
  lua_setglobal(state, "RunScriptFile");
  for (const ScriptConstant& constant : kConstants) SetConstant(state, constant.name, constant.value);
  RegisterScriptCreationFunctions(state, page);
  RegisterScriptComponentFunctions(state, page);
  return 0;
}

// What a protected run gets: Lua source in memory with its chunk name, or
// the reason its file could not be read.
struct ChunkSource {
  const char* data;
  size_t size;
  const char* name;
  const char* failure;
  std::string* text;  // a file's text, released once it is compiled
};

// Loads (as text only) and runs one chunk; errors propagate to the
// protected call around it.
int RunProtected(lua_State* state) {
  const ChunkSource* source = static_cast<const ChunkSource*>(lua_touserdata(state, 1));
  lua_settop(state, 0);
  if (source->failure != nullptr) {
    lua_pushstring(state, source->failure);
    return lua_error(state);
  }
  const int status = luaL_loadbufferx(state, source->data, source->size, source->name, "t");
  // Not needed once compiled: an included file's text is not kept through
  // the scripts it includes in turn.
  if (source->text != nullptr) std::string().swap(*source->text);
  if (status != LUA_OK) return lua_error(state);
  lua_call(state, 0, 0);
  return 0;
}

void ReportScriptError(lua_State* state) {
  const char* message = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : nullptr;
  // Lua's message may quote the script (a token, a long string), in part.
  std::string text = "Script error: ";
  text += message ? platform::QuoteInput(message) : "(no message)";
  text += "\n";
  GetLogger()->Log(text);
}

// Called every kHookInterval instructions: charges them to the run and ends
// the run once its budget of steps or of time is spent (again at every later
// call, should the script go on).
void CountHook(lua_State* state, lua_Debug*) {
  ScriptContainer* page = ScriptPageOf(state);
  if (page == nullptr) return;
  if (page->ChargeSteps(ScriptContainer::kHookInterval) && page->CheckTime()) return;
  // The hook runs in the script's own frame: level 0 is where it stopped.
  luaL_where(state, 0);
  lua_pushstring(state, page->BudgetText());
  lua_concat(state, 2);
  lua_error(state);
}

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Panic(lua_State* state) {
  const char* message = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : nullptr;
  std::fprintf(stderr, "Script state panic: %s\n", message ? message : "(no message)");
  return 0;
}

}  // namespace

// The state's allocator: Lua's own, refusing whatever would take the state
// past its cap (Lua then raises its memory error in the script). What a run
// allocates is charged to its budget (a single instruction may copy a long
// string); the count hook ends the run once the budget is spent.
void* ScriptContainer::Allocate(void* userData, void* block, size_t oldSize, size_t newSize) {
  ScriptContainer& page = *static_cast<ScriptContainer*>(userData);
  size_t& inUse = page.memoryInUse_;
  // Without a block, oldSize tells the kind of object, not a size.
  const size_t held = block != nullptr ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    inUse -= held;
    return nullptr;
  }
  if (newSize > held && newSize - held > kMemoryCap - inUse) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown == nullptr) return nullptr;
  inUse = inUse - held + newSize;
  if (newSize > held) page.stepsLeft_ -= static_cast<int64_t>((newSize - held) / kAllocatedBytesPerStep);
  return grown;
}

ScriptContainer::ScriptContainer() = default;

bool ScriptContainer::GetAppearance(Appearance&) const { return typeid(*this) == typeid(ScriptContainer); }

ScriptContainer::~ScriptContainer() {
  if (state_ != nullptr) lua_close(state_);
  state_ = nullptr;
  if (openGroup_ != nullptr) openGroup_->Release();
  openGroup_ = nullptr;
}

void ScriptContainer::RegisterScriptApi(int32_t stackSize) {
  if (state_ != nullptr) return;
  lua_State* state = lua_newstate(Allocate, this);
  if (state == nullptr) throw GameTextException(0, "ERROR: Could not create the script state.\n");
  lua_atpanic(state, Panic);
  *static_cast<ScriptContainer**>(lua_getextraspace(state)) = this;
  lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookInterval);
  if (stackSize > 0) lua_checkstack(state, stackSize < 8000 ? stackSize : 8000);
  lua_pushcfunction(state, RegisterAll);
  lua_pushlightuserdata(state, this);
  if (lua_pcall(state, 1, 0, 0) != LUA_OK) {
    lua_close(state);
    throw GameTextException(0, "ERROR: Could not create the script state.\n");
  }
  state_ = state;
}

void ScriptContainer::RunChunk(const char* data, size_t size, const std::string& name,
                               bool isFile) {
  if (state_ == nullptr) return;
  std::string chunkName;
  std::string text;
  std::string failure;
  if (isFile) {
    // Content names may use either separator and any letter case. Only a
    // regular file of bounded size is read (a FIFO or a device in its place
    // would stall the page), and it is read whole before Lua sees it.
    std::string fileName;
    if (!platform::ResolveDiskPath(name, fileName)) fileName = name;
    chunkName = "@" + fileName;
    std::string why;
    const platform::FileRead read =
        platform::ReadRegularFile(fileName, kMaxScriptFileBytes, &text, &why);
    if (read == platform::FileRead::Read) {
      // As Lua's own file loader does: a UTF-8 byte-order mark and a first
      // line that starts with '#' are skipped (its line end is kept, so the
      // lines keep their numbers).
      size_t skip = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
      if (skip < text.size() && text[skip] == '#') {
        const size_t end = text.find('\n', skip);
        skip = end == std::string::npos ? text.size() : end;
      }
      data = text.data() + skip;
      size = text.size() - skip;
    } else {
      failure = "cannot read " + name + ": " +
                (read == platform::FileRead::TooLarge ? std::string("larger than 16 MiB")
                                                      : platform::FileReadText(read, why));
    }
  } else {
    chunkName = "=" + name;
  }
  ChunkSource source{data, size, chunkName.c_str(), failure.empty() ? nullptr : failure.c_str(),
                     isFile ? &text : nullptr};
  // The budget covers a whole run with the scripts it includes.
  if (runDepth_ == 0) {
    stepsLeft_ = kStepBudget;
    outOfTime_ = false;
    runNanoseconds_ = 0;
    runStartCpu_ = platform::ThreadCpuNanoseconds();
    nextCpuCheck_ = SteadyNanoseconds() + static_cast<int64_t>(kTimeBudgetNanoseconds);
  }
  ++runDepth_;
  lua_pushcfunction(state_, RunProtected);
  lua_pushlightuserdata(state_, &source);
  const int status = lua_pcall(state_, 1, 0, 0);
  --runDepth_;
  if (runDepth_ == 0) runNanoseconds_ = platform::ThreadCpuNanoseconds() - runStartCpu_;
  if (status != LUA_OK) {
    if (!pending_) ReportScriptError(state_);
    lua_pop(state_, 1);
    if (runDepth_ == 0) {
      // A run stopped at the memory cap leaves its garbage behind (the page
      // keeps its state for as long as it lives), and results a failed push
      // did not hand over.
      lua_gc(state_, LUA_GCCOLLECT);
      results_.clear();
    }
  }
}

bool ScriptContainer::ChargeSteps(int64_t steps) {
  stepsLeft_ -= steps;
  return stepsLeft_ > 0;
}

bool ScriptContainer::CheckTime() {
  if (outOfTime_) return false;
  const int64_t now = SteadyNanoseconds();
  if (now < nextCpuCheck_) return true;
  runNanoseconds_ = platform::ThreadCpuNanoseconds() - runStartCpu_;
  if (runNanoseconds_ >= kTimeBudgetNanoseconds) {
    outOfTime_ = true;
    return false;
  }
  // The thread's time grows no faster than the clock: nothing to ask
  // before the rest of the budget has passed on it.
  nextCpuCheck_ = now + static_cast<int64_t>(kTimeBudgetNanoseconds - runNanoseconds_);
  return true;
}

const char* ScriptContainer::BudgetText() const {
  return outOfTime_ ? "the script ran past its time budget"
                    : "the script ran past its instruction budget";
}

bool ScriptContainer::HoldText(size_t oldBytes, size_t newBytes) {
  // A text the game set in between was not charged: never give back more
  // than was taken.
  const size_t given = std::min(oldBytes, textHeld_);
  if (newBytes > given && newBytes - given > kMemoryCap - memoryInUse_) {
    refusal_ = "not enough memory";
    return false;
  }
  memoryInUse_ = memoryInUse_ - given + newBytes;
  textHeld_ = textHeld_ - given + newBytes;
  return true;
}

bool ScriptContainer::CountComponents(int32_t count) {
  if (count > kMaxComponents - componentsMade_) {
    refusal_ = "the page has too many components";
    return false;
  }
  componentsMade_ += count;
  return true;
}

const char* ScriptContainer::TakeRefusal() {
  const char* refusal = refusal_;
  refusal_ = nullptr;
  return refusal;
}

void ScriptContainer::RunScriptResource(const std::string& name) {
  ScriptText* script = GetScript(name);
  if (script == nullptr) return;
  // Held for the run: the script may outlive a reload of the resources.
  script->AddRef();
  try {
    RunChunk(reinterpret_cast<const char*>(script->GetData()), script->GetSize(), name, false);
  } catch (...) {
    script->Release();
    throw;
  }
  script->Release();
}

void ScriptContainer::RethrowPending() {
  if (!pending_) return;
  std::exception_ptr error = pending_;
  pending_ = nullptr;
  std::rethrow_exception(error);
}

void ScriptContainer::ExecuteScriptFile(std::string path, int32_t, int32_t stackSize) {
  RegisterScriptApi(stackSize);
  RunChunk(nullptr, 0, path, true);
  RethrowPending();
}

void ScriptContainer::ExecuteScript(std::string name, int32_t, int32_t stackSize) {
  RegisterScriptApi(stackSize);
  RunScriptResource(name);
  RethrowPending();
}

Container* ScriptContainer::CreateCustomComponent(int32_t, int32_t) { return nullptr; }

std::string ScriptContainer::GetCustomString(std::string) { return std::string(); }

int32_t ScriptContainer::GetCustomInteger(std::string) { return 0; }

PropertyManager* ScriptContainer::GetScriptProperties() {
  Application* application = GetApplication();
  return application != nullptr ? application->GetProperties() : nullptr;
}

void ScriptContainer::StartToggleButtonGroup() {
  if (openGroup_ != nullptr) return;
  openGroup_ = new DynamicArray<ToggleButton*>(10, 0);
  openGroup_->AddRef();
}

void ScriptContainer::EndToggleButtonGroup() {
  if (openGroup_ == nullptr) return;
  DynamicArray<ToggleButton*>* group = openGroup_;
  openGroup_ = nullptr;
  group->Release();
}
