/*
 * Runs one administrative command on the store from the command line and returns an exit code.
 * run() checks the whole command line first, then reads the config, gives up root rights, opens
 * the store and calls the matching method of Store. That order matters: a wrong command never
 * touches the store, and the store is opened under its owner's rights. The methods work through
 * the static KivoLocalBackend, so they need it open, and they report by say() or fail(). Changes
 * spanning two steps are undone by hand when the second step fails.
 */
#include "server/riloadmin.h"

#include "platform/kivoappdc/kivoappdcdelivery.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivolog.h"
#include "server/rilobackendservice.h"
#include "server/riloserverconfig.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// main() returns these as the exit code of the process, so a script can tell a command that could
// not be carried out (1) from a wrongly written one (2).
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// Compared with QString::size(): a name of 100 passes, one of 101 is refused.
constexpr int kMostNameChars = 100;

// Returns the code as well as printing, so that a caller can leave with "return fail(...)" in one
// statement.
int fail(const QString &why)
{
    std::fprintf(stderr, "rilo-server admin: %s\n", qUtf8Printable(why));
    return kFailed;
}

void say(const QString &text)
{
    std::printf("%s\n", qUtf8Printable(text));
    // Output to a pipe or file is buffered in blocks; the flush keeps these lines in order with
    // those on standard error.
    std::fflush(stdout);
}

// The store's own warnings and errors reach standard error; its notices are not the operator's.
void toStandardError(const char *line)
{
    std::fprintf(stderr, "%s\n", line);
}

// Has the signature of toStandardError, so that it can fill the notice place in kivoSetLogSinks().
void dropLine(const char *) {}

// A company's or member's name: not empty, no control characters, not too long.
QString nameProblem(const QString &name, const char *what)
{
    // The result is the text of the problem, and an empty string means that the name is
    // acceptable; callers test it with isEmpty().
    if (name.isEmpty())
        return QStringLiteral("the %1 must not be empty").arg(QLatin1String(what));
    if (name.size() > kMostNameChars)
        return QStringLiteral("the %1 must be at most %2 characters").arg(QLatin1String(what)).arg(kMostNameChars);
    for (const QChar c : name) {
        // A line break or tab is refused here, which keeps a stored name on its one line in the
        // listing and the invitation.
        if (!c.isPrint() && c != QLatin1Char(' '))
            return QStringLiteral("the %1 must not hold control characters").arg(QLatin1String(what));
    }
    return QString();
}

// Root gives way to the owner of the store folder (the service's user).
bool actAsStoreOwner(const QString &folder, QString *error)
{
    // Only root can change user. Anyone else goes on as they are, and the rights on the store
    // decide what they can do.
    if (::geteuid() != 0)
        return true;
    // The folder must exist already, because its owner is what tells which user to become. The
    // message therefore asks for a first start of the server.
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("the store folder %1 does not exist yet: start the server once (sudo systemctl start "
                                "rilo-server) and run the command again")
                     .arg(folder);
        return false;
    }
    // A folder owned by root needs no change of user.
    if (info.st_uid == 0)
        return true;
    // getpwuid() gives null for a uid without an account. There is then no name to look groups up
    // by, so all supplementary groups are dropped instead of keeping root's.
    const struct passwd *owner = ::getpwuid(info.st_uid);
    const bool groups = owner ? ::initgroups(owner->pw_name, info.st_gid) == 0 : ::setgroups(0, nullptr) == 0;
    // The order is essential: groups, then gid, then uid. Once setuid() has given up root, the
    // process may no longer change its groups. For root, setuid() replaces the real, effective and
    // saved ids, so there is no way back later in the run.
    if (!groups || ::setgid(info.st_gid) != 0 || ::setuid(info.st_uid) != 0) {
        *error = QStringLiteral("cannot act as the owner (uid %1) of the store folder %2").arg(info.st_uid).arg(folder);
        return false;
    }
    return true;
}

// The commands as methods, each returning an exit code. company() and member() look up one row and
// give an empty map when there is none. Only the static usage() and printable() may be called
// before the store is open.
class Store
{
public:
    explicit Store(const RiloServerConfig &config) : m_config(config) {}

