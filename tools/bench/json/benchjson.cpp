// The frame reader's cost: each kind of frame rilo-server and its clients exchange is read over
// and over, for --ms milliseconds a row, in three ways:
//  - Qt: QJsonDocument::fromJson and the object check, as frames were read before (baseline);
//  - frame reader: KivoAppDCWire::parse, which reads through KivoJsonReader (the check for
//    repeated keys, then Qt's parser);
//  - check: KivoJsonReader::check alone.
// Prints nanoseconds per frame, bytes per frame, and the ratios of the frame reader and of the
// check to the baseline of the same run. The frames are built here, as the program sends them.
//
//   build/bin/benchjson [--ms 400]

#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivojsonreader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>

namespace {

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A member's record as the backend sends it in lists.
QJsonObject memberRecord(int i)
{
    return {{"id", QString::number(10000 + i)},  {"name", QStringLiteral("Member %1").arg(i)},
            {"email", QStringLiteral("member%1@rilo.invalid").arg(i)}, {"mobile", "13800000000"},
            {"company_id", 1},  {"department_id", 3}, {"role", 2}, {"avatar", ""}, {"status", 1},
            {"bind_status", 4}, {"create_time", 1767225600}, {"nick", QStringLiteral("m%1").arg(i)}};
}

struct Frame
{
    const char *name;
    QByteArray text;
};

QList<Frame> frames()
{
    QList<Frame> list;
    list.append({"request", KivoAppDCWire::request(7, QStringLiteral("kivo_appdc_conference_query"),
                                                   {QVariantMap{{"begin", 1767225600}, {"end", 1767830400},
                                                                {"page", 1}, {"size", 16}, {"ended", false}}})});
    list.append({"chat intent", KivoAppDCWire::request(8, QStringLiteral("room_chat"),
                                                       {QVariantMap{{"room", "c900000001"},
                                                                    {"text", QStringLiteral("Good morning, everyone &smile;")}}})});
    QJsonArray points;
    for (int i = 0; i < 200; ++i)
        points.append(QJsonArray{100.5 + i, 200.25 + i / 2.0});
    list.append({"whiteboard stroke", compact({{"push", "room"}, {"event", "module_data"}, {"room", "c900000001"}, {"seq", 412},
                                                {"data", QJsonObject{{"op", "add"}, {"id", "s-17"}, {"type", "pen"},
                                                                     {"color", "#ff3300"}, {"width", 3}, {"points", points}}}})});
    QJsonArray records;
    for (int i = 0; i < 100; ++i)
        records.append(memberRecord(i));
    list.append({"reply with 100 records", compact({{"id", 9}, {"error", 0}, {"text", ""}, {"records", records}})});
    QJsonObject wide;
    for (int i = 0; i < 500; ++i)
        wide.insert(QStringLiteral("member_%1").arg(i), QJsonObject{{"camera", 1000 + i}, {"sharing", 2000 + i}});
    list.append({"media feeds of 500", compact({{"push", "media_feeds"}, {"room", "c900000001"}, {"feeds", wide}})});
    list.append({"escaped text", compact({{"push", "room"}, {"event", "chat"},
                                          {"message", QJsonObject{{"from", "10002"},
                                                                  {"text", QStringLiteral("\"quoted\"\n\ttab \u00e9\u4e2d\u6587 \\ end")
                                                                               .repeated(20)}}}})});
    return list;
}

// Nanoseconds per call of `read` on the frame, over about `ms` milliseconds.
double nsPerFrame(const QByteArray &frame, int ms, const std::function<bool(const QByteArray &)> &read)
{
    for (int i = 0; i < 50; ++i)
        read(frame);
    QElapsedTimer clock;
    clock.start();
    qint64 rounds = 0;
    bool allRead = true;
    while (clock.elapsed() < ms) {
        for (int i = 0; i < 64; ++i)
            allRead = read(frame) && allRead;
        rounds += 64;
    }
    if (!allRead)
        std::fprintf(stderr, "benchjson: a frame was not read\n");
    return double(clock.nsecsElapsed()) / double(rounds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption msOption(QStringLiteral("ms"), QStringLiteral("Time per row and way (ms)."),
                                      QStringLiteral("ms"), QStringLiteral("400"));
    parser.addOption(msOption);
    parser.process(app);
    const int ms = qMax(10, parser.value(msOption).toInt());

    const auto qtRead = [](const QByteArray &frame) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(frame, &error);
        return error.error == QJsonParseError::NoError && doc.isObject() && !doc.object().isEmpty();
    };
    const auto frameReader = [](const QByteArray &frame) {
        QString error;
        return !KivoAppDCWire::parse(frame, &error).isEmpty() && error.isEmpty();
    };
    const auto checkOnly = [](const QByteArray &frame) {
        return KivoJsonReader::check(frame) == KivoJsonReader::Verdict::Json;
    };

    std::printf("%-24s %8s %12s %14s %8s %12s %8s\n", "frame", "bytes", "Qt ns", "reader ns", "ratio", "check ns",
                "ratio");
    double qtSum = 0;
    double readerSum = 0;
    for (const Frame &f : frames()) {
        const double qt = nsPerFrame(f.text, ms, qtRead);
        const double reader = nsPerFrame(f.text, ms, frameReader);
        const double check = nsPerFrame(f.text, ms, checkOnly);
        qtSum += qt;
        readerSum += reader;
        std::printf("%-24s %8d %12.0f %14.0f %8.2f %12.0f %8.2f\n", f.name, int(f.text.size()), qt, reader, reader / qt,
                    check, check / qt);
    }
    std::printf("%-24s %8s %12.0f %14.0f %8.2f\n", "all (sum)", "", qtSum, readerSum, readerSum / qtSum);
    return 0;
}
