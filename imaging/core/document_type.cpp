#include "document_type.h"

#include "db_engine.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDocTypes, "orvo.doctypes")

namespace orvo {

namespace {

// The extension with its dot, from the last dot of the name's last path component.
QString upperExtension(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < slash)
        return {};
    return fileName.mid(dot).toUpper();
}

// 1-based position of the first occurrence, 0 when absent; the lists are compared as stored.
qsizetype position(const QString& list, const QString& ext) {
    return list.indexOf(ext) + 1;
}

} // namespace

DocumentType GetDocumentType(const QString& fileName, const DocumentTypeLists& lists) {
    const QString ext = upperExtension(fileName);
    if (ext.size() < 4)
        return DocumentType::Unknown;

    // Each later hit overrides an earlier one.
    DocumentType type = DocumentType::Unknown;
    if (position(lists.graphics, ext) > 0)
        type = DocumentType::Graphics;
    const qsizetype ole = position(lists.ole, ext);
    if (ole == 2)
        type = DocumentType::Word;
    else if (ole == 7)
        type = DocumentType::Excel;
    else if (ole > 7)
        type = DocumentType::Ole;
    if (position(lists.multimedia, ext) > 0)
        type = DocumentType::Multimedia;
    if (position(lists.internet, ext) > 0)
        type = DocumentType::Internet;
    if (position(lists.text, ext) > 0)
        type = DocumentType::Text;
    // The report list is fixed: it is not kept in CONTROL.
    if (position(QStringLiteral(" .RPT "), ext) > 0)
        type = DocumentType::CrystalReport;
    return type;
}

std::optional<DocumentTypeLists> readDocumentTypeLists(const DbEngine& db) {
    QSqlQuery q = db.query();
    if (!q.exec(QStringLiteral("SELECT TYPE_GRAPHICS, TYPE_OLE, TYPE_MM, TYPE_INTERNET, TYPE_TEXT FROM %1 "
                               "ORDER BY CTRL_KEY")
                    .arg(db.table("control")))) {
        qCWarning(lcDocTypes).noquote() << "cannot read the document type lists:" << q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) {
        qCWarning(lcDocTypes) << "the CONTROL row is missing; no document type lists";
        return std::nullopt;
    }
    return DocumentTypeLists{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString()};
}

} // namespace orvo
