#pragma once

#include "document_type.h"

namespace orvo::cdvwr {

// The viewer has no database to read the extension lists from: it carries lists of its own, which
// name every extension the main program files as a picture, so that each picture the publisher
// turned into a JPEG file is recognised as one.
const DocumentTypeLists& viewerTypeLists();

// The document type of a file for the viewer: report files have no viewer here and are Unknown.
DocumentType viewerDocumentType(const QString& fileName);

} // namespace orvo::cdvwr
