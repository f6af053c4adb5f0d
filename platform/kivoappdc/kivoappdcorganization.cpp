// Organisation requests of the local backend: joining, leaving, the organisation tree and the
// two-step member search (answer, then the client's selected-members follow-up).
#include "platform/kivoappdc/kivoappdcexport.h"

#include "platform/kivoappdc/kivoappdccontext.h"

#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/localbackend/kivolocalbackend.h"

#include <QHash>
#include <QJsonArray>
#include <QMutexLocker>

namespace {

constexpr int kErrInCompanyAlready = KIVO_APPDC_ERR_IN_COMPANY_ALREADY;
constexpr int kErrNotInCompany = KIVO_APPDC_ERR_NOT_IN_COMPANY;
constexpr int kErrCompanyNotExisted = KIVO_APPDC_ERR_COMPANY_NOT_EXISTING;
// Values of members.bind_status. They are kept in the store, so renumbering would change the
// meaning of existing rows. Joining writes 2, leaving and cancelling write 1, and 4 is only tested
// here.
constexpr int kBindNone = 1;
constexpr int kBindApplying = 2;
constexpr int kBindBound = 4;

// Hands search results from one request to the next: the search stores them under a fresh id, and
// the follow-up takes them out by that id. The mutex covers both the counter and the table.
struct SearchState
{
    QMutex mutex;
    quint32 nextId = 1;
    QHash<quint32, QVariantList> results; // search id -> member record maps
};

// Kept per client: a server serves many.
SearchState &searchState()
{
    return KivoAppDCContext::current()->part<SearchState>();
}

// Leaf of the tree, with no "children" key. The "u" prefix keeps member and department ids apart
// within one tree: member 7 is "u7", department 7 is "7". parent_id names a department and so has
// no prefix.
QJsonObject userNode(const QVariantMap &m, const QString &parentId, int level)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), QStringLiteral("u%1").arg(m.value(QStringLiteral("id")).toUInt()));
    o.insert(QStringLiteral("parent_id"), parentId);
    o.insert(QStringLiteral("level"), level);
    o.insert(QStringLiteral("name"), m.value(QStringLiteral("name")).toString());
    o.insert(QStringLiteral("cellphone"), m.value(QStringLiteral("cellphone")).toString());
    o.insert(QStringLiteral("email"), m.value(QStringLiteral("email")).toString());
    o.insert(QStringLiteral("is_user"), true);
    o.insert(QStringLiteral("can_modify"), false);
    o.insert(QStringLiteral("disabled"), false);
    o.insert(QStringLiteral("activated"), true);
    o.insert(QStringLiteral("member_count"), 0);
    return o;
}

// Department node with its sub-departments and members; *count receives the members below.
QJsonObject departmentNode(const QVariantMap &dept, const QString &parentId, int level, int *count)
{
    const quint32 id = dept.value(QStringLiteral("id")).toUInt();
    const QString nodeId = QString::number(id);
    // Sub-departments go in first, then direct members, all one level deeper. With 2 direct
    // members and one sub-department of 3, children gets 3 entries while *count becomes 5. The
    // recursion ends at departments without sub-departments, so it relies on the parent_id links
    // forming a tree.
    QJsonArray children;
    int members = 0;
    const QList<QVariantMap> subs = KivoLocalBackend::rows(
        QStringLiteral("SELECT id, name FROM departments WHERE parent_id = ? ORDER BY sort, id"), {id});
    for (const QVariantMap &sub : subs) {
        int subCount = 0;
        children.append(departmentNode(sub, nodeId, level + 1, &subCount));
        members += subCount;
    }
    const QList<QVariantMap> users = KivoLocalBackend::rows(
        QStringLiteral("SELECT id, name, cellphone, email FROM members WHERE department_id = ? ORDER BY name, id"), {id});
    for (const QVariantMap &user : users) {
        children.append(userNode(user, nodeId, level + 1));
        ++members;
    }
    QJsonObject o;
    o.insert(QStringLiteral("id"), nodeId);
    o.insert(QStringLiteral("parent_id"), parentId);
    o.insert(QStringLiteral("level"), level);
    o.insert(QStringLiteral("name"), dept.value(QStringLiteral("name")).toString());
    o.insert(QStringLiteral("is_user"), false);
    o.insert(QStringLiteral("can_modify"), false);
    o.insert(QStringLiteral("disabled"), false);
    o.insert(QStringLiteral("activated"), true);
    o.insert(QStringLiteral("member_count"), members);
    o.insert(QStringLiteral("children"), children);
    *count = members;
    return o;
}

} // namespace

