#pragma once
// Pending completions of one completion signature, keyed by request number (see
// kivopendingcallback.h for the whole convention). GUI thread only; no lock.
//
//   KivoPendingTable<QVector<KivoConferenceModel>> listTable;   // completion void(int, QVector<...>)
//   listTable.store(seq, caller, callback);                      // false for seq 0: nothing stored
//   listTable.dispatch(KIVO_LOG_SITE("Conference"), seq, errorCode, [&] {
//       return std::make_tuple(parseList(value));                // asked only for a live caller
//   });
//
// dispatch() runs a completion at most once: the record is taken out of the table before the
// completion runs, so a second reply with the same number (or one arriving while the completion
// runs a nested event loop) finds nothing. A reply whose caller has been destroyed, or whose
// completion is empty, is dropped with the line
//   "[WARN][<module>][<dispatcher>] CALLBACK IS NOT VALID!!! caller is <objectName or nullptr>".
// Destroying the table destroys the stored completions without calling them.

#include "services/kivopendingcallback.h"

#include <QMap>

#include <tuple>
#include <utility>

enum class KivoDispatchResult {
    Completed, // the completion ran
    NotFound,  // no record under that number
    NotValid,  // caller gone or completion empty: dropped with the warning
};

// What a dispatcher does with a reply that has no record.
enum class KivoMissingReply {
    Warn,   // "[WARN][%s][%s] CALLBACK IS NOT FOUND!!!"
    Silent, // dropped without a line
};

template <typename... Values>
class KivoPendingTable
{
public:
    using Record = KivoPendingCallback<Values...>;
    using Completion = typename Record::Completion;

    // Stores the completion of an accepted request (an earlier record under the same number is
    // replaced). A refused request (seq 0) stores nothing and gives false.
    bool store(KivoSeq seq, QObject *caller, Completion completion)
    {
        if (seq == 0)
            return false;
        Record record;
        record.caller = caller;
        record.callback = std::move(completion);
        m_records.insert(seq, std::move(record));
        return true;
    }

    bool contains(KivoSeq seq) const { return m_records.contains(seq); }
    int size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    // Forgets every record; no completion is called.
    void clear() { m_records.clear(); }

    // Hands the reply for seq to its completion, once. parse() returns std::tuple<Values...>;
    // it is called only when the completion will run.
    template <typename Parse>
    KivoDispatchResult dispatch(const KivoLogSite &site, KivoSeq seq, int errorCode, Parse &&parse,
                                KivoMissingReply missing = KivoMissingReply::Warn)
    {
        auto it = m_records.find(seq);
        if (it == m_records.end()) {
            if (missing == KivoMissingReply::Warn)
                kivoLogWrite(KivoLogLevel::Warn, "[WARN][%s][%s] CALLBACK IS NOT FOUND!!!", site.module,
                             site.function.c_str());
            return KivoDispatchResult::NotFound;
        }
        Record record = std::move(it.value());
        m_records.erase(it);
        if (record.caller.isNull() || !record.callback) {
            const QByteArray name = record.caller.isNull() ? QByteArrayLiteral("nullptr")
                                                           : record.caller->objectName().toUtf8();
            kivoLogWrite(KivoLogLevel::Warn, "[WARN][%s][%s] CALLBACK IS NOT VALID!!! caller is %s", site.module,
                         site.function.c_str(), name.constData());
            return KivoDispatchResult::NotValid;
        }
        std::apply(record.callback, std::tuple_cat(std::make_tuple(errorCode), std::forward<Parse>(parse)()));
        return KivoDispatchResult::Completed;
    }

    // Hands an intermediate reply to the completion and keeps the record for the final one.
    KivoDispatchResult dispatchValuesKeeping(const KivoLogSite &site, KivoSeq seq, int errorCode, Values... values)
    {
        const auto it = m_records.constFind(seq);
        if (it == m_records.constEnd()) {
            kivoLogWrite(KivoLogLevel::Warn, "[WARN][%s][%s] CALLBACK IS NOT FOUND!!!", site.module, site.function.c_str());
            return KivoDispatchResult::NotFound;
        }
        const Record record = it.value();
        if (record.caller.isNull() || !record.callback) {
            const QByteArray name = record.caller.isNull() ? QByteArrayLiteral("nullptr")
                                                           : record.caller->objectName().toUtf8();
            kivoLogWrite(KivoLogLevel::Warn, "[WARN][%s][%s] CALLBACK IS NOT VALID!!! caller is %s", site.module,
                         site.function.c_str(), name.constData());
            return KivoDispatchResult::NotValid;
        }
        record.callback(errorCode, std::move(values)...);
        return KivoDispatchResult::Completed;
    }

    // dispatch() with values that are already parsed.
    KivoDispatchResult dispatchValues(const KivoLogSite &site, KivoSeq seq, int errorCode, Values... values,
                                      KivoMissingReply missing = KivoMissingReply::Warn)
    {
        return dispatch(
            site, seq, errorCode, [&] { return std::make_tuple(std::move(values)...); }, missing);
    }

private:
    QMap<KivoSeq, Record> m_records;
};
