-- High-score page of the Classic game: rank, name, time, difficulty, date.
HIGHSCORE_PAGE_NAME = "HIGHSCORE_CLASSIC_PAGE"
HIGHSCORE_COLUMNS = { {"RANKINGLABEL", 228, 22, ALIGNH_RIGHT, "STRING_DLG_RANK"},
                      {"NAMELABEL", 254, 110, ALIGNH_LEFT, "STRING_DLG_NAME"},
                      {"TIMELABEL", 368, 60, ALIGNH_RIGHT, "STRING_DLG_TIME"},
                      {"DIFFICULTYLABEL", 432, 64, ALIGNH_CENTER, "STRING_DLG_DIFFICULTY"},
                      {"DATELABEL", 500, 76, ALIGNH_RIGHT, "STRING_DLG_DATE"} }
RunScript("SCRIPT_HIGHSCOREDIALOG_BODY")
