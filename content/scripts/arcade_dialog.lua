-- Start dialog of the Arcade game: layout, tile set and difficulty.
START_DIALOG_NAME = "ARCADE_DIALOG"
START_DIALOG_TITLE = "STRING_DLG_ARCADE_TITLE"
RunScript("SCRIPT_STARTDIALOG_BODY")
