-- The new-player dialog: name and date of birth. 352 x 288.
-- Enter and BUTTON_CHECK_OK run the check; there is no BUTTON_OK on purpose.
-- The dialog may swap the captions INPUT_CAPTION_DATE1/2 to match the
-- order of the date fields. The page that runs it sets INPUT_DIALOG_CANCEL
-- first: true adds BUTTON_CANCEL beside BUTTON_CHECK_OK.

RunScript("SCRIPT_PAGE_HELPERS")

SetName("INPUT_DIALOG")
SetSize("INPUT_DIALOG", 352, 288)
SetPosition("INPUT_DIALOG", 144, 88)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_NEWPLAYER_TITLE"), 16, 14, 320, 24, 226, 184, 80, ALIGNH_CENTER)

Label("CAPTION_NAME", "FONT_TILVARAN2_12", GetString("STRING_DLG_YOUR_NAME"), 76, 48, 200, 18, 216, 200, 160, ALIGNH_LEFT)
SetCursorPosition(76, 68)
CreateCustomComponent("NAME_FIELD", 11, POS_CURSOR)
SetCursorPosition(82, 72)
CreateInputLabel("INPUT_LABEL1", "FONT_TILVARAN_14", 188, 20, POS_CURSOR)
SetFontBlitStyle("INPUT_LABEL1", FONTBLITSTYLE_COLOR)
SetFontColor("INPUT_LABEL1", 32, 24, 16)
SetFilter("INPUT_LABEL1", GetString("STRING_DLG_NAME_FILTER"))
SetMaxLength("INPUT_LABEL1", 12)

Label("CAPTION_BIRTHDATE", "FONT_TILVARAN2_12", GetString("STRING_DLG_BIRTHDATE"), 76, 104, 200, 18, 216, 200, 160, ALIGNH_LEFT)
local fields = { {"INPUT_LABELDATE1", "INPUT_CAPTION_DATE1", "STRING_DLG_DATE_FIRST", 76, 2},
                 {"INPUT_LABELDATE2", "INPUT_CAPTION_DATE2", "STRING_DLG_DATE_SECOND", 146, 2},
                 {"INPUT_LABELDATE3", "INPUT_CAPTION_DATE3", "STRING_DLG_YEAR", 216, 4} }
for i = 1, 3 do
  local f = fields[i]
  SetCursorPosition(f[4], 124)
  CreateImage("DATE_FIELD_" .. i, "IMAGE_FIELD_SMALL", POS_CURSOR)
  SetCursorPosition(f[4] + 6, 128)
  CreateInputLabel(f[1], "FONT_TILVARAN_14", 52, 20, POS_CURSOR)
  SetFontBlitStyle(f[1], FONTBLITSTYLE_COLOR)
  SetFontColor(f[1], 32, 24, 16)
  SetFilter(f[1], GetString("STRING_DLG_DIGITS"))
  SetMaxLength(f[1], f[5])
  Label(f[2], "FONT_TILVARAN2_12", GetString(f[3]), f[4], 152, 64, 16, 190, 176, 140, ALIGNH_CENTER)
end
Label("HINT", "FONT_TILVARAN2_12", GetString("STRING_DLG_NEWPLAYER_HINT"), 24, 176, 304, 40, 244, 238, 220, ALIGNH_CENTER)
SetHasFocus("INPUT_LABEL1", 1)

if INPUT_DIALOG_CANCEL then
  Button("BUTTON_CHECK_OK", "IMAGE_BUTTON_CHECK_OK", 66, 236)
  Button("BUTTON_CANCEL", "IMAGE_BUTTON_CANCEL", 186, 236)
else
  Button("BUTTON_CHECK_OK", "IMAGE_BUTTON_CHECK_OK", 126, 236)
end
