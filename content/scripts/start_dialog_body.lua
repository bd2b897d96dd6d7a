-- The start dialog of either game: layout, tile set and difficulty.
-- 432 x 368 (frame exact: corners 16, edges 8). The page that runs it sets
-- START_DIALOG_NAME (the page name) and START_DIALOG_TITLE (the String
-- property of the title) first.

RunScript("SCRIPT_PAGE_HELPERS")

SetName(START_DIALOG_NAME)
SetSize(START_DIALOG_NAME, 432, 368)
SetPosition(START_DIALOG_NAME, 104, 47)

Label("TITLE", "FONT_TILVARAN_16", GetString(START_DIALOG_TITLE), 16, 14, 400, 24, 226, 184, 80, ALIGNH_CENTER)

-- layout preview: background, preview, frame (baked in this order)
SetCursorPosition(24, 56)
CreateCustomComponent("LAYOUT_PREVIEW_BACKGROUND", 3, POS_CURSOR)
SetCursorPosition(24, 56)
CreateCustomComponent("LAYOUT_PREVIEW", 4, POS_CURSOR)
SetSize("LAYOUT_PREVIEW", 180, 130)
SetCursorPosition(20, 52)
CreateCustomComponent("PREVIEW_FRAME", 1, POS_CURSOR)

Label("CAPTION_LAYOUT", "FONT_TILVARAN2_12", GetString("STRING_DLG_LAYOUT"), 224, 64, 184, 18, 216, 200, 160, ALIGNH_CENTER)
Button("BUTTON_PREV_LAYOUT", "IMAGE_BUTTON_ARROW_LEFT", 224, 96)
Label("LAYOUTNAMELABEL", "FONT_TILVARAN_14", "", 250, 96, 132, 24, 244, 238, 220, ALIGNH_CENTER)
Button("BUTTON_NEXT_LAYOUT", "IMAGE_BUTTON_ARROW_RIGHT", 384, 96)
SetCursorPosition(216, 140)
CreateCustomComponent("LINE_1", 6, POS_CURSOR)

-- tile set: a row of faces in a frame
SetCursorPosition(24, 206)
CreateCustomComponent("TILESET_PREVIEW", 5, POS_CURSOR)
SetSize("TILESET_PREVIEW", 262, 56)
SetCursorPosition(17, 199)
CreateCustomComponent("TILESET_FRAME", 2, POS_CURSOR)
Label("CAPTION_TILESET", "FONT_TILVARAN2_12", GetString("STRING_DLG_TILESET"), 300, 204, 108, 18, 216, 200, 160, ALIGNH_CENTER)
Button("BUTTON_PREV_TILESET", "IMAGE_BUTTON_ARROW_LEFT", 318, 230)
Button("BUTTON_NEXT_TILESET", "IMAGE_BUTTON_ARROW_RIGHT", 366, 230)

-- difficulty
Label("CAPTION_DIFFICULTY", "FONT_TILVARAN2_12", GetString("STRING_DLG_DIFFICULTY"), 24, 282, 100, 26, 216, 200, 160, ALIGNH_LEFT)
StartToggleButtonGroup()
Toggle("TOGGLE_EASY", "IMAGE_TOGGLE_EASY", 120, 282)
Toggle("TOGGLE_NORMAL", "IMAGE_TOGGLE_NORMAL", 214, 282)
Toggle("TOGGLE_HARD", "IMAGE_TOGGLE_HARD", 308, 282)
EndToggleButtonGroup()

Button("BUTTON_START", "IMAGE_BUTTON_START", 106, 322)
Button("BUTTON_CANCEL", "IMAGE_BUTTON_CANCEL", 226, 322)
