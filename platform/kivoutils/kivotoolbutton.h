#pragma once
// A button named after a skin icon, with text, alignments, spacing, offsets, an optional mask,
// hover detection, a menu arrow and custom painters. An attached QAction becomes its default
// action: the button mirrors the action's text, tool tip, enabled, checked and visible state,
// and a click triggers the action.
//
// Dynamic properties read by style sheets: "icon_name", "icon_horizontal_offset", "use_clear",
// "edit_state". Setting "icon_name" or "icon_horizontal_offset" from outside (a state machine's
// property assignment) changes the icon or its offset as the setters do.
//
// A paint draws ready pictures of the icon and the menu arrow: each is made once per name, size,
// device pixel ratio and icon mode, and made again after any of them or the themer's icon colours
// changed.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <cstddef>
#include <functional>

class QAction;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoToolButton : public QAbstractButton
{
    Q_OBJECT
public:
    using PainterFunc = std::function<void(QPainter *painter, const QSize &iconSize, QIcon::Mode mode)>;

    explicit KivoToolButton(const QString &iconName = QString(), QWidget *parent = nullptr);
    explicit KivoToolButton(QWidget *parent);
    ~KivoToolButton() override;

    QString iconName() const;
    void setIconName(const QString &iconName);
    // Layout of icon and text.
    void setIconAlignment(Qt::Alignment alignment);
    Qt::Alignment iconAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const;
    void setIconTextSpacing(int spacing);
    int iconTextSpacing() const;
    // The icon is moved by the offset; with the text aligned left and the icon aligned right (after
    // the text), a positive horizontal offset instead places text and icon together: the text
    // begins that far from the button's left edge (not inside its contents margin, nor so far
    // that the icon would leave the button).
    void setIconOffset(int horizontal, int vertical);
    void setIconHorizontalOffset(int offset);
    void setIconVerticalOffset(int offset);
    void setButtonContentsMargins(int left, int top, int right, int bottom);
    void setFontPixelSize(int pixelSize);
    // Icon size; an invalid size uses the skin's size of the icon.
    void setIconSize(const QSize &size);
    QSize iconSize() const;
    QSize effectiveIconSize() const;

    // Action binding; nullptr unbinds. The owner, when given, ends the binding when it dies.
    void attachAction(QAction *action, QObject *owner = nullptr);
    void attachAction(const QSharedPointer<QAction> &action, QObject *owner = nullptr);
    void attachAction(std::nullptr_t, QObject *owner = nullptr) { attachAction(static_cast<QAction *>(nullptr), owner); }
    QAction *defaultAction() const;

    // A transparent mask over the button: clicks go to maskClicked instead of the button.
    void enableMask(bool enable);
    bool isMaskEnabled() const;
    void enableHoverDetected(bool enable);
    bool isHoverDetectedEnabled() const;

    // Painters run after the button has painted, with QIcon::Selected while checked and
    // QIcon::Disabled while disabled. A guard object ends the registration when destroyed.
    void registerPainterFunc(const PainterFunc &func);
    void registerPainterFunc(QObject *guard, const PainterFunc &func);
    PainterFunc painterFunc() const;

    // Menu arrow drawn beside the text; clicks on it emit menuArrowClicked.
    void enableMenu(bool enable);
    bool isMenuEnabled() const;
    void enableMenuArrow(bool enable);
    bool isMenuArrowEnabled() const;
    void setMenuArrowIcon(const QString &iconName);
    void setMenuArrowAlignment(Qt::Alignment alignment);
    void setMenuArrowSpacing(int spacing);
    void setMenuArrowOffset(const QSize &offset);
    void keepTextPosByMenu(bool keep);
    QRect menuArrowRect() const;
    // Where the icon and the text are painted, and the text as painted (elided when the button
    // is too narrow).
    QRect iconRect() const;
    QRect textRect() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Fixes the width to the given one, or to the width the icon and the whole text need when
    // that is more: a longer text (another language) is shown whole instead of elided. Measured
    // once, with the button's text and font (its style sheet's) at the time of the call.
    void setFixedWidthAtLeast(int width);
    // While the text is elided, the tool tip is the whole text; while it is shown whole, the tool
    // tip is empty. For buttons whose place is too narrow for the texts of some languages.
    void setElidedTextToolTip(bool enable);
    bool hasElidedTextToolTip() const;

    // The mode the icon is painted in for the current state.
    QIcon::Mode currentIconMode() const;

signals:
    void maskClicked();
    void hoverDetected(bool hovered);
    void menuArrowClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void actionEvent(QActionEvent *event) override;

private:
    void init(const QString &iconName);
    void syncFromAction();
    void syncElidedToolTip(const QString &shown);
    void onClicked(bool checked);
    struct Layout {
        QRect icon;
        QRect text;
        QRect arrow;
        QString shown;
    };
    Layout computeLayout() const;
    // An icon picture as the themer made it, with what it was made for.
    struct IconPicture
    {
        QString name;
        QSize size;
        qreal devicePixelRatio = 0;
        quint64 generation = 0;
        QPixmap pixmap;
    };
    // The picture of a name in a mode at a size (invalid: the skin's size), kept in the slot
    // while it is still the right one.
    static const QPixmap &iconPicture(IconPicture &slot, const QString &name, QIcon::Mode mode, const QSize &size);

    QString m_iconName;
    Qt::Alignment m_iconAlignment = Qt::AlignCenter;
    Qt::Alignment m_textAlignment = Qt::AlignCenter;
    int m_spacing = 4;
    QPoint m_iconOffset;
    QMargins m_margins;
    QSize m_iconSize;
    QPointer<QAction> m_action;
    QSharedPointer<QAction> m_sharedAction;
    QMetaObject::Connection m_actionToggled;
    QMetaObject::Connection m_ownerDestroyed;
    bool m_syncing = false;
    bool m_mask = false;
    bool m_hoverDetected = false;
    bool m_hovered = false;
    PainterFunc m_painter;
    QPointer<QObject> m_painterGuard;
    bool m_painterGuarded = false;
    bool m_menuEnabled = false;
    bool m_menuArrow = false;
    QString m_menuArrowIcon = QStringLiteral("menu_arrow_down");
    Qt::Alignment m_menuArrowAlignment = Qt::AlignRight | Qt::AlignVCenter;
    int m_menuArrowSpacing = 4;
    QSize m_menuArrowOffset;
    bool m_keepTextPos = false;
    bool m_arrowPressed = false;
    bool m_elidedToolTip = false;
    IconPicture m_iconPictures[4];  // by icon mode
    IconPicture m_arrowPictures[2]; // normal and disabled (the arrow's modes)
};

KIVO_UTILS_END_NAMESPACE
