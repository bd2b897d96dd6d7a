-- Settings dialog: volumes, full screen, visual effects, credits. 352 x 304.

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

SetName("SETTINGS_DIALOG")
SetSize("SETTINGS_DIALOG", 352, 304)
SetPosition("SETTINGS_DIALOG", 144, 88)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_SETTINGS_TITLE"), 16, 14, 320, 24, 226, 184, 80, ALIGNH_CENTER)

Label("CAPTION_SOUND", "FONT_TILVARAN2_12", GetString("STRING_DLG_SOUND"), 24, 56, 300, 18, 216, 200, 160, ALIGNH_LEFT)
SetCursorPosition(76, 76)
CreateCustomComponent("SOUND_TRACK", 0, POS_CURSOR)
SetCursorPosition(76, 76)
CreateSlider("SLIDER_SOUND", "IMAGE_SLIDER_KNOB", 200, 20, SLIDER_DIRECTION_LEFT_RIGHT, POS_CURSOR)

Label("CAPTION_MUSIC", "FONT_TILVARAN2_12", GetString("STRING_DLG_MUSIC"), 24, 106, 300, 18, 216, 200, 160, ALIGNH_LEFT)
SetCursorPosition(76, 126)
CreateCustomComponent("MUSIC_TRACK", 0, POS_CURSOR)
SetCursorPosition(76, 126)
CreateSlider("SLIDER_MUSIC", "IMAGE_SLIDER_KNOB", 200, 20, SLIDER_DIRECTION_LEFT_RIGHT, POS_CURSOR)

SetCursorPosition(76, 162)
CreateCustomComponent("LINE_1", 6, POS_CURSOR)

Toggle("CHECKBOX_FULLSCREEN", "IMAGE_TOGGLE_CHECKBOX", 76, 176)
Label("CAPTION_FULLSCREEN", "FONT_TILVARAN_14", GetString("STRING_DLG_FULLSCREEN"), 106, 176, 200, 22, 244, 238, 220, ALIGNH_LEFT)
Toggle("CHECKBOX_FX", "IMAGE_TOGGLE_CHECKBOX", 76, 206)
Label("CAPTION_FX", "FONT_TILVARAN_14", GetString("STRING_DLG_EFFECTS"), 106, 206, 200, 22, 244, 238, 220, ALIGNH_LEFT)

Button("BUTTON_CREDITS", "IMAGE_BUTTON_CREDITS", 60, 252)
Button("BUTTON_OK", "IMAGE_BUTTON_OK", 192, 252)
