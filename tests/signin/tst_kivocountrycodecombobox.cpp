// The telephone country-code picker: one shared code for every picker, the lock, the search
// that only takes the reply to its latest request, the list sizing and the row model.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivocountrycodecombobox.h"
#include "signin/kivocountrycodemodel.h"
#include "signin/kivocountrycodesearchproxy.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QtTest>

// Drives the country-code picker and its search proxy and row model against a scripted service
// layer whose calls are recorded. Opening a picker or typing in its search field sends a search,
// deliver() lets the reply through, and the reply fills the list. The chosen code lives in the
// account service's action, which is why a choice in one picker shows in the others. That action,
// the scripts and the call journal outlast a slot, so init() resets them each time.
class TestKivoCountryCodeComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void choiceReachesEveryPicker();
    void lockedPickerNeverOpens();
    void onlyLatestSearchFillsList();
    void listSizing();
    void rowModel();

private:
    // The helpers find the parts by object name or type and return null when nothing fits, so a
    // renamed child breaks the tests here first.
    static KivoToolButton *codeButton(KivoCountryCodeComboBox *picker)
    {
        return picker->findChild<KivoToolButton *>("country_code_btn");
    }
    static QWidget *popup(KivoCountryCodeComboBox *picker) { return picker->findChild<QWidget *>("container"); }
    // The search goes by type alone, which works as long as the picker holds a single list view.
    static QListView *list(KivoCountryCodeComboBox *picker) { return picker->findChild<QListView *>(); }
};

void TestKivoCountryCodeComboBox::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
    // init() goes straight through accountService() to the action, so the account service has to
    // exist before the first slot.
    KivoCoreService::instance()->initAccountService();
}

void TestKivoCountryCodeComboBox::init()
{
    KivoAppDCTesting::setDeterministic(true);
    KivoAppDCTesting::clearScripts();
    KivoAppDCTesting::clearJournal();
    // choiceReachesEveryPicker() leaves +852 in the shared action; without this line later slots
    // would start from that code.
    KivoCoreService::instance()->accountService()->countryCodeAction()->setText("+86");
}

void TestKivoCountryCodeComboBox::choiceReachesEveryPicker()
{
    QWidget host;
    auto *first = new KivoCountryCodeComboBox(&host);
    auto *second = new KivoCountryCodeComboBox(&host);
    host.show();
    QCOMPARE(first->currentCountryCode(), QString("+86"));

    codeButton(first)->click();
    QVERIFY(popup(first)->isVisible());
    // Opening the list already sends one search, before anything is typed. The count relies on
    // init() having cleared the journal.
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_country_search").size(), 1);
    auto *search = first->findChild<QLineEdit *>("country_code_search_edit");
    search->setText("852");
    deliver();
    QAbstractItemModel *model = list(first)->model();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        // Rows read as name, blank, plus sign and code. With the blank and plus included, a longer
        // code that merely ends in 852 cannot match.
        if (model->index(r, 0).data().toString().endsWith(" +852"))
            row = r;
    }
    QVERIFY(row >= 0);

    // A group header changes nothing and leaves the list open.
    QCOMPARE(model->index(0, 0).data().toString().size(), 1);
    emit list(first)->clicked(model->index(0, 0));
    QCOMPARE(first->currentCountryCode(), QString("+86"));
    QVERIFY(popup(first)->isVisible());

    emit list(first)->clicked(model->index(row, 0));
    QCOMPARE(first->currentCountryCode(), QString("+852"));
    // The second picker was never opened; it follows through the shared action alone.
    QCOMPARE(second->currentCountryCode(), QString("+852"));
    QCOMPARE(KivoCoreService::instance()->accountService()->countryCodeAction()->text(), QString("+852"));
    QVERIFY(!popup(first)->isVisible());
}

void TestKivoCountryCodeComboBox::lockedPickerNeverOpens()
{
    QWidget host;
    auto *picker = new KivoCountryCodeComboBox(&host);
    picker->setLocked(true);
    host.show();
    codeButton(picker)->click();
    QVERIFY(!popup(picker)->isVisible());
    // The lock has to stop the request as well as the popup, so no search may be recorded.
    QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_country_search").isEmpty());
}

