#pragma once

#include <QString>

namespace orvo {

// The numbered texts of "ORVO_MSG.INI" in the active language. A number missing from the user's
// catalog (or the whole catalog) comes from the shipped one; "ERR:" and the number when neither
// holds it.
QString GetResString(int number);

// A text shown in one language that was made of a catalog message, given in the other: the
// message may be the whole text (its %1, %2 places filled), or stand in it between blanks,
// figures or names, as "5 page(s) checked." or "Database: ORVO". The longest message of the other
// language found gives way to the same number's text in `secondLanguage`'s; a text that holds none
// is returned as it is.
QString retranslateCatalogText(const QString& text, bool secondLanguage);

// The program's own numbered texts (the resource catalog); empty for a number it does not hold.
QString resourceString(int number);

// Which section GetResString reads: the first language until the second one is switched on.
// Switching it on also turns the application's layout right to left when `mirror` is set.
void setSecondLanguageActive(bool active, bool mirror = true);
bool secondLanguageActive();

// Copies the shipped catalog into the configuration directory when it is not there yet; an
// existing (possibly edited) catalog is never overwritten.
void installMessageCatalog();

} // namespace orvo
