#pragma once

#include "mailbox.h"

#include <QAbstractTableModel>

namespace orvo {

// Rows of ROUTING shown in a grid: the inbox, the outbox or a thread's flow. The title of the
// column the rows are sorted by is bold.
class MailboxModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Field { From, To, Date, Subject };
    struct Column {
        Field field;
        QString title;
    };
    explicit MailboxModel(QVector<Column> columns, QObject* parent = nullptr);

    void setRows(QVector<RoutingRow> rows);
    const RoutingRow* rowAt(int row) const;
    // The column shown bold; -1 for none.
    void setSortColumn(int column);
    int sortColumn() const { return m_sortColumn; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The translation gives the columns their titles.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QVector<Column> m_columns;
    QVector<RoutingRow> m_rows;
    int m_sortColumn = -1;
};

} // namespace orvo
