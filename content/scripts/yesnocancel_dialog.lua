-- Leave the game: Yes saves and leaves, No leaves, Cancel goes on. 400 x 184.
-- The dialog answers GetCustomString with its message.

RunScript("SCRIPT_PAGE_HELPERS")

SetName("YESNOCANCEL_DIALOG")
SetSize("YESNOCANCEL_DIALOG", 400, 184)
SetPosition("YESNOCANCEL_DIALOG", 120, 148)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_QUESTION_TITLE"), 16, 14, 368, 24, 226, 184, 80, ALIGNH_CENTER)
Label("MESSAGE_LABEL", "FONT_TILVARAN_14", GetCustomString("MESSAGE"), 24, 44, 352, 80, 244, 238, 220, ALIGNH_CENTER)
Button("BUTTON_YES", "IMAGE_BUTTON_YES", 30, 136)
Button("BUTTON_NO", "IMAGE_BUTTON_NO", 150, 136)
Button("BUTTON_CANCEL", "IMAGE_BUTTON_CANCEL", 270, 136)
