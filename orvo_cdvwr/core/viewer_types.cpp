/*
 * Supplies the viewer's own extension lists, a fixed picture list joined with the typelists
 * constants, and classifies a file name against them, turning the report type into Unknown.
 */
#include "viewer_types.h"

#include "schema.h"

namespace orvo::cdvwr {

const DocumentTypeLists& viewerTypeLists() {
    // Built once, on the first call; the picture list holds upper-case extensions, each with a
    // space before and after it.
    static const DocumentTypeLists lists{
        QStringLiteral(
            " .BMP .CLP .CUT .DCX .DIB .EPS .ICO .IFF .IMG .ICA .JPG .MAC .MSP .PBM .PCD .PCX .PCT .PNG "
            ".PNM .PPM .PSD .RAS .RLE .SGI .TGA .TIF .WMF .WPG .XBM .XWD .GIF .TIFF .JPEG .WEBP "),
        QString::fromLatin1(typelists::kOle), QString::fromLatin1(typelists::kMultimedia),
        QString::fromLatin1(typelists::kInternet), QString::fromLatin1(typelists::kText)};
    return lists;
}

DocumentType viewerDocumentType(const QString& fileName) {
    const DocumentType type = GetDocumentType(fileName, viewerTypeLists());
    return type == DocumentType::CrystalReport ? DocumentType::Unknown : type;
}

} // namespace orvo::cdvwr
