// The client's layers as the build enforces them: an include of the header of a layer that a
// layer does not build on stops the build (cmake/rilo-layers.pl check), each layer's library
// needs only the layers it builds on, and a library that calls upwards does not link.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each layer's library with the libraries it may need.
const QList<QPair<QString, QStringList>> kLayers = {
    {QStringLiteral("riloconstants"), {}},
    {QStringLiteral("riloservices"), {QStringLiteral("riloconstants")}},
    {QStringLiteral("rilosettings"), {QStringLiteral("riloconstants"), QStringLiteral("riloservices")}},
    {QStringLiteral("rilomeeting"),
     {QStringLiteral("riloconstants"), QStringLiteral("riloservices"), QStringLiteral("rilosettings")}},
    {QStringLiteral("rilohome"),
     {QStringLiteral("riloconstants"), QStringLiteral("riloservices"), QStringLiteral("rilosettings")}},
    // The program loads the meeting layer after its first window.
    {QStringLiteral("riloapp"),
     {QStringLiteral("riloconstants"), QStringLiteral("riloservices"), QStringLiteral("rilosettings"),
      QStringLiteral("rilohome")}}};

// What a finished tool left behind. An exit code of -1 stands for every run without a normal end:
// not started, out of time or crashed.
struct Run
{
    int exitCode = -1;
    QString output;
};

// Runs a tool to its end and returns its exit code with standard output and standard error in one
// text, so that callers can look for a message without knowing which channel it came on.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // A tool that can't be started ends up here too. The result keeps -1 and an empty output, and
    // the destructor of QProcess kills a tool that is still running.
    if (!process.waitForFinished(120000))
        return result;
    // The exit code means nothing after a crash, so a crash becomes -1 and can't pass for the 1
    // that a refused include gives.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// The folder is a string literal set by the build and joined to the pattern at compile time;
// "riloservices" gives "<folder>/libriloservices.so".
QString libraryPath(const QString &name)
{
    return QStringLiteral(RILO_CLIENT_LIB_DIR "/lib%1.so").arg(name);
}

} // namespace

// Tests the rules with the tools themselves: the two Perl scripts run on small probe sources,
// readelf reads the built libraries, and the compiler links a probe library. The layer libraries
// must therefore be built before the last two tests run.
class TestKivoClientLayers : public QObject
{
    Q_OBJECT

private slots:
    void includeCheck_data();
    void includeCheck();
    void exportedDeclarations_data();
    void exportedDeclarations();
    void librariesNeedOnlyLayersBelow();
    void upwardCallDoesNotLink();
};

// Each row names the layer the probe is checked as, the include it holds, and whether the check
// must refuse it. An include without quotes or brackets of its own gets quotes in the test.
void TestKivoClientLayers::includeCheck_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("include");
    QTest::addColumn<bool>("refused");
    QTest::newRow("services includes its own") << "services" << "services/kivocoreservice.h" << false;
    // The folder in the path is not the name of the layer: this header under "app/" is open to the
    // services layer, which may build on nothing but the constants.
    QTest::newRow("services includes a constant") << "services" << "app/kivoconferencekeys.h" << false;
    QTest::newRow("services includes the meeting layer") << "services" << "room/kivoroomwindowmanager.h" << true;
    QTest::newRow("services includes the home layer") << "services" << "home/kivoaccountcontrollermanager.h" << true;
    QTest::newRow("constants include the program") << "constants" << "program/kivodovanentry.h" << true;
    QTest::newRow("constants include the upgrade check") << "constants" << "services/upgrade/kivoupgradechecker.h" << true;
    QTest::newRow("meeting includes the condition evaluator") << "meeting" << "services/kivoconditionevaluator.h" << false;
    QTest::newRow("meeting includes sign-in") << "meeting" << "signin/kivohomeentrycontroller.h" << true;
    QTest::newRow("home includes the room window manager") << "home" << "room/kivoroomwindowmanager.h" << true;
    // Accepted although "home" may not include "room/": these two headers lie under "services/",
    // which the home layer builds on.
    QTest::newRow("home includes the room login handler") << "home" << "services/roomlogin/kivoroomloginhandler.h" << false;
    QTest::newRow("home includes the room windows") << "home" << "services/kivoroomwindows.h" << false;
    QTest::newRow("home includes settings") << "home" << "settings/kivosettingsmodel.h" << false;
    QTest::newRow("settings include the services") << "settings" << "services/kivoappmiscservice.h" << false;
    QTest::newRow("settings include the preview source") << "settings" << "settings/video/kivoobrinsourcemodel.h" << false;
    QTest::newRow("settings include the video player") << "settings" << "video/kivovideosourceplayer.h" << true;
    QTest::newRow("settings include the room window manager") << "settings" << "room/kivoroomwindowmanager.h"
                                                               << true;
    QTest::newRow("meeting includes settings") << "meeting" << "settings/kivosettingscontroller.h" << false;
    QTest::newRow("services include settings") << "services" << "settings/kivosettingsmodel.h" << true;
    QTest::newRow("home includes the program") << "home" << "program/kivoerrorreportcommand.h" << true;
    QTest::newRow("program includes home") << "program" << "home/kivohomecontroller.h" << false;
    // Matches the table of libraries above, where riloapp may not need rilomeeting.
    QTest::newRow("program includes the meeting layer") << "program" << "room/kivomeetingcreators.h" << true;
    // Other spellings of an include see the same layers.
    QTest::newRow("services includes home in brackets") << "services" << "<home/kivoaccountcontrollermanager.h>" << true;
    QTest::newRow("home includes settings in brackets") << "home" << "<settings/kivosettingsmodel.h>" << false;
    QTest::newRow("services includes Qt in brackets") << "services" << "<QtCore/QString>" << false;
    QTest::newRow("services includes home relatively") << "services" << "\"../home/kivoaccountcontrollermanager.h\"" << true;
    // Refused although it leads to a header of the layer itself, the same one the first row
    // accepts: here the climbing path is what differs.
    QTest::newRow("services climbs relatively") << "services" << "\"./../services/kivocoreservice.h\"" << true;
}