    QVariantMap company(const QString &nameOrId) const
    {
        bool isId = false;
        // Text that reads as a number is taken as an id only, with no second try by name: "12"
        // finds company 12 and never a company called "12". addCompany() keeps this unambiguous by
        // refusing such names.
        const qint64 id = nameOrId.toLongLong(&isId);
        if (isId)
            return KivoLocalBackend::row(QStringLiteral("SELECT id, name FROM companies WHERE id = ?"), {id});
        return KivoLocalBackend::row(QStringLiteral("SELECT id, name FROM companies WHERE lower(name) = lower(?)"),
                                     {nameOrId.trimmed()});
    }

    QVariantMap member(const QString &mail) const
    {
        // The LEFT JOIN still finds a member whose company_id matches no company; its "company" is
        // then null. Case is ignored in the comparison, so callers that show or mail the address
        // of a found member take it from the row. The salt and hash are fetched so that
        // resetPassword() can put them back.
        return KivoLocalBackend::row(QStringLiteral("SELECT m.id, m.name, m.email, m.company_id, m.is_admin, m.pwd_salt,"
                                                    " m.pwd_hash, c.name AS company FROM members m"
                                                    " LEFT JOIN companies c ON c.id = m.company_id"
                                                    " WHERE lower(m.email) = lower(?)"),
                                     {mail.trimmed()});
    }

