#pragma once
// A widget styled by its object name, with a bounding rectangle to stay in (a screen area for
// windows, the parent for children), optional centring in it, delete-on-close, a panel mark
// and a stacking order among its siblings.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QRect>
#include <QWidget>

KIVO_UTILS_BEGIN_NAMESPACE

class KivoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KivoWidget(const QString &objectName = QString(), QWidget *parent = nullptr);
    explicit KivoWidget(QWidget *parent);
    ~KivoWidget() override;

    // The area the widget is kept in; a null rectangle means "the parent's area" for children
    // and "the available screen area" for windows.
    void setBoundingRect(const QRect &rect);
    QRect boundingRect() const;
    // Keeps the widget centred in its bounding area (on show and on parent resize).
    void keepInBoundingCenter(bool keep);
    bool isKeptInBoundingCenter() const;
    void setDeleteOnClose(bool on);
    bool isDeleteOnClose() const;
    // A panel paints its style-sheet background and takes mouse presses (they do not fall
    // through to what lies below).
    void setPanel(bool panel);
    bool isPanel() const;
    // Stacking order among siblings: a higher value lies above a lower one.
    void setZValue(int z);
    int zValue() const;
    using QWidget::setCursor;

    virtual void retranslateUi();

    // Moves the widget to the centre of its bounding area.
    void moveToBoundingCenter();
    // The bounding area in the coordinates this widget's geometry uses.
    QRect effectiveBoundingRect() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyZOrder();

    QRect m_boundingRect;
    bool m_keepCenter = false;
    bool m_panel = false;
    int m_z = 0;
    bool m_hasZ = false;
};

KIVO_UTILS_END_NAMESPACE
