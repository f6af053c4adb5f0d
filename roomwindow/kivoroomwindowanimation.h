#pragma once
// Fading of a meeting window's tool bars in full screen.
//
// Least form for now: it keeps the bars, hover widgets and fade views it is handed (each bar and
// fade view gets its opacity effect and the "show" property) and remembers the display mode; the
// bars are not faded yet.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class KivoRoomWindowAnimation : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomWindowAnimation(QWidget *parent);
    ~KivoRoomWindowAnimation() override;

    void setTopToolbar(QWidget *toolbar);
    void setToolbarContainer(QWidget *container);
    void addFadeView(QWidget *view);
    void addHoverWidget(QWidget *widget);
    QList<QPointer<QWidget>> hoverWidgets() const;
    QList<QPointer<QWidget>> fadeViews() const;
    int displayMode() const;

public slots:
    void onDisplayModeAdjusted(int displayMode);

private:
    void prepareBar(QWidget *bar);

    int m_displayMode = 0;
    QPointer<QWidget> m_topToolbar;
    QPointer<QWidget> m_toolbarContainer;
    QList<QPointer<QWidget>> m_hoverWidgets;
    QList<QPointer<QWidget>> m_fadeViews;
};
