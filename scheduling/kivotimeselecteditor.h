/*
 * Declares a composite widget: a line edit and a button, plus a popup widget with two table views,
 * each fed by its own model. The owner supplies both models and can plug in callbacks for item
 * clicks, item text and the button. Text and list changes are reported through signals. The inner
 * widgets are also handed out as raw pointers, so code outside the class can act on them directly.
 */
#pragma once
// An "HH:mm" field with a popup of two lists side by side: hours on the left, minutes on the
// right. Rows whose user-role text is empty are disabled and cannot be chosen.

#include <QModelIndex>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <functional>

class KivoToolButton;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QTableView;

class KivoTimeSelectEditor : public QWidget
{
    Q_OBJECT
public:
    // Single bits, combined with | into the plain int that setPopupFlags() takes.
    enum PopupFlag { OpenWhileTyping = 2, OpenOnMousePress = 4 };

    KivoTimeSelectEditor(const QString &iconName, QWidget *parent);

    void setModels(QAbstractItemModel *hourModel, QAbstractItemModel *minuteModel);
    QLineEdit *lineEdit() const { return m_lineEdit; }
    // Both arguments are ignored: whatever numbers are passed, the same single button comes back.
    KivoToolButton *defaultButton(int = 1, int = -1) const { return m_button; }
    QTableView *hourListView() const { return m_hourList; }
    QTableView *minuteListView() const { return m_minuteList; }
    QWidget *popup() const { return m_popup; }

    // Hides QWidget::setFixedSize(), which is not virtual: a call through a QWidget pointer
    // bypasses this one, and the QSize overload cannot be called on this type without
    // qualification.
    void setFixedSize(int w, int h);
    void setEditContentsMargins(int left, int top, int right, int bottom);
    void setRowHeight(int height);
    void setMaxPopupHeight(int height);
    void setPopupWidth(int width);
    void setPopupFlags(int flags);
    void setPopupMargins(int left, int top, int right, int bottom);
    void setClearOnSelect(bool clear) { m_clearOnSelect = clear; }
    void setDefaultButtonHandler(std::function<void()> handler);
    void setDefaultButtonHoverHandler(std::function<void(bool)> handler);
    void setItemClickInterceptor(std::function<bool(const QModelIndex &)> interceptor);
    void setItemTextConverter(std::function<QString(const QString &)> converter);

    int findHourText(const QString &text) const;
    int findMinuteText(const QString &text) const;
    QPair<int, int> currentIndexes() const;
    // Takes row numbers, not clock values: if the minute rows were 00, 05, 10 and 15, row 3 would
    // mean 15 minutes.
    void setCurrentIndexes(int hourRow, int minuteRow);
    void showPopup(const QModelIndex &hourIndex = QModelIndex(),
                   const QModelIndex &minuteIndex = QModelIndex());
    void moveCurrentRow(bool up);
    void updateEditState(bool editing);
    int shadowWidth() const { return m_shadow; }

signals:
    void editTextChanged(QString text);
    void editTextFinished(QString text);
    // A QModelIndex is meant for immediate use; a receiver that keeps it across model changes
    // needs a QPersistentModelIndex.
    void itemSelect(QModelIndex index);
    void focusChanged(bool focus);
    void mainListViewHoverStateChanged(bool hover);
    void minorListViewHoverStateChanged(bool hover);
    void mainListViewIndexChange(QModelIndex index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextChanged(const QString &text);
    void onHourClicked(const QModelIndex &index);
    void onMinuteClicked(const QModelIndex &index);
    void onButtonClicked();
    bool handleKey(QKeyEvent *event);
    QString currentUserText(QTableView *view) const;
    QTableView *listUnderPointer() const;
    static int findText(QAbstractItemModel *model, const QString &text);

    QLineEdit *m_lineEdit = nullptr;
    QWidget *m_popup = nullptr;
    QTableView *m_hourList = nullptr;
    QTableView *m_minuteList = nullptr;
    QLabel *m_separator = nullptr;
    KivoToolButton *m_button = nullptr;
    // The QPointers do not own the models and turn null when a model is deleted elsewhere.
    QPointer<QAbstractItemModel> m_hourModel;
    QPointer<QAbstractItemModel> m_minuteModel;
    QString m_iconName;
    int m_rowHeight = 20;
    int m_maxPopupHeight = 0;
    int m_popupWidth = 0;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
    int m_verticalGap = 4;
    // 3 is binary 011: OpenWhileTyping (2) is on from the start, OpenOnMousePress (4) is off.
    int m_flags = 3;
    int m_shadow = 0;
    bool m_clearOnSelect = false;
    // The four callbacks start empty, and calling an empty std::function throws, so each needs a
    // test before use.
    std::function<bool(const QModelIndex &)> m_clickInterceptor;
    std::function<QString(const QString &)> m_textConverter;
    std::function<void()> m_buttonHandler;
    std::function<void(bool)> m_buttonHoverHandler;
};