// Writes a one-include source into a temporary folder and runs the check on it. The layer goes in
// as an argument, since the place of the probe says nothing about it.
void TestKivoClientLayers::includeCheck()
{
    QFETCH(QString, layer);
    QFETCH(QString, include);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("probe.cpp"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as given when it comes with its quotes or brackets, else in quotes.
    const QString written = include.startsWith(QLatin1Char('<')) || include.startsWith(QLatin1Char('"'))
        ? include : QLatin1Char('"') + include + QLatin1Char('"');
    // The include must stay on the second line: the message expected below holds ":2:".
    file.write(QStringLiteral("// probe\n#include %1\n").arg(written).toUtf8());
    file.close();
    const QString stamp = dir.filePath(QStringLiteral("stamp"));

    const Run result = run(QStringLiteral(RILO_PERL),
                           {QStringLiteral(RILO_SOURCE_DIR "/cmake/rilo-layers.pl"), QStringLiteral("check"),
                            QStringLiteral(RILO_CLIENT_LAYER_TABLE), layer, stamp, source});
    // Compared with exactly 1, so a script that could not run (-1) fails the accepted and the
    // refused rows alike.
    QCOMPARE(result.exitCode, refused ? 1 : 0);
    // The stamp is the sign of a passed check, so a refusal must not leave one.
    QCOMPARE(QFile::exists(stamp), !refused);
    if (refused) {
        // The message names the path as written but without its delimiters: "<home/a.h>" is
        // expected as "home/a.h", and a relative path keeps its dots.
        const QString header = written.mid(1, written.size() - 2);
        QVERIFY2(result.output.contains(source + QStringLiteral(":2: the ") + layer + QStringLiteral(" layer includes ")
                                        + header),
                 qPrintable(result.output));
    }
}

// Each row holds the text of a header and the lines the script must print for it, in the script's
// order. That order is not the header's: in the row of free operators, operator== is declared
// first but expected last.
void TestKivoClientLayers::exportedDeclarations_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("declared");
    QTest::newRow("function") << "void kivoRun(int a);" << QStringList{"name kivoRun"};
    QTest::newRow("default arguments") << "namespace kivo { void run(int a = 1, const QString &b = QString()); }"
                                       << QStringList{"name kivo::run"};
    // A constant with its value in the header needs no symbol from a library, so no line is
    // expected; the extern variable in the next row does need one.
    QTest::newRow("initialised constant") << "const int kLimit = qMax(1, 2);" << QStringList{};
    QTest::newRow("variable") << "extern const QString kName;" << QStringList{"name kName"};
    QTest::newRow("free operators")
        << "bool operator==(const A &a, const A &b);\nQDebug operator<<(QDebug d, const A &a);"
        << QStringList{"name operator<<", "name operator=="};
    // The body stands in the header, so nothing is expected here either.
    QTest::newRow("inline operator") << "inline bool operator!=(const A &a, const A &b) { return !(a == b); }"
                                     << QStringList{};
    // The macro declares a function of the category's name, so the expected line carries that name
    // and not the macro's.
    QTest::newRow("logging category") << "#include <QLoggingCategory>\nQ_DECLARE_LOGGING_CATEGORY(lcKivoRoom)\n"
                                      << QStringList{"name lcKivoRoom"};
    // A class gets one line under its full name, nested ones included, while its member functions
    // and the enum class get none: neither run nor Kind appears in the expected list.
    QTest::newRow("nested classes")
        << "namespace kivo {\nclass Outer : public QObject\n{\n    Q_OBJECT\npublic:\n    class Inner\n    {\n"
           "    public:\n        virtual ~Inner();\n        struct Deep { virtual void f(); };\n    };\n"
           "    enum class Kind : int { A, B };\n    void run(int a = 1);\n    int size() const { return 1; }\n};\n}\n"
        << QStringList{"class kivo::Outer", "class kivo::Outer::Inner", "class kivo::Outer::Inner::Deep"};
}