extern "C" {

// Marks the member as applying and leaves company_id at 0, so an applicant still counts as being
// in no company: applying again or cancelling is possible, while leaving is refused.
KivoSeq kivo_appdc_organization_join(const char *name)
{
    const QString company = kivoAppDCText(name).trimmed();
    return KivoAppDCEngine::instance().request(__func__, {company}, KivoAppDCReply::OrganizationJoin, [company]() {
        NEED_MEMBER(id)
        const QVariantMap self = KivoAppDCSession::memberRow(id);
        if (self.value(QStringLiteral("company_id")).toUInt() != 0)
            return KivoAppDCResult::error(kErrInCompanyAlready);
        const QVariantMap row = KivoLocalBackend::row(QStringLiteral("SELECT id FROM companies WHERE name = ?"), {company});
        if (row.isEmpty())
            return KivoAppDCResult::error(kErrCompanyNotExisted);
        // The application waits for the company's administrator.
        KivoLocalBackend::exec(QStringLiteral("UPDATE members SET bind_status = ? WHERE id = ?"), {kBindApplying, id});
        return KivoAppDCResult::error(0);
    });
}

KivoSeq kivo_appdc_organization_leave(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrganizationLeave, []() {
        NEED_MEMBER(id)
        const QVariantMap self = KivoAppDCSession::memberRow(id);
        if (self.value(QStringLiteral("company_id")).toUInt() == 0)
            return KivoAppDCResult::error(kErrNotInCompany);
        // One statement resets company, department and status together, so no reader finds a
        // member with a department but no company.
        KivoLocalBackend::exec(QStringLiteral("UPDATE members SET company_id = 0, department_id = 0, bind_status = ? WHERE id = ?"),
                               {kBindNone, id});
        // value1 and value2 become the two int arguments of the organisation status callback (see
        // kivoAppDCInvoke). Both posts carry number 0 because they answer no request; this
        // request's own status is returned separately below.
        KivoAppDCAnswer status;
        status.value1 = 1;
        status.value2 = 0;
        KivoAppDCEngine::instance().post(KivoAppDCReply::OrganizationStatusChange, 0, status);
        // The organisation tree changed for this member.
        KivoAppDCEngine::instance().post(KivoAppDCReply::SyncHierarchy, 0, KivoAppDCAnswer());
        return KivoAppDCResult::error(0);
    });
}

// Sets the status back to none. A member with no application pending gets the same value written
// and the same success.
KivoSeq kivo_appdc_organization_cancel_join(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrganizationCancelJoin, []() {
        NEED_MEMBER(id)
        const QVariantMap self = KivoAppDCSession::memberRow(id);
        // Either sign of membership refuses the cancel, because resetting the status alone would
        // leave a member in a company marked as unbound.
        if (self.value(QStringLiteral("company_id")).toUInt() != 0
            || self.value(QStringLiteral("bind_status")).toInt() == kBindBound)
            return KivoAppDCResult::error(kErrInCompanyAlready);
        KivoLocalBackend::exec(QStringLiteral("UPDATE members SET bind_status = ? WHERE id = ?"), {kBindNone, id});
        return KivoAppDCResult::error(0);
    });
}

// Answers {"data": [...]} with at most one tree in the array. No company or no top department
// gives an empty array, not an error.
KivoSeq kivo_appdc_organization_get_hierarchy(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrganizationHierarchy, []() {
        NEED_MEMBER(id)
        const quint32 company = KivoAppDCSession::companyOf(id);
        QJsonArray data;
        const QVariantMap root = KivoLocalBackend::row(
            QStringLiteral("SELECT id, name FROM departments WHERE company_id = ? AND parent_id IS NULL ORDER BY sort, id"),
            {company});
        // The root has level 1, so its members and direct sub-departments get level 2. The total
        // in count isn't needed here, as the root node already carries it as member_count.
        if (company != 0 && !root.isEmpty()) {
            int count = 0;
            data.append(departmentNode(root, QString(), 1, &count));
        }
        QJsonObject o;
        o.insert(QStringLiteral("data"), data);
        return KivoAppDCResult::text(kivoAppDCCompact(o));
    });
}

