// The component functions of the widget families, and the registration of
// every component function.
#include "engine/script/ScriptNative.h"

void RegisterScriptComponentFunctions(lua_State* state, ScriptContainer* page) {
  RegisterScriptPageFunctions(state, page);
  RegisterScriptToggleGroupFunctions(state, page);
}
