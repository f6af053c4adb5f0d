#pragma once
// The page strip of the sharing area's top tool bar: previous page, an editable page number,
// the page count and next page (or a page label, or the sheet picker of a spreadsheet), the
// zoom controls with their pop-up list of zoom values, and the canvas tool button. It shows
// the state of one pagination model; its width follows the page count and the model's feature
// bits, and it tells its host when the width changes.

#include "platform/kivoutils/kivowidget.h"

class QStringListModel;
class KivoCoursewarePaginationModel;
class KivoCoursewarePageToolBarPrivate;

class KivoCoursewarePageToolBar : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoCoursewarePageToolBar(QWidget *parent);
    ~KivoCoursewarePageToolBar() override;

    // Binds a pagination model (null: back to the detached state).
    void attach(KivoCoursewarePaginationModel *model);
    KivoCoursewarePaginationModel *paginationModel() const;
    // The host's zoom values, largest first, "100%" last; the last row becomes current. The
    // list stays the host's.
    void setZoomValueModel(QStringListModel *model);
    void setTitleStackIndex(int index);
    int titleStackIndex() const;
    // The zoom shown, as a percentage (150 for "150%"); 100 when nothing is shown.
    float currentZoomValue() const;
    void adjustWidthToPageCount();

    KivoCoursewarePageToolBarPrivate *d_func() const;

public slots:
    // Makes the item of that scale ("%1%" of the truncated percentage) current; none when no
    // item matches. The selector shows the text either way.
    void onUpdateScaleValue(double value);
    void onAdjustPageToolbarWidth(int pageCount, int currentPage);
    void onPageCountChanged();

signals:
    void pageToolBarSizeChanged();
    void zoomValueChanged(double value);
    void canvasToolButtonClicked(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KivoCoursewarePageToolBarPrivate *d;
};