// Feeds the header to the script through standard input, which the helper run() doesn't offer, and
// reads standard output alone, so that a warning can't mix with the lines compared.
void TestKivoClientLayers::exportedDeclarations()
{
    QFETCH(QString, header);
    QFETCH(QStringList, declared);
    QProcess process;
    process.start(QStringLiteral(RILO_PERL),
                  {QStringLiteral(RILO_SOURCE_DIR "/cmake/rilo-exports.pl"), QStringLiteral("--declarations")});
    QVERIFY(process.waitForStarted());
    process.write(header.toUtf8());
    // Ends the script's input; a script that reads to the end would otherwise wait until the time
    // limit.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // Dropping empty parts removes the one after the last line break, and turns an empty output
    // into the empty list that some rows expect.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, declared);
}

// Reads the direct dependencies recorded in each built library. Needing fewer layers than allowed
// passes; one that is not in the layer's list fails.
void TestKivoClientLayers::librariesNeedOnlyLayersBelow()
{
    for (const auto &layer : kLayers) {
        const Run result = run(QStringLiteral("readelf"), {QStringLiteral("-d"), libraryPath(layer.first)});
        QCOMPARE(result.exitCode, 0);
        // Takes the bare name out of an entry: "[libriloservices.so]" gives "riloservices".
        // Libraries whose names don't start with "rilo", such as Qt's, don't match and are passed
        // over.
        const QRegularExpression line(QStringLiteral("\\(NEEDED\\).*\\[lib(rilo[a-z]+)\\.so\\]"));
        for (auto match = line.globalMatch(result.output); match.hasNext();) {
            const QString name = match.next().captured(1);
            QVERIFY2(layer.second.contains(name), qPrintable(layer.first + QStringLiteral(" needs ") + name));
        }
    }
}

void TestKivoClientLayers::upwardCallDoesNotLink()
{
    // A library of the services layer that calls the meeting layer's room window manager: linked
    // against the services' library alone, as the build links that layer, it is refused; with
    // the meeting layer's library it links, so the call itself is sound.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("upward.cpp"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The class is declared here instead of included, so the linker alone decides. The declaration
    // has to match the real method, const included, or the second link would not find the symbol.
    file.write("class KivoRoomWindowManager { public: bool isMultiScreenMode() const; };\n"
               "bool upward(const KivoRoomWindowManager *windows) { return windows->isMultiScreenMode(); }\n");
    file.close();
    // A shared library may normally keep undefined symbols, so without --no-undefined the first
    // link would succeed. The rpath-link folder lets the linker find the libraries that the linked
    // ones need in turn.
    const QStringList common = {QStringLiteral("-shared"),
                                QStringLiteral("-fPIC"),
                                source,
                                QStringLiteral("-Wl,--no-undefined"),
                                QStringLiteral("-Wl,-rpath-link," RILO_CLIENT_LIB_DIR),
                                QStringLiteral("-L" RILO_CLIENT_LIB_DIR),
                                QStringLiteral("-lriloservices")};

    const Run refused =
        run(QStringLiteral(RILO_CXX), common + QStringList{QStringLiteral("-o"), dir.filePath(QStringLiteral("a.so"))});
    QVERIFY2(refused.exitCode != 0, qPrintable(refused.output));
    // A failed link alone proves little, as a missing compiler fails too; the output has to name
    // the method that was not found.
    QVERIFY2(refused.output.contains(QStringLiteral("KivoRoomWindowManager::isMultiScreenMode")), qPrintable(refused.output));

    // The same command with the meeting library added, which shows that the missing layer was the
    // only reason for the refusal.
    const Run linked = run(QStringLiteral(RILO_CXX), common + QStringList{QStringLiteral("-lrilomeeting"), QStringLiteral("-o"),
                                                                          dir.filePath(QStringLiteral("b.so"))});
    QVERIFY2(linked.exitCode == 0, qPrintable(linked.output));
}

QTEST_GUILESS_MAIN(TestKivoClientLayers)
#include "tst_kivoclientlayers.moc"
