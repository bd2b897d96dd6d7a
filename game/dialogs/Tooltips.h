// Tooltips of the game's screens and dialogs: a tooltip manager styled from
// the properties, and giving a named control a tooltip text.
#pragma once

#include <string>

class Component;
class TooltipManager;

// A new manager (no references yet) owning a tooltip in "FONT_TILVARAN2_12"
// with the colours "COLOR_TOOLTIP_BG", "COLOR_TOOLTIP_BORDER",
// "COLOR_TOOLTIP_FONT" (integers 0xRRGGBB) and the alpha "INT_TOOLTIP_ALPHA".
// The caller adds it as the last child of the screen or dialog it serves.
TooltipManager* CreateTooltip();
// The first descendant of root with that name gets the text and becomes a
// region of the manager; false (and nothing changes) when there is none.
bool SetTooltip(Component* root, const std::string& controlName, const std::string& text,
                TooltipManager* manager);
// Places the manager's tooltip box at the offset of the Point property from
// the mouse, so that it stands clear of the controls beside the one it
// explains (a row of buttons wants it above, a column beside).
void SetTooltipOffset(TooltipManager* manager, const std::string& pointKey);
