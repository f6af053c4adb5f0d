#pragma once
// A group of widgets of which at most one is shown at a time: showing one hides the others.

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class KivoExclusiveWidgetGroup : public QObject
{
    Q_OBJECT
public:
    explicit KivoExclusiveWidgetGroup(QObject *parent = nullptr);
    ~KivoExclusiveWidgetGroup() override;

    void addWidget(QWidget *widget);
    void removeWidget(QWidget *widget);
    QList<QWidget *> widgets() const;
    // The widget shown now (null when none).
    QWidget *currentWidget() const;
    void showWidget(QWidget *widget);
    void hideAll();

signals:
    void currentChanged(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_widgets;
    bool m_switching = false;
};
