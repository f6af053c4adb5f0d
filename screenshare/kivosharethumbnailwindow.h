#pragma once
// The share target picker window: a title bar, a scrolling list of thumbnail items (screens,
// windows and the region entry) and a bottom bar with the "share computer sound" choice and
// the share button. It also keeps, per item, the rectangle in device pixels where the room
// engine draws the item's live thumbnail, and reports every change of those rectangles.

#include "platform/kivoutils/kivowindow.h"

#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <QVector>

class QCheckBox;
class QScrollArea;
class KivoFloatScrollBar;
class KivoFlowlayout;
class KivoThumbnailViewItem;
class KivoToolButton;

class KivoShareThumbnailWindow : public KivoWindow
{
    Q_OBJECT

public:
    explicit KivoShareThumbnailWindow(QWidget *parent = nullptr, int flags = 2);
    ~KivoShareThumbnailWindow() override;

    void initThumbnailView(const QVector<QVariantMap> &entries);
    QRectF appendThumbnailItem(const QVariantMap &entry);
    void removeThumbnailItem(const QVariantMap &entry);
    void updateThumbnailImage(qlonglong id, const QPixmap &picture);
    void updateThumbnailTitle(int id, const QString &title);
    void setItemIcon(qlonglong id, const QString &iconName);

    void selectItem(int id);
    void showAndSelectDefault();

    QMap<int, QRectF> itemRects() const;
    QRectF visibleListRect() const;
    QRectF thumbnailRect(KivoThumbnailViewItem *item, int scrollValue) const;
    QRectF updateItemRect(int id, int scrollValue);

    void setShareSystemSoundChecked(bool checked);
    bool isShareSystemSoundChecked() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // A picture from a source's "icon_bits" or "image_bits": {"width", "height" (absolute
    // values taken), "bits" (32-bit ARGB pixels)}; null for a null value or too few pixels.
    static QPixmap pictureOfBits(const QVariant &bits);

signals:
    void shareScreenBtnClick(int id);
    void cancelRequest();
    void itemRectChanged(int id, QRectF rect);
    void scrollBarValueChanged(int value);
    void itemDbClicked(int id);
    void windowMoved(int value);

private:
    KivoThumbnailViewItem *makeItem(const QVariantMap &entry);
    KivoThumbnailViewItem *itemOf(int id) const;
    void selectFromItem(KivoThumbnailViewItem *item);
    int scrollValue() const;
    qreal screenPixelRatio() const;

    KivoFloatScrollBar *m_scrollBar = nullptr;
    QWidget *m_listContainer = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    KivoToolButton *m_closeButton = nullptr;
    QCheckBox *m_soundCheckBox = nullptr;
    KivoToolButton *m_shareButton = nullptr;
    KivoFlowlayout *m_flowLayout = nullptr;
    QPointer<KivoThumbnailViewItem> m_selectedItem;
    QMap<int, QRectF> m_itemRects;
    int m_selectedId = 0;
    int m_defaultId = 0;
    qreal m_pixelRatio = 1.0;
};
