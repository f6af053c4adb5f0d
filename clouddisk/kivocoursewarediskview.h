#pragma once
// Body of the documents window: a stack of pages (the list pages' windows), one shown at a time.

#include "platform/kivoutils/kivowidget.h"

#include <QVector>

class KivoWindow;
class QStackedLayout;

class KivoCoursewareDiskView : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoCoursewareDiskView(QObject *parent = nullptr);
    ~KivoCoursewareDiskView() override;

    // The page's index in the stack; -1 for null or a page already added.
    int addPage(QWidget *page);
    KivoWindow *windowAt(int index) const;
    int pageCount() const;
    int currentIndex() const;

public slots:
    void onTabChanged(int tabIndex);

private:
    QStackedLayout *m_stack = nullptr;
    QVector<QWidget *> m_pages;
};
