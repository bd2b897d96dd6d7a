-- High-score page of the Arcade game: rank, name, score, level, difficulty,
-- date.
HIGHSCORE_PAGE_NAME = "HIGHSCORE_ARCADE_PAGE"
HIGHSCORE_COLUMNS = { {"RANKINGLABEL", 228, 22, ALIGNH_RIGHT, "STRING_DLG_RANK"},
                      {"NAMELABEL", 256, 98, ALIGNH_LEFT, "STRING_DLG_NAME"},
                      {"SCORELABEL", 356, 58, ALIGNH_RIGHT, "STRING_DLG_SCORE"},
                      {"LEVELLABEL", 418, 28, ALIGNH_RIGHT, "STRING_DLG_LEVEL_SHORT"},
                      {"DIFFICULTYLABEL", 450, 64, ALIGNH_CENTER, "STRING_DLG_DIFFICULTY"},
                      {"DATELABEL", 516, 60, ALIGNH_RIGHT, "STRING_DLG_DATE"} }
RunScript("SCRIPT_HIGHSCOREDIALOG_BODY")
