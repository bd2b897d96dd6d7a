// The script functions that create a page's components.
#include "engine/script/ScriptNative.h"

void RegisterScriptCreationFunctions(lua_State*, ScriptContainer*) {}
