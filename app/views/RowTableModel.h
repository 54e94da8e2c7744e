#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace kestrana {

// A read-only table of the window's rows under fixed column titles, with the number columns'
// cells and titles flush right. Subclasses hold the rows and say what each cell shows.
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    RowTableModel(QStringList titles, QList<int> numberColumns, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    virtual int count() const = 0;
    // The text of a cell of a row that exists.
    virtual QString display(int row, int column) const = 0;
    // Any other role of such a cell.
    virtual QVariant extra(int row, int column, int role) const;

private:
    QVariant alignment(int column) const;

    QStringList titles_;
    QList<int> numberColumns_;
};

} // namespace kestrana
