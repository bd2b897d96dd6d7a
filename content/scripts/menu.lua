-- Main menu page, drawn over IMAGE_BACKGROUND_SELECT (640 x 480).
-- The menu scene enables the buttons, fills the two labels and adds the sign
-- buttons and the save-game icons at the positions of the property file.

local function Label(name, font, text, x, y, w, h, align)
  SetCursorPosition(x, y)
  CreateSimpleLabel(name, font, text, w, h, POS_CURSOR)
  SetFontBlitStyle(name, FONTBLITSTYLE_COLOR)
  SetFontColor(name, 244, 238, 220)
  SetWrapStyle(name, WRAPSTYLE_NONE)
  SetAlignH(name, align)
  SetAlignV(name, ALIGNV_CENTER)
end

local function Button(name, image, x, y)
  SetCursorPosition(x, y)
  CreateButton(name, image, POS_CURSOR)
  SetButtonSound(name, "SOUND_BUTTON_CLICK")
end

SetName("MENU_PAGE")
SetSize("MENU_PAGE", 640, 480)
SetPosition("MENU_PAGE", 0, 0)

Label("WELCOME_LABEL_NAME", "FONT_TILVARAN_16", "", 120, 78, 400, 22, ALIGNH_CENTER)
Label("CHANGE_LABEL", "FONT_TILVARAN2_12", "", 150, 100, 196, 24, ALIGNH_RIGHT)
Button("CHANGENAME_BUTTON", "IMAGE_MENU_CHANGENAME", 352, 100)

Button("BUTTON_CLASSIC", "IMAGE_MENU_CLASSIC", 210, 140)
Button("BUTTON_ARCADE", "IMAGE_MENU_ARCADE", 210, 186)
Button("BUTTON_HIGHSCORES", "IMAGE_MENU_HIGHSCORES", 210, 232)
Button("BUTTON_HELP", "IMAGE_MENU_HELP", 210, 278)
Button("BUTTON_SETTINGS", "IMAGE_MENU_SETTINGS", 210, 324)
Button("BUTTON_QUIT", "IMAGE_MENU_QUIT", 210, 370)
