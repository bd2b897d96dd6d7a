-- Player selection: the list of profiles, add and remove. 320 x 336.

local function Label(name, font, text, x, y, w, h, r, g, b, align)
  SetCursorPosition(x, y)
  CreateSimpleLabel(name, font, text, w, h, POS_CURSOR)
  SetFontBlitStyle(name, FONTBLITSTYLE_COLOR)
  SetFontColor(name, r, g, b)
  SetAlignH(name, align)
  SetAlignV(name, ALIGNV_CENTER)
end

local function Button(name, image, x, y)
  SetCursorPosition(x, y)
  CreateButton(name, image, POS_CURSOR)
  SetButtonSound(name, "SOUND_BUTTON_CLICK")
end

local function Toggle(name, image, x, y)
  SetCursorPosition(x, y)
  CreateToggleButton(name, image, POS_CURSOR)
  SetToggleButtonSound(name, "SOUND_BUTTON_CLICK")
end
SetName("NAMESELECT_DIALOG")
SetSize("NAMESELECT_DIALOG", 320, 336)
SetPosition("NAMESELECT_DIALOG", 160, 72)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_PLAYERS_TITLE"), 16, 14, 288, 24, 226, 184, 80, ALIGNH_CENTER)
SetCursorPosition(40, 50)
CreateCustomComponent("LIST_BACKGROUND", 10, POS_CURSOR)
SetCursorPosition(44, 54)
CreateListBox("USERLIST_LISTBOX", POS_CURSOR)
SetSize("USERLIST_LISTBOX", 232, 172)
SetItemHeight("USERLIST_LISTBOX", 22)
SetItemOffsetX("USERLIST_LISTBOX", 0)
SetItemOffsetY("USERLIST_LISTBOX", 0)

Button("BUTTON_ADD", "IMAGE_BUTTON_ADD", 46, 242)
Button("BUTTON_REMOVE", "IMAGE_BUTTON_REMOVE", 174, 242)
Button("BUTTON_OK", "IMAGE_BUTTON_OK", 110, 288)
