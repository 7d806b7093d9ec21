/*
 * Shows one field of a DataSetModel's current row in a label and elides the text when it is
 * painted. SetDataSource replaces the model connections and refreshes. After that, any reset,
 * data, layout or current-row change re-reads the text through Refresh, which finds the column by
 * field name and reads the current row. paintEvent draws the elided text only when it differs from
 * the full text.
 */
#include "ui/mainwindow/dbtext.h"

#include "ui/models/datasetmodel.h"

#include <QPainter>
#include <QStyle>

namespace tev {

TDBText::TDBText(QWidget *parent)
    : QLabel(parent)
{}

void TDBText::SetDataSource(DataSetModel *source)
{
    // The old connections are dropped first, so a label moved to another source no longer
    // refreshes from the old one.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, &TDBText::Refresh)
                      << connect(source, &QAbstractItemModel::dataChanged, this, &TDBText::Refresh)
                      << connect(source, &QAbstractItemModel::layoutChanged, this,
                                 &TDBText::Refresh)
                      << connect(source, &DataSetModel::currentRowChanged, this, &TDBText::Refresh);
    }
    Refresh();
}

void TDBText::SetDataField(const QString &field)
{
    m_field = field;
    Refresh();
}

void TDBText::Refresh()
{
    QString text;
    if (m_source) {
        const int column = m_source->fieldColumn(m_field);
        const int row = m_source->currentRow();
        // A negative column (an unknown field) or a negative row (no current record) leaves the
        // text empty.
        if (column >= 0 && row >= 0)
            text = m_source->data(m_source->index(row, column)).toString();
    }
    setText(text);
}

QString TDBText::DisplayText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TDBText::paintEvent(QPaintEvent *event)
{
    const QString shown = DisplayText();
    // When nothing is cut, QLabel paints as usual. text() keeps the full value in either case.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

} // namespace tev
