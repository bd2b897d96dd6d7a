-- Your signs: the western and the Chinese sign of the new player. 432 x 320.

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
SetName("YOURSIGN_DIALOG")
SetSize("YOURSIGN_DIALOG", 432, 320)
SetPosition("YOURSIGN_DIALOG", 104, 80)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_YOURSIGN_TITLE"), 16, 14, 400, 24, 226, 184, 80, ALIGNH_CENTER)
SetCursorPosition(62, 48)
CreateImage("EURO_SIGN_IMAGE", GetCustomString("EUROIMAGE_NAME"), POS_CURSOR)
SetCursorPosition(274, 48)
CreateImage("CHINA_SIGN_IMAGE", GetCustomString("CHINAIMAGE_NAME"), POS_CURSOR)
Label("EURO_SIGN_NAME", "FONT_TILVARAN_16", GetCustomString("STRING_MESSAGE_EURO"), 24, 148, 180, 24, 226, 184, 80, ALIGNH_CENTER)
Label("CHINA_SIGN_NAME", "FONT_TILVARAN_16", GetCustomString("STRING_MESSAGE_CHINA"), 228, 148, 180, 24, 226, 184, 80, ALIGNH_CENTER)
Label("EURO_FORTUNE", "FONT_TILVARAN2_12", GetCustomString("STRING_FORTUNE_EURO"), 24, 176, 180, 80, 244, 238, 220, ALIGNH_CENTER)
Label("CHINA_FORTUNE", "FONT_TILVARAN2_12", GetCustomString("STRING_FORTUNE_CHINA"), 228, 176, 180, 80, 244, 238, 220, ALIGNH_CENTER)
SetAlignV("EURO_FORTUNE", ALIGNV_TOP)
SetAlignV("CHINA_FORTUNE", ALIGNV_TOP)
SetCursorPosition(215, 56)
CreateCustomComponent("LINE_V", 8, POS_CURSOR)
Button("BUTTON_OK", "IMAGE_BUTTON_OK", 166, 272)
