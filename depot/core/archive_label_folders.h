#pragma once

#include "label_folder.h"

namespace orvo {

class DbEngine;
class RightsMap;

// The folders a barcode label may send a document to, for the logged-on user: the folders of his
// tree, each marked with whether the import would offer it (his archive tree). Read once per
// import; the result is plain data that the import's worker threads share. When the folders
// cannot be read, no label finds a folder and every labelled document goes to the chosen one.
LabelFolders archiveLabelFolders(DbEngine& db, const RightsMap& rights);

} // namespace orvo
