-- Level cleared, game over and pause: a message and Continue. 352 x 184.
-- The dialog answers GetCustomString with its message.

RunScript("SCRIPT_PAGE_HELPERS")

SetName("GAMESTATE_DIALOG")
SetSize("GAMESTATE_DIALOG", 352, 184)
SetPosition("GAMESTATE_DIALOG", 144, 148)

Label("TITLE", "FONT_TILVARAN_16", GetString("STRING_DLG_GAMESTATE_TITLE"), 16, 14, 320, 24, 226, 184, 80, ALIGNH_CENTER)
Label("MESSAGE_LABEL", "FONT_TILVARAN_14", GetCustomString("MESSAGE"), 24, 44, 304, 80, 244, 238, 220, ALIGNH_CENTER)
Button("BUTTON_OK", "IMAGE_BUTTON_CONTINUE", 126, 136)
