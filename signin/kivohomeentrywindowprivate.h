#pragma once
// Private part of KivoHomeEntryWindow: the header and page stacks, the mapping between stack
// indices and page types and titles, and the tab handling.

#include <QMap>
#include <QString>

#include <functional>

class KivoHomeEntryWindow;
class KivoTitleBar;
class KivoToolButton;
class QStackedLayout;
class QWidget;

class KivoHomeEntryWindowPrivate
{
public:
    explicit KivoHomeEntryWindowPrivate(KivoHomeEntryWindow *window);

    // Builds title bar, advert panel, right container and layouts.
    void build();

    // The last stack index registered under the type; -1 when none is.
    int indexOfPageType(int type) const;
    // The type of a stack index (0 when it has none) and its title (empty when none).
    int typeOfIndex(int index) const;
    QString titleOfIndex(int index) const;
    // Makes a stack index current: the only way pages change.
    void setCurrentIndex(int index);
    // Builds the page reserved at a stack index and puts it in the stand-in's place; false when
    // the index holds no reserved page or its builder gave none.
    bool buildReservedPage(int index);
    // Connects the header to a page that has just got its place in the stack.
    void watchPage(QWidget *page);
    // The settings button of the title bar shows only on the quick-join page.
    void enableSettingsButton(bool enabled);

    void onPageStackChanged(int index);
    void onLoginTabClicked();
    void onQuickJoinTabClicked();

    KivoHomeEntryWindow *q;
    KivoTitleBar *titleBar = nullptr;
    QWidget *header = nullptr;
    QStackedLayout *headerStack = nullptr;
    QWidget *pageContainer = nullptr;
    QStackedLayout *pageStack = nullptr;
    KivoToolButton *loginTab = nullptr;
    KivoToolButton *quickJoinTab = nullptr;
    KivoToolButton *backButton = nullptr;
    KivoToolButton *titleButton = nullptr;
    KivoToolButton *miscButton = nullptr;
    QMap<int, int> indexToType;
    QMap<int, QString> indexToTitle;
    // Builders of the pages that are reserved but not built yet, by stack index.
    QMap<int, std::function<QWidget *()>> reservedPages;

private:
    QWidget *buildAdvertPanel();
    QWidget *buildRightContainer();
    void buildTitleBar();
};
