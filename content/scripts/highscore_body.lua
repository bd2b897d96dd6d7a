-- A high-score page of either game (one of the two pages of the high-score
-- window). 592 x 400. The page that runs it sets HIGHSCORE_PAGE_NAME (the
-- page name) and HIGHSCORE_COLUMNS (the table's columns: label name, x,
-- width, alignment and the String property of the header) first.

RunScript("SCRIPT_PAGE_HELPERS")

SetName(HIGHSCORE_PAGE_NAME)
SetSize(HIGHSCORE_PAGE_NAME, 592, 400)
SetPosition(HIGHSCORE_PAGE_NAME, 24, 40)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_HIGHSCORE_TITLE"), 16, 14, 560, 24, 226, 184, 80, ALIGNH_CENTER)

StartToggleButtonGroup()
Toggle("BUTTON_HIGHSCORE_CLASSIC", "IMAGE_TAB_CLASSIC", 182, 44)
Toggle("BUTTON_HIGHSCORE_ARCADE", "IMAGE_TAB_ARCADE", 300, 44)
EndToggleButtonGroup()

-- layout preview with its frame, the layout's name and the arrows
SetCursorPosition(24, 92)
CreateCustomComponent("LAYOUT_PREVIEW_BACKGROUND", 3, POS_CURSOR)
SetCursorPosition(24, 92)
CreateCustomComponent("LAYOUT_PREVIEW", 4, POS_CURSOR)
SetSize("LAYOUT_PREVIEW", 180, 130)
SetCursorPosition(20, 88)
CreateCustomComponent("PREVIEW_FRAME", 1, POS_CURSOR)
Button("BUTTON_PREV_LAYOUT", "IMAGE_BUTTON_ARROW_LEFT", 20, 236)
Label("LAYOUTNAMELABEL", "FONT_TILVARAN_14", "", 46, 236, 136, 24, 244, 238, 220, ALIGNH_CENTER)
Button("BUTTON_NEXT_LAYOUT", "IMAGE_BUTTON_ARROW_RIGHT", 184, 236)
SetCursorPosition(218, 92)
CreateCustomComponent("LINE_V", 8, POS_CURSOR)

-- the table: a header and six rows of each column
local cols = HIGHSCORE_COLUMNS
for c = 1, #cols do
  local col = cols[c]
  Label("HEADER_" .. col[1], "FONT_TILVARAN2_12", GetString(col[5]), col[2], 92, col[3], 20, 226, 184, 80, col[4])
  SetWrapStyle("HEADER_" .. col[1], WRAPSTYLE_TRUNCATE)
  for row = 0, 5 do
    local name = col[1] .. row
    Label(name, "FONT_TILVARAN2_12", "", col[2], 118 + row * 26, col[3], 22, 244, 238, 220, col[4])
    SetWrapStyle(name, WRAPSTYLE_TRUNCATE)
  end
end

Button("BUTTON_CLEAR", "IMAGE_BUTTON_CLEAR", 166, 352)
Button("BUTTON_OK", "IMAGE_BUTTON_OK", 326, 352)
