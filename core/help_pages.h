#pragma once

#include <QString>

namespace orvo {

// Writes the help page "orvo_hlp.htm" into the data root with the given text, laid out for the
// active language, and returns its path. Throws std::runtime_error when it cannot be written.
QString writeHelpPage(const QString& dataRoot, const QString& text, bool rightToLeft);

// The contents page of the help of the first or the second language.
QString helpContentsFile(bool secondLanguage);

// The help page that explains the window of the given class (its name without namespace), with
// the place in it where the window is described, in the first or the second language; an empty
// text for a window that has no page of its own.
QString helpPageForWindow(const QString& windowClass, bool secondLanguage);

// The directory of the help pages of the first or the second language.
QString helpDirectory(bool secondLanguage);

// Copies the pictures that the generated pages show (help.gif, smallsir.gif) into the data root
// when they are missing.
void installPagePictures(const QString& dataRoot);

} // namespace orvo
