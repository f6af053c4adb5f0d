#pragma once
// The attendee picker: a search box over three pages (no result, organisation tree, search
// results) on the left, the selected attendees with their count on the right. It keeps no
// selection: its controller hears every change and reports it back into the lists.

#include "platform/kivoutils/kivowindow.h"

#include <QMap>

class KivoHierarchySearchTable;
class KivoLineEdit;
class KivoToolButton;
class QAction;
class QLabel;
class QStackedLayout;

class KivoConferenceSelectMemberWindow : public KivoWindow
{
    Q_OBJECT
public:
    explicit KivoConferenceSelectMemberWindow(QWidget *parent = nullptr, KivoWindow::Flags flags = 2);
    ~KivoConferenceSelectMemberWindow() override;

    void addPage(int id, QWidget *page);
    void showPage(int id);
    int currentPage() const;
    void updateSelectedCount();
    KivoHierarchySearchTable *selectedTable() const { return m_selectedTable; }
    KivoLineEdit *searchBox() const { return m_search; }
    QLabel *countLabel() const { return m_count; }

signals:
    void selectAttendeesFinish(bool bConfirm);
    void searchKeyWord(QString keyWord, bool bForce);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMap<int, int> m_pages; // stack index -> page id
    QWidget *m_pageContainer = nullptr;
    QStackedLayout *m_stack = nullptr;
    int m_shownIndex = -1;
    KivoLineEdit *m_search = nullptr;
    QAction *m_clearAction = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_divider = nullptr;
    KivoHierarchySearchTable *m_selectedTable = nullptr;
    KivoToolButton *m_confirm = nullptr;
    KivoToolButton *m_cancel = nullptr;
    QAction *m_cancelAction = nullptr;
};
