-- New player: name and date of birth.
INPUT_DIALOG_CANCEL = false
RunScript("SCRIPT_INPUTDIALOG_BODY")
