#pragma once
// The window a user who is not signed in sees: a title bar across the top, an advert panel on
// the left and, on the right, a header above the stack of sign-in pages. The header shows two
// tabs (sign-in, quick join) on the pages of types 0, 1 and 10, and a back button, the page
// title and a misc button on every other page. The window holds no sign-in logic: the entry
// controller registers the pages under their types (stack index equals type), attaches the back
// action and follows the two signals.

#include <QString>
#include <QWidget>

#include <functional>

class IKivoHomePage;
class KivoHomeEntryWindowPrivate;
class QAction;

class KivoHomeEntryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoHomeEntryWindow(QWidget *parent = nullptr);
    ~KivoHomeEntryWindow() override;

    // Has the skin draw the window's pictures (the advert, the logo, and together the icons the
    // sign-in page shows at once) on threads while the program starts, so that building and
    // painting the window finds them drawn.
    static void preparePictures();

    // Appends the page to the page stack under that type and header title.
    void addPage(int type, QWidget *page, const QString &title);
    // Reserves the next place of the page stack for a page of that type and header title, built
    // by `build` (with pageHost() as parent) the first time it is switched to or asked for, so
    // that pages a user may never open cost nothing while the window comes up.
    void reservePage(int type, const std::function<QWidget *()> &build, const QString &title);
    // The page of that type, built now when it was only reserved; null when none is registered.
    QWidget *page(int type);
    // Whether the page of that type exists (false while it is only reserved).
    bool isPageBuilt(int type) const;
    // The widget the pages live in. A page made with it as parent is added where it is; one made
    // elsewhere is moved, and moving a built page makes its style sheet apply over again.
    QWidget *pageHost() const;
    // Makes the page of that type current (a type without a page is logged and ignored).
    void switchPage(int type);
    // The current page; null when there is none or it is no sign-in page.
    IKivoHomePage *currentPage() const;
    // The type registered for the current page (0 when it has none).
    int currentPageType() const;
    // A click on the back button or on the header title triggers the action.
    void attachBackAction(QAction *action);
    void setMiscButtonVisible(bool visible);

signals:
    void pageChanged(int previousPageType, int currentPageType);
    void pageMiscClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KivoHomeEntryWindowPrivate;
    KivoHomeEntryWindowPrivate *d;
};
