#pragma once
// The sheet picker of a spreadsheet courseware: a drop-down button naming the current sheet
// and a frameless pop-up list of the sheet names (at most 32, at most 4 rows visible). It
// knows nothing of coursewares: its owner fills it and listens to currentSheetChanged.

#include <QFrame>
#include <QString>
#include <QStringList>

class KivoCoursewareSheetModel;
class KivoToolButton;
class QListView;
class QModelIndex;

class KivoCoursewareSheetCombox : public QFrame
{
    Q_OBJECT

public:
    explicit KivoCoursewareSheetCombox(QWidget *parent = nullptr);
    ~KivoCoursewareSheetCombox() override;

    // Shows a new list of sheet names; the first one becomes current.
    void setSheetList(QStringList sheets);
    // Makes a sheet current and tells it.
    void setCurrentIndex(int index);
    // Locked look: no arrow, masked button, arrow cursor.
    void setMasked(bool masked);

    QString currentSheet() const;
    QWidget *popup() const;
    QListView *listView() const;
    KivoCoursewareSheetModel *model() const;
    KivoToolButton *button() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void currentSheetChanged(QString sheet, int index);

private slots:
    void popupSheetList();
    void adjustListView();

private:
    void selectFirstSheet();
    void onSheetClicked(const QModelIndex &index);
    void updateButtonText();

    QWidget *m_popup = nullptr;
    QListView *m_listView = nullptr;
    KivoCoursewareSheetModel *m_model = nullptr;
    KivoToolButton *m_button = nullptr;
    QString m_currentSheet;
};
