-- Help: five chapters behind five tabs. 512 x 400.

RunScript("SCRIPT_PAGE_HELPERS")

SetName("HELP_DIALOG")
SetSize("HELP_DIALOG", 512, 400)
SetPosition("HELP_DIALOG", 64, 40)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_HELP_TITLE"), 16, 14, 480, 24, 226, 184, 80, ALIGNH_CENTER)
StartToggleButtonGroup()
for i = 1, 5 do
  Toggle("BUTTON_INDEX_" .. i, "IMAGE_TAB_HELP_" .. i, 22 + (i - 1) * 94, 44)
end
EndToggleButtonGroup()
SetToggleButtonOn("BUTTON_INDEX_1", 1)
SetCursorPosition(56, 78)
CreateCustomComponent("LINE_1", 7, POS_CURSOR)

Label("HELP_HEADER", "FONT_TILVARAN_16", GetString("MESSAGE_HELP_INDEX_1_HEADER"), 24, 86, 464, 26, 226, 184, 80, ALIGNH_LEFT)
Label("HELP_TEXT", "FONT_TILVARAN_14", GetString("MESSAGE_HELP_1"), 24, 116, 464, 228, 244, 238, 220, ALIGNH_LEFT)
SetAlignV("HELP_TEXT", ALIGNV_TOP)
Button("BUTTON_OK", "IMAGE_BUTTON_OK", 206, 352)
