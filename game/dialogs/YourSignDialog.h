// YourSignDialog: shows a new player's western and Chinese signs with their
// pictures and fortunes; closed with "BUTTON_OK".
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/Dialog.h"

class YourSignDialog : public Dialog {
 public:
  // The images are resource names ("IMAGE" + the sign's image entry).
  YourSignDialog(const std::string& westernName, const std::string& chineseName,
                 const std::string& westernImage, const std::string& chineseImage,
                 const std::string& westernFortune, const std::string& chineseFortune,
                 int32_t animate);
  ~YourSignDialog() override;
  // "STRING_MESSAGE_EURO", "STRING_MESSAGE_CHINA", "EUROIMAGE_NAME",
  // "CHINAIMAGE_NAME", "STRING_FORTUNE_EURO"; any other key the Chinese
  // fortune.
  std::string GetCustomString(std::string key) override;

 private:
  std::string westernName_;
  std::string chineseName_;
  std::string westernImage_;
  std::string chineseImage_;
  std::string westernFortune_;
  std::string chineseFortune_;
};
