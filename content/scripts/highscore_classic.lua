-- High-score page of the Classic game: rank, name, time, difficulty, date.
HIGHSCORE_PAGE_NAME = "HIGHSCORE_CLASSIC_PAGE"
HIGHSCORE_COLUMNS = { {"RANKINGLABEL", 228, 22, ALIGNH_RIGHT, "STRING_DLG_RANK"},
                      {"NAMELABEL", 256, 118, ALIGNH_LEFT, "STRING_DLG_NAME"},
                      {"TIMELABEL", 378, 60, ALIGNH_RIGHT, "STRING_DLG_TIME"},
                      {"DIFFICULTYLABEL", 446, 64, ALIGNH_CENTER, "STRING_DLG_DIFFICULTY"},
                      {"DATELABEL", 514, 62, ALIGNH_RIGHT, "STRING_DLG_DATE"} }
RunScript("SCRIPT_HIGHSCOREDIALOG_BODY")
