-- Credits: who made the game and the font licences. 432 x 336.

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

SetName("CREDITS_DIALOG")
SetSize("CREDITS_DIALOG", 432, 336)
SetPosition("CREDITS_DIALOG", 104, 72)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_CREDITS_TITLE"), 16, 14, 400, 24, 226, 184, 80, ALIGNH_CENTER)
Label("CREDITS_TEXT", "FONT_TILVARAN2_12", GetString("STRING_DLG_CREDITS_TEXT"), 24, 48, 384, 226, 244, 238, 220, ALIGNH_LEFT)
SetAlignV("CREDITS_TEXT", ALIGNV_TOP)
Button("BUTTON_OK", "IMAGE_BUTTON_OK", 166, 288)
