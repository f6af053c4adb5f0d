#pragma once
// Centred tab bar of the documents window's title bar: one checkable tab per page, exactly one
// checked; checking a tab (by a click or programmatically) announces its user data.

#include <QFrame>
#include <QString>

class QActionGroup;
class QHBoxLayout;

class KivoCoursewareDiskTabBar : public QFrame
{
    Q_OBJECT

public:
    explicit KivoCoursewareDiskTabBar(QWidget *parent = nullptr);
    ~KivoCoursewareDiskTabBar() override;

    // Adds a tab (the first one added is checked at once). With a user data that has a tab
    // already nothing is added; the answer is then whether the texts agree.
    bool addTab(const QString &text, int userData);
    void setChecked(int userData);
    // Each tab is as wide as its text plus twice the margin.
    void setTabTextMargin(int margin);
    int tabTextMargin() const;

signals:
    void tabChecked(int userData);

private:
    QActionGroup *m_group = nullptr;
    QHBoxLayout *m_layout = nullptr;
    int m_tabTextMargin = 0;
};