void TestKivoCountryCodeComboBox::onlyLatestSearchFillsList()
{
    KivoCountryCodeSearchProxy proxy;
    // The first search stays unanswered for now; the second finds nothing.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::CountrySearch, KivoAppDCScript::never());
    proxy.search("Hong");
    // The script covers only the next request, so this search is answered as usual while the first
    // stays open.
    proxy.search("no such country");
    deliver();
    QCOMPARE(proxy.model()->stringList(), QStringList{kText_conference_search_noresult});

    // The late reply of the first search is dropped.
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_country_search");
    QCOMPARE(calls.size(), 2);
    KivoAppDCAnswer late;
    late.text = R"([{"key":"H","data":[{"countryName":"Hong Kong","phoneCode":"852"}]}])";
    // The sequence number ties the late reply to the first request. It holds a real hit, so the
    // list would change if the proxy went by arrival and not by the latest request.
    KivoAppDCTesting::inject(KivoAppDCReply::CountrySearch, late, calls.at(0).seq);
    deliver();
    QCOMPARE(proxy.model()->stringList(), QStringList{kText_conference_search_noresult});
}

void TestKivoCountryCodeComboBox::listSizing()
{
    QWidget host;
    auto *picker = new KivoCountryCodeComboBox(&host);
    host.show();
    auto *model = picker->findChild<KivoCountryCodeSearchProxy *>()->model();
    // Filling the proxy's model directly tests the sizing without any search or reply.
    QListView *view = list(picker);

    model->setStringList({kText_conference_search_noresult});
    // 9 px of fixed height plus one 30 px row: the no-result text counts as an entry, not as a
    // header.
    QCOMPARE(view->height(), 9 + 30);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Two headers and ten entries: 9 + 40 + 300 = 349, cut to 270.
    QStringList rows{"A"};
    for (int i = 0; i < 5; ++i)
        rows << QString("Country%1 +%2").arg(i).arg(100 + i);
    rows << "B";
    for (int i = 5; i < 10; ++i)
        rows << QString("Country%1 +%2").arg(i).arg(100 + i);
    model->setStringList(rows);
    QCOMPARE(view->height(), 270);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    auto *search = picker->findChild<QLineEdit *>("country_code_search_edit");
    // The popup is the list, the search field and 8 px more, so it grows and shrinks with the
    // list.
    QCOMPARE(popup(picker)->height(), 270 + search->height() + 8);

    // No rows at all is a different case from the no-result row: the list is hidden and its height
    // drops out of the popup's.
    model->setStringList({});
    QVERIFY(view->isHidden());
    QCOMPARE(search->property("showListView").toBool(), false);
    QCOMPARE(popup(picker)->height(), search->height() + 8);
}

void TestKivoCountryCodeComboBox::rowModel()
{
    KivoCountryCodeModel model;
    KivoModelProbe tester(&model);
    // The three rows are a header, an entry and the no-result text. Only the one-letter header is
    // 20 px high and has a background without hovering.
    model.setStringList({"H", "Hong Kong +852", kText_conference_search_noresult});
    QCOMPARE(model.data(model.index(0, 0), Qt::SizeHintRole).toSize().height(), 20);
    QCOMPARE(model.data(model.index(1, 0), Qt::SizeHintRole).toSize().height(), 30);
    QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor("#f4f4f4"));
    QVERIFY(!model.data(model.index(1, 0), Qt::BackgroundRole).isValid());
    QVERIFY(!model.data(model.index(2, 0), Qt::BackgroundRole).isValid());

    QListView view;
    view.setModel(&model);
    // Hovering works only after this call, which lets the model follow the view's entered signal
    // and its Leave event.
    model.attachView(&view);
    emit view.entered(model.index(1, 0));
    QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor("#f0f0f0"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    // -1 means that no row is hovered; without this reset the last row would stay highlighted
    // after the mouse has left.
    QCOMPARE(model.hoverRow(), -1);
}

QTEST_MAIN(TestKivoCountryCodeComboBox)
#include "tst_kivocountrycodecombobox.moc"
