-- High-score page of the Arcade game: rank, name, score, level, difficulty,
-- date.
HIGHSCORE_PAGE_NAME = "HIGHSCORE_ARCADE_PAGE"
HIGHSCORE_COLUMNS = { {"RANKINGLABEL", 228, 22, ALIGNH_RIGHT, "STRING_DLG_RANK"},
                      {"NAMELABEL", 254, 90, ALIGNH_LEFT, "STRING_DLG_NAME"},
                      {"SCORELABEL", 348, 54, ALIGNH_RIGHT, "STRING_DLG_SCORE"},
                      {"LEVELLABEL", 406, 26, ALIGNH_RIGHT, "STRING_DLG_LEVEL_SHORT"},
                      {"DIFFICULTYLABEL", 436, 64, ALIGNH_CENTER, "STRING_DLG_DIFFICULTY"},
                      {"DATELABEL", 504, 76, ALIGNH_RIGHT, "STRING_DLG_DATE"} }
RunScript("SCRIPT_HIGHSCOREDIALOG_BODY")