    int addCompany(const QString &name)
    {
        const QString problem = nameProblem(name, "company name");
        if (!problem.isEmpty())
            return fail(problem);
        // A company named "2024" could never be found by its name, since company() would look for
        // id 2024.
        bool number = false;
        name.toLongLong(&number);
        if (number)
            return fail(QStringLiteral("a company name must not be a number (numbers name companies by their id)"));
        // Numbers are ruled out by now, so this lookup goes by name. It ignores case: with "Acme"
        // in the store, "ACME" is refused.
        if (!company(name).isEmpty())
            return fail(QStringLiteral("there is a company named \"%1\" already").arg(name));
        QList<QVariantMap> rows;
        // RETURNING hands the new id back through rows. Without a row there is no id to go on
        // with, so that counts as a failure too.
        if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO companies (name, app_id, edition, mode) VALUES (?, 1, 2, 1)"
                                                   " RETURNING id"),
                                    {name}, &rows)
            || rows.isEmpty())
            return fail(QStringLiteral("the company cannot be added: %1").arg(KivoLocalBackend::lastExecError()));
        const qint64 id = rows.constFirst().value(QStringLiteral("id")).toLongLong();
        // Its organisation tree starts with one department of its name, where its members go.
        if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO departments (company_id, parent_id, name, sort) VALUES (?, NULL, ?, 0)"),
                                    {id, name})) {
            // Kept before the DELETE below, since that is another exec() and may replace the last
            // error.
            const QString why = KivoLocalBackend::lastExecError();
            // The two inserts are separate statements here, so the company is taken out again by
            // hand; otherwise it would stay behind without a department, and a second attempt
            // would find its name in use.
            KivoLocalBackend::exec(QStringLiteral("DELETE FROM companies WHERE id = ?"), {id});
            return fail(QStringLiteral("the company cannot be added: %1").arg(why));
        }
        say(QStringLiteral("company %1 \"%2\" added").arg(id).arg(name));
        return kDone;
    }

    // The checks go from the cheap ones on the text to those that read the store, and all of them
    // come before the first write. The name is taken by value because an empty one is filled in
    // below.
    int addMember(const QString &companyName, const QString &mail, QString name, bool admin, bool invite)
    {
        if (companyName.isEmpty() || mail.isEmpty())
            return usage(QStringLiteral("add-member needs --company and --mail"));
        // The address has not passed any check yet, so it is shown through printable(); the later
        // messages show it as it is.
        if (!KivoAppDCDelivery::validMailAddress(mail))
            return fail(QStringLiteral("\"%1\" is not a mail address").arg(printable(mail)));
        // The client's sign-in takes addresses of a domain with a dot only.
        if (!mail.section(QLatin1Char('@'), 1).contains(QLatin1Char('.')))
            return fail(QStringLiteral("the client signs in only with an address of a domain with a dot (as in name@example.org),"
                                       " not %1")
                            .arg(mail));
        if (name.isEmpty())
            name = mail.section(QLatin1Char('@'), 0, 0);
        const QString problem = nameProblem(name, "member's name");
        if (!problem.isEmpty())
            return fail(problem);
        // Found out before anything is written, so that a missing mail program does not lead to a
        // member being added and removed again.
        if (invite && !KivoAppDCDelivery::byMail())
            return fail(QStringLiteral("--invite needs a mail program: set sendmail in the [mail] group of the config"));
        const QVariantMap c = company(companyName);
        if (c.isEmpty())
            return fail(QStringLiteral("there is no company \"%1\" (see: rilo-server admin list)").arg(printable(companyName)));
        if (!member(mail).isEmpty())
            return fail(QStringLiteral("there is a member with the address %1 already").arg(mail));
        const qint64 companyId = c.value(QStringLiteral("id")).toLongLong();
        // "parent_id IS NOT NULL" is false for a top department, and false sorts before true, so
        // top departments come first, then the lowest sort, then the lowest id. With no department
        // at all, 0 is stored as the department below.
        const QVariantMap department = KivoLocalBackend::row(
            QStringLiteral("SELECT id FROM departments WHERE company_id = ? ORDER BY parent_id IS NOT NULL, sort, id"),
            {companyId});
        // An invited member gets no password: salt and hash are stored as NULL, which list() shows
        // as "(no password yet)". Otherwise the password is made here and only its salt and hash
        // reach the store.
        const QString password = invite ? QString() : KivoLocalBackend::randomPassword();
        const QByteArray salt = invite ? QByteArray() : KivoLocalBackend::newSalt();
        const QVariant hash = invite ? QVariant() : QVariant(QString::fromLatin1(KivoLocalBackend::passwordHash(password, salt)));
        QList<QVariantMap> rows;
        // Bound to the company (4), as a member it admitted.
        if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (company_id, department_id, name, short_name, email,"
                                                   " country_code, is_admin, pwd_salt, pwd_hash, conference_time, bind_status)"
                                                   " VALUES (?, ?, ?, ?, ?, '86', ?, ?, ?, 600, 4) RETURNING id"),
                                    {companyId, department.value(QStringLiteral("id"), 0).toLongLong(), name, name.left(1),
                                     mail, admin ? 1 : 0, invite ? QVariant() : QVariant(QString::fromLatin1(salt)), hash},
                                    &rows)
            || rows.isEmpty())
            return fail(QStringLiteral("the member cannot be added: %1").arg(KivoLocalBackend::lastExecError()));
        const qint64 id = rows.constFirst().value(QStringLiteral("id")).toLongLong();
        // The id fills %1 first; the other four texts are then filled in by one call, in a single
        // pass. A "%" with a digit inside a company name is thus left as it is and not taken for a
        // place to fill.
        const QString what = QStringLiteral("member %1 %2 added to company %3 \"%4\"%5")
                                 .arg(id)
                                 .arg(mail, c.value(QStringLiteral("id")).toString(), c.value(QStringLiteral("name")).toString(),
                                      admin ? QStringLiteral(" as its administrator") : QString());
        if (invite) {
            QString error;
            // The member is added before the mail goes out, so a failed mail is followed by
            // removing the row; the same command can then be run again without meeting the
            // duplicate check.
            if (!sendInvitation(mail, name, c.value(QStringLiteral("name")).toString(), false, &error)) {
                KivoLocalBackend::exec(QStringLiteral("DELETE FROM members WHERE id = ?"), {id});
                return fail(QStringLiteral("the invitation to %1 cannot be sent, so the member was not added: %2").arg(mail, error));
            }
            say(what);
            say(QStringLiteral("invitation sent to %1 (the member sets a password with a code sent to that address)").arg(mail));
            return kDone;
        }
        say(what);
        // The last chance to see the password, as it cannot be read back from the salt and hash in
        // the store.
        say(QStringLiteral("password: %1").arg(password));
        say(QStringLiteral("(shown only now: give it to the member, who may change it in the client)"));
        return kDone;
    }

    // Replaces the salt and hash, with --invite by NULL, and then ends the sessions. The member's
    // row read before the update serves as the copy to go back to if the mail fails.
    int resetPassword(const QString &mail, bool invite)
    {
        if (mail.isEmpty())
            return usage(QStringLiteral("reset-password needs --mail"));
        if (invite && !KivoAppDCDelivery::byMail())
            return fail(QStringLiteral("--invite needs a mail program: set sendmail in the [mail] group of the config"));
        const QVariantMap m = member(mail);
        if (m.isEmpty())
            return fail(QStringLiteral("there is no member with the address %1").arg(printable(mail)));
        const qint64 id = m.value(QStringLiteral("id")).toLongLong();
        const QString password = invite ? QString() : KivoLocalBackend::randomPassword();
        const QByteArray salt = invite ? QByteArray() : KivoLocalBackend::newSalt();
        // A null QVariant is bound as SQL NULL, which differs from an empty text: list() tests the
        // hash with isNull().
        const QVariant newSalt = invite ? QVariant() : QVariant(QString::fromLatin1(salt));
        const QVariant newHash = invite ? QVariant() : QVariant(QString::fromLatin1(KivoLocalBackend::passwordHash(password, salt)));
        if (!KivoLocalBackend::exec(QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE id = ?"), {newSalt, newHash, id}))
            return fail(QStringLiteral("the password cannot be reset: %1").arg(KivoLocalBackend::lastExecError()));
        if (invite) {
            QString error;
            if (!sendInvitation(m.value(QStringLiteral("email")).toString(), m.value(QStringLiteral("name")).toString(),
                                m.value(QStringLiteral("company")).toString(), true, &error)) {
                // Puts back the salt and hash read before the update, so the old password works
                // again. The sessions have not been touched at this point, so the member notices
                // nothing.
                KivoLocalBackend::exec(QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE id = ?"),
                                       {m.value(QStringLiteral("pwd_salt")), m.value(QStringLiteral("pwd_hash")), id});
                return fail(QStringLiteral("the mail to %1 cannot be sent, so the password was kept: %2").arg(mail, error));
            }
        }
        // Comes after the mail has gone out, because ended sessions could not be restored the way
        // the password can.
        endSessions(id);
        say(QStringLiteral("password of member %1 %2 reset; its sessions ended").arg(id).arg(m.value(QStringLiteral("email")).toString()));
        if (invite)
            say(QStringLiteral("mail sent to %1 (the member sets a password with a code sent to that address)").arg(mail));
        else
            say(QStringLiteral("password: %1\n(shown only now: give it to the member)").arg(password));
        return kDone;
    }

    int removeMember(const QString &mail)
    {
        if (mail.isEmpty())
            return usage(QStringLiteral("remove-member needs --mail"));
        const QVariantMap m = member(mail);
        if (m.isEmpty())
            return fail(QStringLiteral("there is no member with the address %1").arg(printable(mail)));
        // The address only finds the member; sessions and row are deleted by id, and the message
        // shows the address as the store spells it.
        const qint64 id = m.value(QStringLiteral("id")).toLongLong();
        endSessions(id);
        if (!KivoLocalBackend::exec(QStringLiteral("DELETE FROM members WHERE id = ?"), {id}))
            return fail(QStringLiteral("the member cannot be removed: %1").arg(KivoLocalBackend::lastExecError()));
        say(QStringLiteral("member %1 %2 removed").arg(id).arg(m.value(QStringLiteral("email")).toString()));
        return kDone;
    }

    // With a company given, only that one and its members are shown; an empty text means all
    // companies, in order of id.
    int list(const QString &only)
    {
        QList<QVariantMap> companies;
        if (!only.isEmpty()) {
            const QVariantMap c = company(only);
            if (c.isEmpty())
                return fail(QStringLiteral("there is no company \"%1\"").arg(printable(only)));
            companies << c;
        } else {
            companies = KivoLocalBackend::rows(QStringLiteral("SELECT id, name FROM companies ORDER BY id"));
        }
        // The condition is pasted into the SQL text, so pass only fixed text written here as
        // where; anything from outside belongs in values, which are bound to the "?" places.
        const auto members = [](const QString &where, const QVariantList &values) {
            for (const QVariantMap &m : KivoLocalBackend::rows(
                     QStringLiteral("SELECT id, email, cellphone, name, is_admin, pwd_hash FROM members WHERE %1 ORDER BY id").arg(where),
                     values)) {
                // A member without a mail address is shown by its cellphone number instead.
                QString line = QStringLiteral("  member %1 %2 \"%3\"")
                                   .arg(m.value(QStringLiteral("id")).toString(),
                                        m.value(QStringLiteral("email")).toString().isEmpty()
                                            ? m.value(QStringLiteral("cellphone")).toString()
                                            : m.value(QStringLiteral("email")).toString(),
                                        printable(m.value(QStringLiteral("name")).toString()));
                if (m.value(QStringLiteral("is_admin")).toInt() != 0)
                    line += QStringLiteral(" administrator");
                if (m.value(QStringLiteral("pwd_hash")).isNull())
                    line += QStringLiteral(" (no password yet)");
                say(line);
            }
        };
        // qAsConst keeps the range-for from detaching, and so copying, the shared list.
        for (const QVariantMap &c : qAsConst(companies)) {
            say(QStringLiteral("company %1 \"%2\"").arg(c.value(QStringLiteral("id")).toString(),
                                                        printable(c.value(QStringLiteral("name")).toString())));
            members(QStringLiteral("company_id = ?"), {c.value(QStringLiteral("id"))});
        }
        // These belong under no company heading, so they appear only in the full listing.
        if (only.isEmpty()) {
            say(QStringLiteral("members of no company:"));
            members(QStringLiteral("company_id NOT IN (SELECT id FROM companies)"), {});
        }
        return kDone;
    }

    // For a wrongly written command, where fail() is for one that could not be carried out; it
    // points to the help. Static, because run() needs it before there is a Store.
    static int usage(const QString &why)
    {
        std::fprintf(stderr, "rilo-server admin: %s (see: rilo-server admin --help)\n", qUtf8Printable(why));
        return kUsage;
    }

    // Text from the store or the command line as one printable line.
    static QString printable(const QString &text)
    {
        QString out;
        // Each character that is not printable, such as a line break or an escape, becomes U+FFFD.
        // The text then can neither break the line nor steer the operator's terminal.
        for (const QChar c : text)
            out += c.isPrint() ? c : QChar(QChar::ReplacementCharacter);
        return out;
    }

private:
    // The member's sessions end in the store, and the servers serving it close the member's
    // connections.
    static void endSessions(qint64 member)
    {
        // The rows are deleted before the mark is set, so a server that looks into the store on
        // seeing it finds the sessions gone.
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM sessions WHERE member_id = ?"), {member});
        RiloBackendService::markSessionsEnded();
    }

    // Changes nothing in the store. On false the error is filled in, and the caller must undo what
    // it wrote before the call.
    bool sendInvitation(const QString &mail, const QString &name, const QString &company, bool reset, QString *error) const
    {
        // All four texts are filled in by one call, so a "%" with a digit in a name stays as it
        // is. The address %3 appears twice in the text and both places are filled.
        const QString body =
            QStringLiteral("Hello %1,\n\n%2\n\n"
                           "Start the Rilo client with the server address %3\n"
                           "(for example: RiloVideoConference --server %3),\n"
                           "choose to sign in with a verification code, give your mail address %4 and enter the code\n"
                           "the server then sends to this address. Or sign in with this address and a password: as your\n"
                           "account has no password yet, the server sends a code here with which you set one.\n\n"
                           "If you did not expect this mail, ignore it.\n")
                .arg(printable(name),
                     reset ? QStringLiteral("your Rilo password was reset by the server's administrator.")
                           : QStringLiteral("you have been made a member of %1 on a Rilo meeting server.").arg(printable(company)),
                     m_config.clientAddress(), mail);
        return KivoAppDCDelivery::sendMail(mail, reset ? QStringLiteral("Your Rilo password was reset")
                                                       : QStringLiteral("Your Rilo account"),
                                           body, error);
    }

    // Only a reference: the config must outlive the Store, as the local one in run() does.
    const RiloServerConfig &m_config;
};

// Written by hand, as the parser's options carry empty descriptions. A new command or option needs
// its line here besides its entry in run().
const char kHelp[] =
    "Usage: rilo-server admin [--config FILE] [--store FOLDER] COMMAND [OPTIONS]\n"
    "The members and companies of the store the server's config names (SQLite or PostgreSQL).\n"
    "\n"
    "Commands:\n"
    "  add-company NAME                  a new company (with one department of its name)\n"
    "  add-member --company COMPANY --mail ADDRESS [--name NAME] [--admin] [--invite]\n"
    "                                    a new member of a company (by name or id); prints a\n"
    "                                    password made at random, or with --invite mails the\n"
    "                                    member how to sign in by a code (needs [mail] sendmail)\n"
    "  reset-password --mail ADDRESS [--invite]\n"
    "                                    a new password made at random (or with --invite none,\n"
    "                                    and a mail); the member's sessions end\n"
    "  remove-member --mail ADDRESS      removes the member and ends its sessions\n"
    "  list [--company COMPANY]          the companies and their members\n"
    "\n"
    "Options:\n"
    "  --config FILE    the server's config (default: /etc/rilo/rilo-server.ini when it exists)\n"
    "  --store FOLDER   the store's folder (default: the config's store)\n"
    "  -h, --help       shows this help\n"
    "\n"
    "Run by root, the commands act as the owner of the store folder.\n";

} // namespace

