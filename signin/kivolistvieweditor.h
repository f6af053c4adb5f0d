#pragma once
// A line edit with a drop-down list. The user types, or opens the list with the drop button or
// (when asked for) a press in the edit, and picks a row with the mouse or with Up, Down and
// Enter; the row's text then fills the edit. The list is a table view in a frameless,
// shadowed tool-tip window under the edit, optionally narrowed to the rows that contain the
// typed text. Hooks convert the chosen text or intercept a click; dynamic properties
// ("text_empty", "edit_state" on the edit, "disabled" on the editor) drive the style sheets.
//
// Model contract (top-level rows only): Qt::UserRole at column 0 is a row's text;
// Qt::DisplayRole at the filter column is the text a choice puts into the edit while the list
// is filtered; Qt::UserRole + 1 at the filter column is the text the filter matches, and at
// column 0 a QVariantMap given by itemData(). The model belongs to the caller.

#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class KivoListViewFilterProxyModel;
class KivoToolButton;
class QAbstractItemModel;
class QLineEdit;
class QTableView;

class KivoListViewEditor : public QWidget
{
    Q_OBJECT

public:
    // Popup flag bits: filter the list by the typed text and open it while typing; open the
    // list on a press in the edit (the drop button then stays visible without rows).
    enum PopupFlag { FilterWhileTyping = 2, OpenOnPress = 4 };

    // Without an icon name there is neither a drop button nor a clear button.
    explicit KivoListViewEditor(const QString &iconName = QString(), QWidget *parent = nullptr,
                                bool withClearButton = false);
    ~KivoListViewEditor() override;

    void setModel(QAbstractItemModel *model);
    // true creates the filter (present from construction) when it is missing; false removes it.
    void setFilterEnabled(bool enabled);
    void setFilterColumn(int column);
    void setRowHeight(int height);
    // 0 or less: ten rows.
    void setMaxPopupHeight(int height);
    // 0 or less: as wide as the edit; otherwise the list is centred under the edit.
    void setPopupWidth(int width);
    void setPopupFlags(int flags);
    void setClearOnSelect(bool clear);
    void setButtonAlwaysVisible(bool visible);
    void setExpandedIconName(const QString &iconName);
    // Only top and bottom are used: they are added to the height of the rows.
    void setPopupMargins(int left, int top, int right, int bottom);
    // Margins of the button row inside the edit.
    void setPopupContentsMargins(int left, int top, int right, int bottom);
    void setItemTextConverter(std::function<QString(QString)> converter);
    // Returning true for a clicked index keeps the click from choosing the row.
    void setItemClickInterceptor(std::function<bool(QModelIndex)> interceptor);
    using QWidget::setFixedSize;
    // Fixes the edit's size (re-placing an open list), then the editor's.
    void setFixedSize(int width, int height);

    // Opens the list under the edit; a valid index is scrolled to the top.
    void showPopup(const QModelIndex &index = QModelIndex());
    // Makes the source row current and puts its text into the edit.
    void setCurrentIndex(int row);
    // The first source row whose text equals the edit's text (or the given text); -1 for none.
    int currentIndex() const;
    int findText(const QString &text) const;
    QVariantMap itemData(int row) const;
    QString text() const;

    QLineEdit *lineEdit() const;
    KivoToolButton *defaultButton() const;
    QTableView *tableView() const;
    QWidget *popupWidget() const;

    // "edit_state": "1" focused, else "2" with text and "0" empty; the clear button's action
    // shows only while focused with text.
    void updateEditState(bool focused);

signals:
    // The edit's text changed to a non-empty text.
    void editTextChanged(QString text);
    void editTextFinished(QString text);
    // A row was chosen: the clicked index of the list's model, or for Enter the source row's
    // index in column 0.
    void itemSelect(QModelIndex index);
    void focusChanged(bool focus);
    void listViewHoverStateChanged(bool hover);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextChanged(const QString &text);
    void onEditingFinished();
    void onItemClicked(const QModelIndex &index);
    void onDropButtonClicked();
    void updateDropButton();
    bool chooseByKey();
    void moveCurrent(bool up);
    int listRowCount() const;
    QAbstractItemModel *listModel() const;
    // The text choosing that row of the list puts into the edit (converted); a click reads the
    // clicked cell, Enter the row's first column.
    QString choiceText(const QModelIndex &index, bool clicked) const;
    void hidePopup();
    void setEditProperty(const char *name, const QVariant &value);

    int m_popupBottomMargin = 0;
    int m_popupTopMargin = 0;
    int m_filterColumn = 0;
    int m_rowHeight = 20;
    int m_maxPopupHeight = 0;
    int m_popupWidth = 0;
    int m_popupGap = 4;
    int m_popupFlags = 3;
    int m_shadowMargin = 0;
    bool m_clearOnSelect = false;
    bool m_buttonAlwaysVisible = false;
    QLineEdit *m_lineEdit = nullptr;
    QWidget *m_popup = nullptr;
    QTableView *m_tableView = nullptr;
    std::function<bool(QModelIndex)> m_itemClickInterceptor;
    QString m_expandedIconName;
    QString m_iconName;
    std::function<QString(QString)> m_itemTextConverter;
    QPointer<QAbstractItemModel> m_sourceModel;
    KivoListViewFilterProxyModel *m_filterProxy = nullptr;
    KivoToolButton *m_dropButton = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
};
