-- New player: name and date of birth, with a way back.
INPUT_DIALOG_CANCEL = true
RunScript("SCRIPT_INPUTDIALOG_BODY")