// Returns instead of exiting on every path, so that main() gets the code and the application
// object is taken down in order.
int RiloAdmin::run(const QStringList &arguments)
{
    QCommandLineParser p;
    // Makes "-mail" read as "--mail" instead of as the four short options m, a, i and l.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption configOption(QStringLiteral("config"), QString(), QStringLiteral("file"));
    const QCommandLineOption storeOption(QStringLiteral("store"), QString(), QStringLiteral("folder"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QString(), QStringLiteral("company"));
    const QCommandLineOption mailOption(QStringLiteral("mail"), QString(), QStringLiteral("address"));
    const QCommandLineOption nameOption(QStringLiteral("name"), QString(), QStringLiteral("name"));
    const QCommandLineOption adminOption(QStringLiteral("admin"), QString());
    const QCommandLineOption inviteOption(QStringLiteral("invite"), QString());
    p.addOptions({helpOption, configOption, storeOption, companyOption, mailOption, nameOption, adminOption, inviteOption});
    // arguments: program, "admin", ...
    QStringList rest = arguments;
    // The parser takes the first entry as the program and skips it. Left in, "admin" would be the
    // first positional argument and be taken for the command.
    if (rest.size() >= 2)
        rest.removeAt(1);
    // parse() only reports an error, where process() would print its own message and exit.
    if (!p.parse(rest))
        return Store::usage(p.errorText());
    if (p.isSet(helpOption)) {
        std::printf("%s", kHelp);
        return kDone;
    }
    const QStringList positional = p.positionalArguments();
    if (positional.isEmpty())
        return Store::usage(QStringLiteral("no command given"));
    const QString command = positional.constFirst();
    // What each command accepts: the number of arguments after its name, and its options. A new
    // command needs a row here and a branch in the dispatch at the end; with the row alone it
    // would pass the checks and return kFailed without a message.
    const struct
    {
        const char *name;
        int positional;
        QList<const QCommandLineOption *> options;
    } commands[] = {
        {"add-company", 1, {}},
        {"add-member", 0, {&companyOption, &mailOption, &nameOption, &adminOption, &inviteOption}},
        {"reset-password", 0, {&mailOption, &inviteOption}},
        {"remove-member", 0, {&mailOption}},
        {"list", 0, {&companyOption}},
    };
    bool known = false;
    for (const auto &c : commands) {
        if (command != QLatin1String(c.name))
            continue;
        known = true;
        // The command itself is among the positional arguments. add-company "Blue Sky" gives 2 - 1
        // = 1 and passes; without the quotes it is 3 - 1 = 2 and is refused.
        if (positional.size() - 1 != c.positional)
            return Store::usage(c.positional ? QStringLiteral("%1 takes one argument (a company name in quotes when it has spaces)")
                                                   .arg(command)
                                             : QStringLiteral("%1 takes no argument \"%2\"").arg(command, positional.value(1)));
        // Options are compared by address, which works because the table points to these same
        // local objects. --config and --store are not in this list, so every command takes them.
        for (const QCommandLineOption *o : {&companyOption, &mailOption, &nameOption, &adminOption, &inviteOption}) {
            if (p.isSet(*o) && !c.options.contains(o))
                return Store::usage(QStringLiteral("%1 takes no --%2").arg(command, o->names().constFirst()));
        }
    }
    if (!known)
        return Store::usage(QStringLiteral("unknown command \"%1\"").arg(Store::printable(command)));

    RiloServerConfig config;
    QString error;
    QString configFile = p.value(configOption);
    // The default config is a fallback for when neither option is given. With --store alone no
    // file is read, and the other settings stay as RiloServerConfig starts out.
    if (configFile.isEmpty() && !p.isSet(storeOption) && QFileInfo::exists(QLatin1String(kDefaultConfig)))
        configFile = QLatin1String(kDefaultConfig);
    if (!configFile.isEmpty() && !config.readFile(configFile, &error))
        return fail(error);
    // Comes after the file is read, so that --store wins over the store named in the config.
    if (p.isSet(storeOption))
        config.store = p.value(storeOption);
    if (configFile.isEmpty() && !p.isSet(storeOption))
        return Store::usage(QStringLiteral("no config: give --config FILE (there is no %1) or --store FOLDER").arg(QLatin1String(kDefaultConfig)));
    const QString folder = QDir(config.store).absolutePath();
    // Stands between two steps on purpose: the config above is still read with root's rights,
    // while files made on opening the store below belong to its owner, so that the server can use
    // them.
    if (!actAsStoreOwner(folder, &error))
        return fail(error);
    // Set before the store is opened, so that warnings and errors from the opening reach the
    // operator as well.
    kivoSetLogSinks(dropLine, toStandardError, toStandardError);
    KivoAppDCDelivery::configure(config.mail);
    KivoLocalBackend::setStoreServer(config.database);
    KivoLocalBackend::setDemoData(config.demoData ? KivoLocalBackend::DemoData::Trial : KivoLocalBackend::DemoData::None);
    if (!KivoLocalBackend::open(folder) || !KivoLocalBackend::isOpen()) {
        const QString why = KivoLocalBackend::openError();
        // Names what was really tried: the database server if the config sets one, otherwise the
        // folder. The reason is added only when there is one, so no bare colon is left at the end.
        return fail(QStringLiteral("the store %1 cannot be opened%2")
                        .arg(config.database.isSet() ? config.database.describe() : folder,
                             why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    Store store(config);
    // The name was checked against the table above, so one of the branches below sets the code.
    int code = kFailed;
    if (command == QLatin1String("add-company"))
        code = store.addCompany(positional.value(1).trimmed());
    else if (command == QLatin1String("add-member"))
        code = store.addMember(p.value(companyOption).trimmed(), p.value(mailOption).trimmed(), p.value(nameOption).trimmed(),
                               p.isSet(adminOption), p.isSet(inviteOption));
    else if (command == QLatin1String("reset-password"))
        code = store.resetPassword(p.value(mailOption).trimmed(), p.isSet(inviteOption));
    else if (command == QLatin1String("remove-member"))
        code = store.removeMember(p.value(mailOption).trimmed());
    else if (command == QLatin1String("list"))
        code = store.list(p.value(companyOption).trimmed());
    // Reached whether the command succeeded or not, because the methods of Store return a code and
    // never exit the process.
    KivoLocalBackend::close();
    return code;
}