// First step of the search: answers with a search id (value1) and the number found (value2), while
// the records wait for kivo_appdc_conference_get_selected_members_from. An empty text still gets
// an id, with 0 found.
KivoSeq kivo_appdc_organization_search_member(const char *keyword, int a, int b, int c, int d)
{
    const QString key = kivoAppDCText(keyword).trimmed();
    return KivoAppDCEngine::instance().request(__func__, {key, a, b, c, d}, KivoAppDCReply::OrganizationSearchMember,
                                               [key]() {
                                                   KivoAppDCResult r;
                                                   NEED_MEMBER(id)
                                                   const quint32 company = KivoAppDCSession::companyOf(id);
                                                   // Members of the own company by name, the mailbox name of their
                                                   // mail (not the domain every member shares, unless the text holds
                                                   // an "@") or phone, or anybody by exact phone or mail. The text is
                                                   // matched as typed: "%" and "_" are no wildcards.
                                                   QString escaped = key;
                                                   // The backslash has to be escaped first; done last,
                                                   // it would double the backslashes just put before
                                                   // "%" and "_". The text 5%_a becomes 5\%\_a.
                                                   escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                                       .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                                                       .replace(QLatin1Char('_'), QStringLiteral("\\_"));
                                                   // The text ann gives "%ann%" for name and phone but
                                                   // "%ann%@%" for mail, which finds the mailbox joann
                                                   // but not one that has ann only in its domain. With
                                                   // an "@" in the text, mail uses the plain pattern
                                                   // too.
                                                   const QString like = QStringLiteral("%") + escaped + QStringLiteral("%");
                                                   // Before the "@": the text followed by the "@" somewhere later.
                                                   const QString mailLike = key.contains(QLatin1Char('@')) ? like : like + QStringLiteral("@%");
                                                   // The six values bind in order: company, name
                                                   // pattern, mail pattern, phone pattern, exact phone,
                                                   // exact mail. The test company_id != 0 keeps members
                                                   // without a company from finding each other by part
                                                   // of a name. At most 50 hits are taken, in name
                                                   // order.
                                                   const QList<QVariantMap> rows = KivoLocalBackend::rows(
                                                       QStringLiteral("SELECT id FROM members WHERE (company_id = ? AND company_id != 0"
                                                                      " AND (lower(name) LIKE lower(?) ESCAPE '\\' OR lower(email) LIKE lower(?) ESCAPE '\\'"
                                                                      " OR cellphone LIKE ? ESCAPE '\\'))"
                                                                      " OR cellphone = ? OR lower(email) = lower(?) ORDER BY name, id LIMIT 50"),
                                                       {company, like, mailLike, like, key, key});
                                                   QVariantList records;
                                                   // The patterns made from an empty text would match
                                                   // the whole company, so those rows are discarded
                                                   // here.
                                                   if (!key.isEmpty()) {
                                                       for (const QVariantMap &row : rows)
                                                           records.append(KivoAppDCSession::memberRecordMap(
                                                               KivoAppDCSession::memberRow(row.value(QStringLiteral("id")).toUInt())));
                                                   }
                                                   // Locked only now, so the mutex isn't held during
                                                   // the store queries.
                                                   QMutexLocker lock(&searchState().mutex);
                                                   const quint32 searchId = searchState().nextId++;
                                                   searchState().results.insert(searchId, records);
                                                   r.answer.value1 = searchId;
                                                   r.answer.value2 = static_cast<quint32>(records.size());
                                                   return r;
                                               });
}

// Second step: takes a stored result out by its id, so an id works once. An id unknown to this
// client or already used ends in KIVO_APPDC_ERR_BAD_ARGUMENT.
KivoSeq kivo_appdc_conference_get_selected_members_from(uint32_t searchId, uint32_t count)
{
    return KivoAppDCEngine::instance().request(__func__, {searchId, count}, KivoAppDCReply::ConferenceSelectedMembersFrom,
                                               [searchId, count]() {
                                                   QMutexLocker lock(&searchState().mutex);
                                                   auto it = searchState().results.find(searchId);
                                                   if (it == searchState().results.end())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   KivoAppDCResult r;
                                                   // With 12 records stored and count 5, the first five
                                                   // in name order are sent and the rest go with the
                                                   // entry; count 20 sends all 12. The copy must come
                                                   // before erase, which invalidates the iterator.
                                                   r.answer.records = it.value().mid(0, static_cast<int>(count));
                                                   searchState().results.erase(it);
                                                   return r;
                                               });
}

// The callback type registered for a kind must be the one kivoAppDCInvoke casts to for that kind,
// as KivoAppDCMembersCallback is here. The callback reaches it as a void pointer, so the compiler
// can't check the pair there.
KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_get_selected_members_from_callback, KivoAppDCMembersCallback,
                      KivoAppDCReply::ConferenceSelectedMembersFrom)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_get_hierarchy_callback, KivoAppDCTextCallback, KivoAppDCReply::OrganizationHierarchy)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_leave_callback, KivoAppDCStatusCallback, KivoAppDCReply::OrganizationLeave)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_join_callback, KivoAppDCStatusCallback, KivoAppDCReply::OrganizationJoin)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_cancel_join_callback, KivoAppDCStatusCallback, KivoAppDCReply::OrganizationCancelJoin)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_search_member_callback, KivoAppDCSearchMemberCallback, KivoAppDCReply::OrganizationSearchMember)

} // extern "C"
