// YourSignDialog: the sign dialog of a new player.
#include "game/dialogs/YourSignDialog.h"

YourSignDialog::YourSignDialog(const std::string& westernName, const std::string& chineseName,
                               const std::string& westernImage, const std::string& chineseImage,
                               const std::string& westernFortune,
                               const std::string& chineseFortune, int32_t animate)
    : westernName_(westernName),
      chineseName_(chineseName),
      westernImage_(westernImage),
      chineseImage_(chineseImage),
      westernFortune_(westernFortune),
      chineseFortune_(chineseFortune) {
  RunDialogScript("SCRIPT_YOURSIGN_DIALOG");
  if (animate != 0) {
    Show(0);
  } else {
    ShowNow();
  }
}

YourSignDialog::~YourSignDialog() = default;

std::string YourSignDialog::GetCustomString(std::string key) {
  if (key == "STRING_MESSAGE_EURO") return westernName_;
  if (key == "STRING_MESSAGE_CHINA") return chineseName_;
  if (key == "EUROIMAGE_NAME") return westernImage_;
  if (key == "CHINAIMAGE_NAME") return chineseImage_;
  if (key == "STRING_FORTUNE_EURO") return westernFortune_;
  return chineseFortune_;
}
