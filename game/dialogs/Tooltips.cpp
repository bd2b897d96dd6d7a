// Tooltips: the game's tooltip style and named tooltip regions.
#include "game/dialogs/Tooltips.h"

#include <algorithm>

#include "engine/gui/Container.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/views/ViewSupport.h"

TooltipManager* CreateTooltip() {
  PropertyManager& properties = GetViewProperties();
  auto* tooltip = new Tooltip(GetFont("FONT_TILVARAN2_12"));
  tooltip->SetBackgroundColor(static_cast<uint32_t>(properties.GetInteger("COLOR_TOOLTIP_BG")));
  tooltip->SetBorderColor(static_cast<uint32_t>(properties.GetInteger("COLOR_TOOLTIP_BORDER")));
  tooltip->SetFontColor(static_cast<uint32_t>(properties.GetInteger("COLOR_TOOLTIP_FONT")));
  const int32_t alpha = std::clamp(properties.GetInteger("INT_TOOLTIP_ALPHA"), 0, 255);
  tooltip->SetAlpha(static_cast<uint8_t>(alpha));
  return new TooltipManager(tooltip);
}

bool SetTooltip(Component* root, const std::string& controlName, const std::string& text,
                TooltipManager* manager) {
  auto* control = dynamic_cast<Container*>(FindComponentByName(root, controlName));
  if (control == nullptr) return false;
  control->SetTooltipText(text);
  if (manager != nullptr) manager->AddRegion(control);
  return true;
}

void SetTooltipOffset(TooltipManager* manager, const std::string& pointKey) {
  auto* tooltip = manager != nullptr ? dynamic_cast<Tooltip*>(manager->GetTooltip()) : nullptr;
  if (tooltip == nullptr) return;
  const Point& offset = GetViewProperties().GetPoint(pointKey);
  tooltip->SetMouseOffset(offset.x, offset.y);
}
