#pragma once
// The page strip of the sharing area's top tool bar: page turning, zoom and the canvas tool.
//
// Least form for now: it holds the pagination model, the zoom value list with its current row
// and the title stack index, answers the current zoom and follows scale reports; it shows no
// controls yet and keeps the zoom area's width. The courseware subsystem adds the controls.

#include "platform/kivoutils/kivowidget.h"

#include <QPointer>

class QStringListModel;
class KivoCoursewarePaginationModel;

class KivoCoursewarePageToolBar : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoCoursewarePageToolBar(QWidget *parent);
    ~KivoCoursewarePageToolBar() override;

    void attach(KivoCoursewarePaginationModel *model);
    KivoCoursewarePaginationModel *paginationModel() const;
    // The last row becomes current ("100%").
    void setZoomValueModel(QStringListModel *model);
    void setTitleStackIndex(int index);
    int titleStackIndex() const;
    // The current zoom item as a percentage (100 without one).
    float currentZoomValue() const;
    void adjustWidthToPageCount();

public slots:
    // Makes the item of that scale ("%1%" of the truncated percentage) current; none when no
    // item matches.
    void onUpdateScaleValue(double value);

signals:
    void pageToolBarSizeChanged();
    void zoomValueChanged(double value);
    void canvasToolButtonClicked(bool checked);

private:
    QPointer<KivoCoursewarePaginationModel> m_model;
    QPointer<QStringListModel> m_zoomValues;
    int m_currentZoomRow = -1;
    int m_titleStackIndex = 0;
};
