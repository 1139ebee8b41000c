#include <pavisade/tables/ColumnCellDelegate_p.h>

#include <pavisade/tables/TableViewExtension.h>

#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

#include <QtCore/QMetaProperty>

namespace Pavisade {

ColumnCellDelegate::ColumnCellDelegate(const XXXNSTableColumnField &def, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_def(def)
{
}

qsizetype ColumnCellDelegate::tooLongLength(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::EditRole);
    if (value.typeId() != QMetaType::QString)
        return 0;
    const qsizetype length = value.toString().size();
    return length > kLongestInPlaceText ? length : 0;
}

QWidget *ColumnCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (const qsizetype length = tooLongLength(index)) {
        // The cell keeps its text; the user learns why nothing opened, where they tried.
        QToolTip::showText(parent->mapToGlobal(option.rect.bottomLeft()), tooLongToEditText(length), parent);
        return nullptr;
    }
    m_editors.removeAll(nullptr);
    if (!m_def.isComboBox()) {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        holdWholeText(qobject_cast<QLineEdit *>(editor));
        m_editors.append(editor);
        return editor;
    }
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    holdWholeText(combo->lineEdit());
    combo->setFrame(false);
    for (const QVariant &item : m_def.items())
        combo->addItem(item.toString(), item);
    m_editors.append(combo);
    return combo;
}

void ColumnCellDelegate::commitOpenEditors()
{
    const QList<QPointer<QWidget>> editors = m_editors;
    for (const QPointer<QWidget> &editor : editors) {
        // A closed editor is hidden until it is deleted.
        if (!editor || editor->isHidden())
            continue;
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
    }
}

bool ColumnCellDelegate::holdsRefusedEdit() const
{
    for (const QPointer<QWidget> &editor : m_editors) {
        if (editor && !editor->isHidden() && editRefused(editor))
            return true;
    }
    return false;
}

namespace {

constexpr char kEditRefused[] = "pavisadeEditRefused";

} // namespace

bool ColumnCellDelegate::editRefused(const QWidget *editor)
{
    return editor && editor->property(kEditRefused).toBool();
}

void ColumnCellDelegate::setEditRefused(QWidget *editor, bool refused)
{
    if (editor)
        editor->setProperty(kEditRefused, refused ? QVariant(true) : QVariant());
}

void ColumnCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setEditText(text);
}

void ColumnCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    // What the editor holds, read as the base delegate reads it (its user property),
    // so that the model's answer is known.
    QVariant value;
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        value = combo->currentText();
    } else {
        const QByteArray name = editor->metaObject()->userProperty().name();
        if (name.isEmpty()) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        value = editor->property(name.constData());
    }
    setEditRefused(editor, !model->setData(index, value, Qt::EditRole));
}

bool ColumnCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Stored now, not on the next turn of the event loop, and the key stops here.
            auto *line = qobject_cast<QLineEdit *>(editor);
            if (!line || line->hasAcceptableInput()) {
                emit commitData(editor);
                emit closeEditor(editor, SubmitModelCache);
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool ColumnCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && (index.flags() & Qt::ItemIsEditable)) {
        if (const qsizetype length = tooLongLength(index)) {
            QToolTip::showText(event->globalPos(), tooLongToEditText(length), view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ColumnCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_def.isText())
        return;
    const auto mode = m_def.linkBreakMode();
    // Only a wrapping cell wraps, whatever its view does, and only when it is tall enough
    // for a second line: a cell of one line wrapped would show only the text before its
    // first break ("4,…" of a long list). Every other cell keeps to one line and is
    // elided (or clipped) at its edge.
    const bool wraps = (mode == XXXNSTableColumnField::kLineBreakByWordWrapping ||
                        mode == XXXNSTableColumnField::kLineBreakByCharWrapping) &&
                       option->rect.height() >= 2 * option->fontMetrics.lineSpacing();
    option->features.setFlag(QStyleOptionViewItem::WrapText, wraps);
    switch (mode) {
    case XXXNSTableColumnField::kLineBreakByClipping:
        option->textElideMode = Qt::ElideNone;
        break;
    case XXXNSTableColumnField::kLineBreakByTruncatingHead:
        option->textElideMode = Qt::ElideLeft;
        break;
    case XXXNSTableColumnField::kLineBreakByTruncatingMiddle:
        option->textElideMode = Qt::ElideMiddle;
        break;
    default:
        option->textElideMode = Qt::ElideRight;
        break;
    }
}

} // namespace Pavisade
