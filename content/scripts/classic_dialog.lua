-- Start dialog of the Classic game: layout, tile set and difficulty.
START_DIALOG_NAME = "CLASSIC_DIALOG"
START_DIALOG_TITLE = "STRING_DLG_CLASSIC_TITLE"
RunScript("SCRIPT_STARTDIALOG_BODY")
