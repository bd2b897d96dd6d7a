-- A yes-or-no question (restart and others). 352 x 184.
-- The dialog answers GetCustomString with its message.

RunScript("SCRIPT_PAGE_HELPERS")

SetName("RESTART_DIALOG")
SetSize("RESTART_DIALOG", 352, 184)
SetPosition("RESTART_DIALOG", 144, 148)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_QUESTION_TITLE"), 16, 14, 320, 24, 226, 184, 80, ALIGNH_CENTER)
Label("MESSAGE_LABEL", "FONT_TILVARAN_14", GetCustomString("MESSAGE"), 24, 44, 304, 80, 244, 238, 220, ALIGNH_CENTER)
Button("BUTTON_YES", "IMAGE_BUTTON_YES", 66, 136)
Button("BUTTON_NO", "IMAGE_BUTTON_NO", 186, 136)
