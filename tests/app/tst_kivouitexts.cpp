#include "app/kivouitexts.h"

#include <QtTest>

#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

namespace {

struct Entry
{
    const char *key;
    QString *text;
};

const QVector<Entry> &allEntries()
{
    static const QVector<Entry> entries = {
#define RILO_UI_TEXT(key) { #key, &kText_##key },
#include "app/kivouitexts_list.inc"
#undef RILO_UI_TEXT
    };
    return entries;
}

// Knows only the texts it is given, in the context "dovan".
class MapTranslator : public QTranslator
{
public:
    explicit MapTranslator(QHash<QString, QString> texts) : m_texts(std::move(texts)) {}

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "dovan") != 0)
            return QString();
        return m_texts.value(QString::fromLatin1(sourceText));
    }

private:
    QHash<QString, QString> m_texts;
};

// The marker numbers (%1 .. %99) used in a text.
QSet<int> markersOf(const QString &text)
{
    QSet<int> found;
    static const QRegularExpression marker(QStringLiteral("%(\\d{1,2})"));
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(1).toInt());
    return found;
}

} // namespace

class TestKivoUiTexts : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: nothing has filled the table yet.
    void entriesAreEmptyBeforeTheFill()
    {
        for (const Entry &e : allEntries())
            QVERIFY2(e.text->isEmpty(), e.key);
    }

    void keysAreUniqueAndComplete()
    {
        const QVector<Entry> &entries = allEntries();
        QCOMPARE(entries.size(), 1527);
        QCOMPARE(kUiTextCount, 1527);
        QSet<QString> keys;
        QSet<const QString *> objects;
        static const QRegularExpression validKey(QStringLiteral("^[A-Za-z0-9_]+$"));
        for (const Entry &e : entries) {
            const QString key = QString::fromLatin1(e.key);
            QVERIFY2(validKey.match(key).hasMatch(), e.key);
            keys.insert(key);
            objects.insert(e.text);
        }
        QCOMPARE(keys.size(), 1527);
        QCOMPARE(objects.size(), 1527);
        // Keys with capitals, and pairs that read alike, are entries of their own.
        for (const char *key : { "I", "copy_Invite_text", "meetingRoom_no_permission_tips",
                                 "file_tips_folder_cannot_modify_uploadFailed", "edit_beginTime_failed_inprogress" })
            QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
        QVERIFY(&kText_I != &kText_copy_Invite_text);
        QVERIFY(&kText_quick_join != &kText_quick_join_p);
    }

    void fillTakesTranslationsOrTheKey_data()
    {
        QTest::addColumn<QVariantMap>("translations");
        QTest::newRow("only retry") << QVariantMap{ { "retry", "Try it again" } };
        QTest::newRow("only quick_join") << QVariantMap{ { "quick_join", "Join now" } };
        QTest::newRow("nothing") << QVariantMap{};
    }

    void fillTakesTranslationsOrTheKey()
    {
        QFETCH(QVariantMap, translations);
        QHash<QString, QString> texts;
        for (auto it = translations.cbegin(); it != translations.cend(); ++it)
            texts.insert(it.key(), it.value().toString());
        MapTranslator translator(texts);
        QVERIFY(QCoreApplication::installTranslator(&translator));
        initUiTexts();
        QCoreApplication::removeTranslator(&translator);

        for (const Entry &e : allEntries()) {
            const QString key = QString::fromLatin1(e.key);
            QCOMPARE(*e.text, texts.value(key, key));
        }
        QCOMPARE(kText_exit, QStringLiteral("exit"));
        QCOMPARE(kText_I, QStringLiteral("I"));
    }

    void englishTranslationCoversEveryKey()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":locale/dovan_en"), QString(), QString(), QString()));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        initUiTexts();
        QCoreApplication::removeTranslator(&translator);

        for (const Entry &e : allEntries()) {
            const QString key = QString::fromLatin1(e.key);
            QVERIFY2(!translator.translate("dovan", e.key).isEmpty(), e.key);
            // Markers are numbered from 1 without gaps, so QString::arg fills them in order.
            const QSet<int> markers = markersOf(*e.text);
            for (int n = 1; n <= markers.size(); ++n)
                QVERIFY2(markers.contains(n), qPrintable(key + QStringLiteral(": ") + *e.text));
        }
        QVERIFY(markersOf(kText_retry).isEmpty());
    }

    void missingTranslationFileLeavesTheKeys()
    {
        QTranslator translator;
        QVERIFY(!translator.load(QStringLiteral(":locale/dovan_xx"), QString(), QString(), QString()));
        QCoreApplication::installTranslator(&translator);
        initUiTexts();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(kText_network_failure, QStringLiteral("network_failure"));
    }
};

QTEST_GUILESS_MAIN(TestKivoUiTexts)
#include "tst_kivouitexts.moc"
