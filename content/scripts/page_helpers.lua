-- The small helpers every page script shares: a label, a button and a toggle
-- button at a place of the page, with the page's usual style and sound. A
-- page runs this first (RunScript("SCRIPT_PAGE_HELPERS")).

function Label(name, font, text, x, y, w, h, r, g, b, align)
  SetCursorPosition(x, y)
  CreateSimpleLabel(name, font, text, w, h, POS_CURSOR)
  SetFontBlitStyle(name, FONTBLITSTYLE_COLOR)
  SetFontColor(name, r, g, b)
  SetAlignH(name, align)
  SetAlignV(name, ALIGNV_CENTER)
end

function Button(name, image, x, y)
  SetCursorPosition(x, y)
  CreateButton(name, image, POS_CURSOR)
  SetButtonSound(name, "SOUND_BUTTON_CLICK")
end

function Toggle(name, image, x, y)
  SetCursorPosition(x, y)
  CreateToggleButton(name, image, POS_CURSOR)
  SetToggleButtonSound(name, "SOUND_BUTTON_CLICK")
end
